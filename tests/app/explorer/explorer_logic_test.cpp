// The explorer's plain rules, without a window: names for rename and new folder, the back
// history and the address bar.
#include <gtest/gtest.h>

#include "app/explorer/address_bar_logic.h"
#include "app/explorer/back_history.h"
#include "app/explorer/item_names.h"
#include "fileman/support/qt_printers.h"

namespace {

// Rename repairs what it can: it trims, drops both kinds of separator and cuts to 255 units. No
// name comes back only when nothing is left, as with "///".
TEST(ItemNamesTest, RenameTextIsTrimmedAndLosesSeparators) {
  struct Case {
    QString typed;
    std::optional<QString> name;
  };
  const Case cases[] = {
      {QStringLiteral("  a/b\\c  "), QStringLiteral("abc")},
      {QStringLiteral("///"), std::nullopt},
      {QStringLiteral("Report.TXT"), QStringLiteral("Report.TXT")},
      {QString(300, u'x'), QString(255, u'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanedRenameText(c.typed), c.name) << c.typed.toStdString();
}

// The limit counts UTF-16 units, and a character outside the basic plane takes two. After 254
// units the pair would end at 256, so it is left out whole and the name stays at 254.
TEST(ItemNamesTest, CutNeverSplitsASurrogatePair) {
  // 254 units, then a character of two units that the 255th unit would cut in half.
  const QString typed = QString(254, u'a') + QStringLiteral("\U0001F600") + QStringLiteral("tail");
  const std::optional<QString> name = CleanedRenameText(typed);
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, QString(254, u'a'));
  // Where the pair fits whole, it stays.
  const QString fits = QString(253, u'a') + QStringLiteral("\U0001F600") + QStringLiteral("tail");
  // Here 253 and 2 make exactly 255, so only the tail is cut.
  EXPECT_EQ(CleanedRenameText(fits), QString(253, u'a') + QStringLiteral("\U0001F600"));
}

// Unlike rename, a new folder's name is not repaired beyond trimming: one separator anywhere
// refuses it, and so does an empty or blank text.
TEST(ItemNamesTest, FolderNamesWithSeparatorsAreRefused) {
  EXPECT_EQ(CleanedFolderName(QStringLiteral("  Reports ")), QStringLiteral("Reports"));
  for (const char* typed : {"", "   ", "a/b", "a\\b", "/", "..\\x"}) {
    EXPECT_EQ(CleanedFolderName(QString::fromUtf8(typed)), std::nullopt) << typed;
  }
}

TEST(BackHistoryTest, GrowsAtTheEndAndShrinksFromAnEntry) {
  TBackHistory history;
  EXPECT_EQ(history.Last(), std::nullopt);
  history.RemoveLast();  // nothing to remove
  // The same folder may stand in the history more than once; "/A" is entered twice here, at the
  // second and the last place.
  for (const char* folder : {"/", "/A", "/A/B", "/A"}) history.Push(QString::fromUtf8(folder));
  EXPECT_EQ(history.Last(), QStringLiteral("/A"));
  history.RemoveFrom(QStringLiteral("/A"));  // the first "/A" and all after it
  EXPECT_EQ(history.Entries(), QStringList{QStringLiteral("/")});
  // An entry that is not there leaves the history as it was.
  history.RemoveFrom(QStringLiteral("/missing"));
  EXPECT_EQ(history.Entries(), QStringList{QStringLiteral("/")});

  history.Push(QStringLiteral("/gone"));
  history.Push(QStringLiteral("/B"));
  history.Push(QStringLiteral("/gone"));
  // RemoveFrom drops the tail from the first match on, whereas Forget takes out each match and
  // keeps what stands between them, here "/B".
  history.Forget(QStringLiteral("/gone"));
  EXPECT_EQ(history.Entries(), (QStringList{QStringLiteral("/"), QStringLiteral("/B")}));
}

TEST(AddressBarLogicTest, TrimsAndGoesNowhereWhenEmptyOrUnmounted) {
  EXPECT_EQ(TAddressBarLogic::Target(QStringLiteral("  /A/B \t"), true), QStringLiteral("/A/B"));
  EXPECT_EQ(TAddressBarLogic::Target(QStringLiteral("   "), true), std::nullopt);
  // Without a mounted safe even a good path leads nowhere.
  EXPECT_EQ(TAddressBarLogic::Target(QStringLiteral("/A"), false), std::nullopt);

  TAddressBarLogic address;
  for (const char* path : {"/", "/A", "/"}) address.FolderChanged(QString::fromUtf8(path));
  // A folder visited again is listed again, so three changes give three entries.
  EXPECT_EQ(address.Recent(), (QStringList{QStringLiteral("/"), QStringLiteral("/A"), QStringLiteral("/")}));
}

}  // namespace
