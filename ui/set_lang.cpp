/*
 * Lists the installed languages by name and reports the code of the selected one. FillLanguages
 * builds the rows from the shared LanguageList() and stores each code in its item, where
 * SelectedCode and SelectCode read it. Retranslating rebuilds the rows, so the selection is
 * carried over by code and not by row number. Showing the dialog selects the language in use.
 */
#include "ui/set_lang.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/core/translation.h"
#include "ui/form_translator.h"
#include "ui/language_list.h"
#include "ui/core/translation.h"
#include "ui/run_handler.h"

namespace {

constexpr int kCodeRole = Qt::UserRole;

}  // namespace

TfmSetLang::TfmSetLang(QWidget* owner)
    : TGTForm(owner),
      lbSelect(new QLabel(N_("Select your preferred language"), this)),
      lbLanguages(new QListWidget(this)),
      btOK(new QPushButton(N_("OK"), this)),
      btCancel(new QPushButton(N_("Cancel"), this)) {
  setObjectName(QStringLiteral("fmSetLang"));
  setWindowTitle(N_("Set language"));
  lbLanguages->setObjectName(QStringLiteral("lbLanguages"));
  IgnoreTranslation(lbLanguages);  // its names come from the languages catalogue
  btOK->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lbSelect);
  layout->addWidget(lbLanguages);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  ConnectHandler(btOK, &QPushButton::clicked, this, &QDialog::accept);
  ConnectHandler(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Selection changes made by SelectCode arrive here as well as the user's, so OK follows both.
  ConnectHandler(lbLanguages, &QListWidget::itemSelectionChanged, this,
                 [this] { btOK->setEnabled(!SelectedCode().isEmpty()); });

  // The mode has to be set before Rebuild, and Rebuild has to run before FillLanguages reads the
  // entries.
  LanguageList().SetUseInstalled(true);
  LanguageList().Rebuild();
  FillLanguages();
  TranslateComponent();
}

QString TfmSetLang::SelectedCode() const {
  const QList<QListWidgetItem*> selected = lbLanguages->selectedItems();
  return selected.isEmpty() ? QString() : selected.first()->data(kCodeRole).toString();
}

void TfmSetLang::FillLanguages() {
  const TGTLanguageList& languages = LanguageList();
  QList<int> order;
  for (int i = 0; i < languages.Count(); ++i) {
    order.append(i);
  }
  // Sorts indexes, not names, so that each still fits both Name() and Code(). Names B, A, A at 0,
  // 1, 2 give the order 1, 2, 0; equal names keep their list order.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return QString::localeAwareCompare(languages.Name(a), languages.Name(b)) < 0; });
  lbLanguages->clear();
  for (int index : order) {
    auto* item = new QListWidgetItem(languages.Name(index), lbLanguages);
    item->setData(kCodeRole, languages.Code(index));
  }
  // Clearing the list drops the selection without itemSelectionChanged, so OK has to be disabled
  // here.
  btOK->setEnabled(false);
}

// A code that no row holds, the empty one included, leaves nothing selected and OK disabled.
void TfmSetLang::SelectCode(const QString& code) {
  lbLanguages->clearSelection();
  for (int i = 0; i < lbLanguages->count(); ++i) {
    QListWidgetItem* item = lbLanguages->item(i);
    if (item->data(kCodeRole).toString() == code) {
      lbLanguages->setCurrentItem(item);
      return;
    }
  }
}

void TfmSetLang::Retranslate() {
  // Read before FillLanguages removes the rows; the new names may also sort differently.
  const QString selected = SelectedCode();
  TGTForm::Retranslate();
  LanguageList().Rebuild();
  FillLanguages();
  SelectCode(selected);
}

void TfmSetLang::FormShow() {
  const TGTLanguageList& languages = LanguageList();
  // A negative index means that the current language is not in the list; the dialog then opens
  // without a selection.
  const int current = languages.IndexOfCode(Translation::CurrentLanguage());
  SelectCode(current < 0 ? QString() : languages.Code(current));
}

void TfmSetLang::showEvent(QShowEvent* event) {
  TGTForm::showEvent(event);
  FormShow();
}
