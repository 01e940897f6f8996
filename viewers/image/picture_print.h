#pragma once
// Printing one picture of the image viewer: fitted into the printable area of a page, centred,
// never enlarged past its own size at the printer's resolution. Both go through the in-memory
// print path, so no clear copy of the picture reaches the disk.
#include <QImage>
#include <QString>

class QPainter;
class QRect;
class QWidget;

// Draws the picture onto a page.
void PaintPictureOnPage(const QImage& picture, QPainter& painter, const QRect& pageArea);
// The print dialog, then the job. Returns false when the user cancelled.
bool PrintPicture(const QImage& picture, const QString& title, QWidget* parent);
// The print preview, modal, with its own Print button.
void PreviewPicture(const QImage& picture, const QString& title, QWidget* parent);
