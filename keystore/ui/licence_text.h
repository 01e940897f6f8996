#pragma once
// The licence of the configuration wizard's first page: eula.rtf in the folder of the current
// language's catalogues, or the English licence built into the program when that file cannot be
// opened.
#include <QString>

class QTextEdit;

QString LicenceFilePath();

void LoadLicence(QTextEdit* view);
