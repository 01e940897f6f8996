#pragma once
// Colour depths of the screen, of image lists and of their icons, and the reduction of an
// image to a depth. Depth codes: 1 (1 bit), 2 (4), 3 (8), 4 (15), 5 (16), 6 (24), 7 (32) and
// 8 for any other screen depth, whose icons are 24-bit.
#include <QImage>

int DepthCodeOfBits(int bitsPerPixel);
// The bits of an icon made for a depth code.
int IconBitsOfCode(int code);
// The bits per pixel an image list of the depth code stores (15-bit lists store 16, 1-bit lists 4).
int ListBitsOfCode(int code);

struct TImageListDepths {
  int screen;
  int list;
  int icon;
};

// Lists are 32-bit with alpha on 32-bit screens when alpha lists can be drawn, else 24-bit with
// a mask; icons follow the screen, but a 24-bit list on a 32-bit screen takes 24-bit icons.
TImageListDepths ChooseDepths(int screenBitsPerPixel, bool alphaListsSupported);

// The bits of the icon to look for in a group for a depth code: 16 is raised to 24 and anything
// up to 8 lowered to 4.
int DesiredIconBits(int iconDepthCode);

// The image as a list or icon of that many bits shows it: below 32 bits each pixel is either
// opaque or transparent, and the colours are reduced to what the depth holds.
QImage ReduceColourDepth(const QImage& image, int bits);
