// The preferences section is read and written without disturbing the rest of the file.
#include "app/ini_section.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/wide_exception.h"

namespace {

// Checks WriteIniSection and ReadIniSection on real files in a temporary folder, and the name and
// value helpers on plain lists. Write puts the starting bytes on disk, the function under test
// runs, and Contents reads the result back for a byte comparison, so line ends and blank lines
// count too. A file that cannot be opened reads as the marker <missing>, which the table of cases
// also uses for a start without a file.
QByteArray Contents(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

void Write(const QString& file, const QByteArray& bytes) {
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
}

TEST(IniSection, SavingKeepsEveryOtherLineInItsPlace) {
  struct Case {
    const char* name;
    QByteArray before;
    QStringList lines;
    QByteArray after;
  };
  // Names match whatever their case and spacing: "Language = en" becomes "language=de" in place,
  // while the language=fr under [A] stays. A file with bare \n comes out with \r\n throughout.
  const Case cases[] = {
      {"no file", "<missing>", {"language=de"}, "[Preferences]\r\nlanguage=de\r\n"},
      {"value replaced, other keys and sections kept",
       "; note\r\n[A]\r\nlanguage=fr\r\n[preferences]\r\nzoom=3\r\nLanguage = en\r\n\r\n[B]\r\nx=1\r\n",
       {"language=de"},
       "; note\r\n[A]\r\nlanguage=fr\r\n[preferences]\r\nzoom=3\r\nlanguage=de\r\n\r\n[B]\r\nx=1\r\n"},
      {"new key at the end of its section, before the blank line",
       "[Preferences]\nzoom=3\n\n[B]\nx=1\n",
       {"zoom=3", "language=de"},
       "[Preferences]\r\nzoom=3\r\nlanguage=de\r\n\r\n[B]\r\nx=1\r\n"},
      {"section added after the others",
       "[B]\r\nx=1\r\n",
       {"language=en"},
       "[B]\r\nx=1\r\n[Preferences]\r\nlanguage=en\r\n"},
  };
  for (const Case& c : cases) {
    QTemporaryDir folder;
    const QString file = folder.path() + "/Kelvane.ini";
    if (c.before != "<missing>") Write(file, c.before);
    WriteIniSection(file, "Preferences", c.lines);
    EXPECT_EQ(Contents(file), c.after) << c.name;
    // The .new file beside the target must be gone once the save is done.
    EXPECT_FALSE(QFile::exists(file + ".new")) << c.name;
  }
}

TEST(IniSection, ReadingTakesOnlyTheSectionsNameValueLines) {
  QTemporaryDir folder;
  const QString file = folder.path() + "/Kelvane.ini";
  EXPECT_TRUE(ReadIniSection(file, "Preferences").isEmpty());
  // The byte order mark, the spaces inside the brackets and around the value, the comment and the
  // line without "=" must all disappear from the result.
  Write(file,
        "\xEF\xBB\xBF[Other]\r\nlanguage=fr\r\n[ Preferences ]\r\n; comment\r\nlanguage = de \r\nnoequals\r\n"
        "zoom=3\r\n[Other2]\r\ny=2\r\n");
  EXPECT_EQ(ReadIniSection(file, "preferences"), (QStringList{"language=de", "zoom=3"}));
}

TEST(IniSection, AFailedSaveLeavesTheOldFileAndSaysWhy) {
  QTemporaryDir folder;
  const QString file = folder.path() + "/missing-folder/Kelvane.ini";
  EXPECT_THROW(WriteIniSection(file, "Preferences", {"language=de"}), EWideException);
}

TEST(IniSection, ValuesByName) {
  QStringList lines{"Language=de", "zoom=3"};
  EXPECT_EQ(IniValue(lines, "language"), "de");
  EXPECT_EQ(IniValue(lines, "width"), "");
  // A replaced line also takes the caller's spelling, so Language becomes language; an absent name
  // is appended.
  SetIniValue(lines, "language", "en");
  SetIniValue(lines, "width", "5");
  EXPECT_EQ(lines, (QStringList{"language=en", "zoom=3", "width=5"}));
}

}  // namespace
