/*
 * Reads and updates single sections of an INI file held as a list of lines. Callers work on
 * "name=value" lines: ReadIniSection extracts them, IniValue and SetIniValue look up and change
 * them in memory, and WriteIniSection merges them back into the file. Names and sections are
 * compared without regard to case.
 */
#include "app/ini_section.h"

#include <QFile>

#include "platform/atomic_replace.h"
#include "platform/system_error_text.h"
#include "platform/wide_exception.h"

namespace {

// Lines end in CR LF as the private-profile functions wrote them; either ending is read.
QStringList ReadLines(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  QString text = QString::fromUtf8(file.readAll());
  // With a byte order mark in front, a header on the first line would not start with '[' and its
  // section would be missed.
  if (text.startsWith(QChar(0xFEFF))) {
    text.remove(0, 1);
  }
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(u'\n');
  // Splitting leaves an empty item after the final line break. WriteIniSection adds that break
  // again, so keeping the item would add a blank line at each save.
  if (!lines.isEmpty() && lines.last().isEmpty()) {
    lines.removeLast();
  }
  return lines;
}

// The section's name when the line is a section header, else a null string.
QString SectionOf(const QString& line) {
  const QString trimmed = line.trimmed();
  if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
  }
  return {};
}

// Empty both for a line without '=' and for one that starts with it; callers take neither as an
// entry.
QString NameOf(const QString& line) {
  const qsizetype equals = line.indexOf(u'=');
  return equals < 0 ? QString() : line.left(equals).trimmed();
}

// Blank lines count as comments, so WriteIniSection adds new names before the blank lines that end
// a section.
bool IsComment(const QString& line) {
  const QString trimmed = line.trimmed();
  return trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

[[noreturn]] void RaiseSaveError(const QString& fileName, int error) {
  const QString text = fileName + QStringLiteral(": ") + QString::fromStdString(Platform::SystemErrorMessage(error));
  throw EWideException(text.toStdU16String());
}

}  // namespace

QStringList ReadIniSection(const QString& fileName, const QString& section) {
  QStringList result;
  bool inside = false;
  for (const QString& line : ReadLines(fileName)) {
    const QString header = SectionOf(line);
    if (!header.isNull()) {
      inside = header.compare(section, Qt::CaseInsensitive) == 0;
    } else if (inside && !IsComment(line) && !NameOf(line).isEmpty()) {
      // Only the first '=' separates: "a = b=c" becomes "a=b=c". Sections that occur twice are
      // read as one.
      result << NameOf(line) + u'=' + line.mid(line.indexOf(u'=') + 1).trimmed();
    }
  }
  return result;
}

// Merges instead of replacing: entries not named in lines, comments and other sections stay. For
// x=2 and y=3 written to "[A]", "x=1", "", "[B]", the x line is replaced, sectionEnd is 2, and y=3
// goes in before the blank line.
void WriteIniSection(const QString& fileName, const QString& section, const QStringList& lines) {
  QStringList file = ReadLines(fileName);
  QStringList pending = lines;
  qsizetype sectionEnd = -1;  // where the section's new names go
  bool inside = false;
  for (qsizetype index = 0; index < file.size(); ++index) {
    const QString header = SectionOf(file[index]);
    if (!header.isNull()) {
      inside = header.compare(section, Qt::CaseInsensitive) == 0;
      if (inside) sectionEnd = index + 1;
      continue;
    }
    if (!inside) continue;
    if (!IsComment(file[index])) sectionEnd = index + 1;
    const QString name = NameOf(file[index]);
    if (name.isEmpty()) continue;
    for (qsizetype p = 0; p < pending.size(); ++p) {
      if (NameOf(pending[p]).compare(name, Qt::CaseInsensitive) == 0) {
        // Taking the line out of pending leaves only new names there for the insertion below.
        file[index] = pending.takeAt(p);
        break;
      }
    }
  }
  if (sectionEnd < 0) {
    file << u'[' + section + u']';
    sectionEnd = file.size();
  }
  for (const QString& line : pending) {
    file.insert(sectionEnd++, line);
  }

  const QByteArray bytes = (file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
  const std::string target = fileName.toStdString();
  QFile::remove(fileName + QStringLiteral(".new"));  // left by a save that crashed
  Platform::TAtomicReplace replace(target);
  if (const int error = replace.Create(target + ".new", 0600)) RaiseSaveError(fileName, error);
  if (const int error = replace.Write(bytes.constData(), static_cast<size_t>(bytes.size()))) {
    RaiseSaveError(fileName, error);
  }
  // Commit runs only after Create and Write have both returned 0; an error in any of the three
  // ends in an EWideException.
  if (const Platform::TReplaceResult result = replace.Commit(); result.Error != 0) {
    RaiseSaveError(fileName, result.Error);
  }
}

// The first match wins, and a missing name gives a null string.
QString IniValue(const QStringList& lines, const QString& name) {
  for (const QString& line : lines) {
    if (NameOf(line).compare(name, Qt::CaseInsensitive) == 0) {
      return line.mid(line.indexOf(u'=') + 1);
    }
  }
  return {};
}

// Changes the first match in place, taking over the caller's spelling of the name, or appends a
// line. Nothing reaches the file until WriteIniSection is called.
void SetIniValue(QStringList& lines, const QString& name, const QString& value) {
  for (QString& line : lines) {
    if (NameOf(line).compare(name, Qt::CaseInsensitive) == 0) {
      line = name + u'=' + value;
      return;
    }
  }
  lines << name + u'=' + value;
}
