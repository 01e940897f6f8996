// The preferences file and the language of the user interface.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "app/explorer/explorer.h"
#include "app/help/help_window.h"
#include "app/ini_section.h"
#include "app/main_window.h"
#include "ui/core/translation.h"
#include "ui/language_list.h"
#include "ui/set_lang.h"
#include "viewers/tabs/viewer_tab_host.h"

namespace {

const QString kSection = QStringLiteral("Preferences");
const QString kLanguage = QStringLiteral("language");
const QString kEnglish = QStringLiteral("en");

// The dialog's chosen code, or empty when it was not closed with OK.
QString AskLanguage() {
  TfmSetLang dialog;
  if (dialog.exec() != QDialog::Accepted) {
    return {};
  }
  return dialog.SelectedCode();
}

}  // namespace

QString TfmMain::Preference(const QString& name) const { return IniValue(Preferences, name); }

void TfmMain::SetPreference(const QString& name, const QString& value) { SetIniValue(Preferences, name, value); }

void TfmMain::LoadPreferences() {
  if (QFileInfo::exists(GetIniFileName())) {
    Preferences = ReadIniSection(GetIniFileName(), kSection);
  } else {
    Preferences = {kLanguage + u'=' + kEnglish};
  }
  // An unknown code shows English; the stored value stays until the user chooses a language.
  const QString code = Preference(kLanguage);
  Translation::UseLanguage(!code.isEmpty() && !LanguageList().NameOfCode(code).isEmpty() ? code : kEnglish);
  RetranslateOpenForms();
}

void TfmMain::SavePreferences() {
  QDir().mkpath(GetDataFolder());
  WriteIniSection(GetIniFileName(), kSection, Preferences);
}

bool TfmMain::ChooseLanguage() {
  const QString code = AskLanguage();
  if (code.isEmpty()) {
    return false;
  }
  Translation::UseLanguage(code);
  RetranslateOpenForms();
  SetPreference(kLanguage, code);
  return true;
}

void TfmMain::miLanguageClick() {
  if (ChooseLanguage()) {
    SavePreferences();
    // The type texts of the rows are made once per listing.
    if (FileMan->Mounted) Explorer->acRefreshExecute();
  }
}

void TfmMain::RetranslateOpenForms() {
  // Every form of the program, shown or not: the long-lived ones are made once at start and
  // must speak the new language when they next appear.
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* form = qobject_cast<TGTForm*>(widget)) {
      form->Retranslate();
    }
  }
  if (helpWindow_) {
    helpWindow_->Retranslate();
  }
  // The tab captions follow the viewers, which have just translated themselves.
  if (Tabs) Tabs->Retranslate();
}
