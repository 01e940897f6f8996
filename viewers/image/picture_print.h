#pragma once
// The page of a printed picture of the image viewer: the picture fitted into the printable area,
// centred, never enlarged past its own size at the page's resolution. The viewer hands it to the
// print preview window, which prints and previews it in memory only.
#include <QImage>

#include "viewers/preview/print_job.h"

class QPainter;
class QRect;

// Draws the picture onto a page.
void PaintPictureOnPage(const QImage& picture, QPainter& painter, const QRect& pageArea);
// The renderer of the one page that shows the picture (a copy of it is kept).
TPageRenderer PicturePage(const QImage& picture);
