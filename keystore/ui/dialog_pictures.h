#pragma once
// The pictures of the account dialogs, drawn rather than loaded, so they need no files and
// scale to any size: the banner across the top of the log-in dialog and the picture on the
// left of each page of the configuration wizard.
#include <QPixmap>

QPixmap LoginBanner(QSize size);
QPixmap WizardPicture(QSize size);
