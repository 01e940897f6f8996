#pragma once
// The languages the user interface offers, as pairs of display name (in the current language)
// and language code. It starts with a fixed list and switches for good to the languages whose
// catalogues are installed once the language dialog exists. Lookups ignore letter case.
#include <QString>
#include <QStringList>

class TGTLanguageList {
 public:
  TGTLanguageList();  // the fixed list

  void Rebuild();
  void Add(const QString& name, const QString& code);

  // The code of the first entry with that name, else empty.
  QString CodeOfName(const QString& name) const;
  // The name of the first entry with that code, else that of its first two letters ("de" for
  // "de_DE"), else empty.
  QString NameOfCode(const QString& code) const;
  // The entry NameOfCode takes its name from, or -1.
  int IndexOfCode(const QString& code) const;

  bool UseInstalled() const { return useInstalled_; }
  void SetUseInstalled(bool useInstalled);

  int Count() const { return static_cast<int>(codes_.size()); }
  QString Name(int index) const { return names_.at(index); }
  QString Code(int index) const { return codes_.at(index); }

 private:
  void AddFixedLanguages();
  void AddInstalledLanguages();

  QStringList names_;
  QStringList codes_;
  bool useInstalled_ = false;
};

// The one list of the run.
TGTLanguageList& LanguageList();
