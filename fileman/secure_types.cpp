/*
 * Hands a constant table of extensions to the icon cache, one SetSecureType call for each row, so
 * supporting a further extension takes a new row and a new row count.
 */
#include "fileman/secure_types.h"

#include "fileman/icon_cache.h"

namespace {

struct TViewerKind {
  // Must end in a zero, as the literals do: fromUtf16 gets no length and reads up to the
  // terminator.
  const char16_t* extension;
  TSecureTypes kind;
};

// ".ogg" stands twice; the second entry changes nothing.
constexpr TViewerKind kViewerKinds[] = {
    {u".psd", stImage},  {u".pdd", stImage}, {u".gif", stImage},  {u".tiff", stImage}, {u".tif", stImage},
    {u".fax", stImage},  {u".bw", stImage},  {u".rgb", stImage},  {u".rgba", stImage}, {u".sgi", stImage},
    {u".cel", stImage},  {u".pic", stImage}, {u".tga", stImage},  {u".vst", stImage},  {u".icb", stImage},
    {u".vda", stImage},  {u".win", stImage}, {u".pcx", stImage},  {u".pcc", stImage},  {u".scr", stImage},
    {u".png", stImage},  {u".pcd", stImage}, {u".ppm", stImage},  {u".pgm", stImage},  {u".pbm", stImage},
    {u".cut", stImage},  {u".pal", stImage}, {u".rla", stImage},  {u".rpf", stImage},  {u".psp", stImage},
    {u".jfif", stImage}, {u".jpg", stImage}, {u".jpeg", stImage}, {u".jpe", stImage},  {u".rle", stImage},
    {u".dib", stImage},  {u".bmp", stImage}, {u".avi", stMedia},  {u".rm", stMedia},   {u".mpg", stMedia},
    {u".mpe", stMedia},  {u".mp3", stMedia}, {u".ogg", stMedia},  {u".mpeg", stMedia}, {u".ac3", stMedia},
    {u".mkv", stMedia},  {u".mpa", stMedia}, {u".mp2", stMedia},  {u".m1a", stMedia},  {u".m2a", stMedia},
    {u".dat", stMedia},  {u".mp4", stMedia}, {u".ogm", stMedia},  {u".ogg", stMedia},  {u".divx", stMedia},
    {u".wav", stMedia},  {u".ra", stMedia},  {u".ram", stMedia},  {u".txt", stText},   {u".rtf", stText},
    {u".pdf", stPDF},
};
// Counts rows, not extensions: the repeated ".ogg" makes 61 rows of 60 different extensions.
// Adding or dropping a row stops the build until the number is changed with it.
static_assert(std::size(kViewerKinds) == 61);

}  // namespace

void RegisterViewerKinds(TIconCache& cache) {
  // Rows go in table order, so rows that repeat an extension must agree on its kind.
  for (const TViewerKind& entry : kViewerKinds) cache.SetSecureType(QString::fromUtf16(entry.extension), entry.kind);
}
