// The question where a clear copy goes, and the answer kept for the run.
#include "fileman/ui/temp_choice.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "ui/support/window_test.h"

namespace {

using TempChoiceTest = WindowTest;

TEST_F(TempChoiceTest, StoreButtonsKeepThePlaceAndTheCheckBox) {
  TfmTempChoice dialog;
  EXPECT_EQ(dialog.Choice, TfmTempChoice::kStoreOnUsb);
  EXPECT_FALSE(dialog.DontAskAgain);
  EXPECT_TRUE(dialog.btUSB->isDefault());

  dialog.show();
  QTest::mouseClick(dialog.btPC, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Choice, TfmTempChoice::kStoreOnPc);
  EXPECT_FALSE(dialog.DontAskAgain);

  // A second dialog keeps the two answers apart. Return must reach btUSB as the default button,
  // and the ticked box is taken over into DontAskAgain by that answer.
  TfmTempChoice again;
  again.show();
  again.cbDontAsk->setChecked(true);
  QTest::keyClick(&again, Qt::Key_Return);  // the default button
  EXPECT_EQ(again.result(), QDialog::Accepted);
  EXPECT_EQ(again.Choice, TfmTempChoice::kStoreOnUsb);
  EXPECT_TRUE(again.DontAskAgain);
}

TEST_F(TempChoiceTest, CancelKeepsTheEarlierAnswer) {
  TfmTempChoice dialog;
  // Preset to the value that is not the default, so a Cancel that put Choice back to kStoreOnUsb
  // would show.
  dialog.Choice = TfmTempChoice::kStoreOnPc;
  dialog.show();
  // Ticked before Cancel on purpose: DontAskAgain must stay false although the box is checked, as
  // only a store button takes it over.
  dialog.cbDontAsk->setChecked(true);
  QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(dialog.Choice, TfmTempChoice::kStoreOnPc);
  EXPECT_FALSE(dialog.DontAskAgain);
}

}  // namespace
