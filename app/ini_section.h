#pragma once
// One section of an INI file as name=value lines, read and written back without disturbing
// anything else in the file: other sections, comments, blank lines and their order stay as
// they were. A save replaces the file atomically, so a crash leaves the old file or the new one.
#include <QString>
#include <QStringList>

// The name=value lines of the section, in file order; none when the file or section is missing.
// Names match without regard to letter case, as the private-profile functions did.
QStringList ReadIniSection(const QString& fileName, const QString& section);
// Writes the lines as the section's contents: a line whose name the section already holds takes
// its place, new names are added at the end of the section, and other lines of the section
// stay. Creates the file (and the section) when missing. Raises EWideException on failure.
void WriteIniSection(const QString& fileName, const QString& section, const QStringList& lines);

// The value of a name in name=value lines, empty when missing.
QString IniValue(const QStringList& lines, const QString& name);
// Sets the value, replacing the first line of that name or adding one.
void SetIniValue(QStringList& lines, const QString& name, const QString& value);
