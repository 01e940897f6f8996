#include <QIcon>
#include <QPainter>

#include "ui/colour_depth.h"
#include "ui/icon_module.h"
#include "ui/icon_theme.h"

namespace {

enum class Look { Normal, Hovered, Disabled };

struct Picture {
  const char* themeName;
  char fallbackLetter;
};

struct IconSet {
  const char* prefix;
  Look look;
  QList<Picture> pictures;  // in the order of the toolbar or menu that uses the set
};

// Main window toolbar: Back, Up, Copy, Cut, Paste, New Folder, Rename, Delete, Secure View,
// Extract, Find, Exit.
const QList<Picture> kMainToolbar = {
    {"go-previous", '<'}, {"go-up", '^'},           {"edit-copy", 'C'},     {"edit-cut", 'X'},
    {"edit-paste", 'V'},  {"folder-new", '+'},      {"document-edit", 'R'}, {"edit-delete", 'D'},
    {"view-reveal", 'S'}, {"folder-download", 'E'}, {"system-search", 'F'}, {"application-exit", 'Q'},
};

// Main menu: the File menu (Secure View, Open, Extract, Find, New Folder, Delete, Rename,
// Properties, Exit), the Edit menu (Copy, Cut, Paste, Select All), Refresh and Kelvane Help.
const QList<Picture> kMainMenu = {
    {"view-reveal", 'S'},      {"document-open", 'O'}, {"folder-download", 'E'}, {"system-search", 'F'},
    {"folder-new", '+'},       {"edit-delete", 'D'},   {"document-edit", 'R'},   {"document-properties", 'P'},
    {"application-exit", 'Q'}, {"edit-copy", 'C'},     {"edit-cut", 'X'},        {"edit-paste", 'V'},
    {"edit-select-all", 'A'},  {"view-refresh", 'F'},  {"help-browser", '?'},
};

// Text editor: Save, Print, Print Preview, Cut, Copy, Paste, Undo, Redo, then the format bar:
// Bold, Italic, Underline, Align Left, Center, Right, Justify, Numbers, Bullets, Increase and
// Decrease Indent.
const QList<Picture> kTextEditor = {
    {"document-save", 'S'},
    {"document-print", 'P'},
    {"document-print-preview", 'V'},
    {"edit-cut", 'X'},
    {"edit-copy", 'C'},
    {"edit-paste", 'V'},
    {"edit-undo", 'U'},
    {"edit-redo", 'R'},
    {"format-text-bold", 'B'},
    {"format-text-italic", 'I'},
    {"format-text-underline", 'U'},
    {"format-justify-left", 'L'},
    {"format-justify-center", 'C'},
    {"format-justify-right", 'R'},
    {"format-justify-fill", 'J'},
    {"view-list-ordered", '1'},
    {"view-list-bullet", '*'},
    {"format-indent-more", '>'},
    {"format-indent-less", '<'},
};

// Image viewer: Print, Zoom In, Zoom Out, Zoom menu, Previous Image, Next Image.
const QList<Picture> kImageViewer = {
    {"document-print", 'P'}, {"zoom-in", '+'},     {"zoom-out", '-'},
    {"zoom-fit-best", 'Z'},  {"go-previous", '<'}, {"go-next", '>'},
};

// PDF viewer: Print Document, Zoom In, Zoom Out, Zoom menu; and its navigation bar: First,
// Previous, Next and Last Page.
const QList<Picture> kPdfViewer = {
    {"document-print", 'P'}, {"zoom-in", '+'}, {"zoom-out", '-'}, {"zoom-fit-best", 'Z'}};
const QList<Picture> kPdfNavigation = {{"go-first", '|'}, {"go-previous", '<'}, {"go-next", '>'}, {"go-last", '|'}};

// Media player: Play, Pause, Stop.
const QList<Picture> kMediaPlayer = {
    {"media-playback-start", '>'}, {"media-playback-pause", '='}, {"media-playback-stop", '#'}};

// Print preview: Print, Single page, Multiple Pages, Fit to Page Width.
const QList<Picture> kPrintPreview = {
    {"document-print", 'P'}, {"view-paged", '1'}, {"view-dual", '2'}, {"zoom-fit-best", 'W'}};

const QList<IconSet>& IconSets() {
  static const QList<IconSet> sets = {
      {"ICON_ActiveToolButtons_", Look::Normal, kMainToolbar},
      {"ICON_InactiveToolButtons_", Look::Disabled, kMainToolbar},
      {"ICON_HoveredToolButtons_", Look::Hovered, kMainToolbar},
      {"ICON_MainMenu_", Look::Normal, kMainMenu},
      {"ICON_STEToolButtons_", Look::Normal, kTextEditor},
      {"ICON_ImageToolButtons_", Look::Normal, kImageViewer},
      {"ICON_ImageActiveToolButtons_", Look::Hovered, kImageViewer},
      {"ICON_ImageInactiveToolButtons_", Look::Disabled, kImageViewer},
      {"ICON_PDFToolButtons_", Look::Normal, kPdfViewer},
      {"ICON_PDFActiveToolButtons_", Look::Hovered, kPdfViewer},
      {"ICON_PDFInactiveToolButtons_", Look::Disabled, kPdfViewer},
      {"ICON_PDFNavButtons_", Look::Normal, kPdfNavigation},
      {"ICON_MediaActiveToolButtons_", Look::Normal, kMediaPlayer},
      {"ICON_PreviewToolButtons_", Look::Normal, kPrintPreview},
  };
  return sets;
}

constexpr int kOfferedSizes[] = {16, 22, 24, 32, 48};
constexpr int kOfferedBits[] = {4, 8, 24, 32};

QIcon ThemeIcon(const char* name) {
  UseFreedesktopIconThemes();
  const QString base = QString::fromLatin1(name);
  QIcon icon = QIcon::fromTheme(base + QStringLiteral("-symbolic"));
  return icon.isNull() ? QIcon::fromTheme(base) : icon;
}

// A plain badge with the command's letter, for a run without an icon theme.
QImage DrawnPicture(char letter, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(52, 101, 164));
  painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size / 5.0, size / 5.0);
  QFont font = painter.font();
  font.setPixelSize(size * 2 / 3);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar::fromLatin1(letter)));
  return image;
}

QImage WithLook(const QImage& normal, Look look) {
  if (look == Look::Normal) {
    return normal;
  }
  QImage image = normal.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = line[x];
      if (look == Look::Disabled) {
        const int grey = 128 + qGray(pixel) / 2;
        line[x] = qRgba(grey, grey, grey, qAlpha(pixel) / 2);
      } else {
        line[x] = qRgba((qRed(pixel) + 255) / 2, (qGreen(pixel) + 255) / 2, (qBlue(pixel) + 255) / 2, qAlpha(pixel));
      }
    }
  }
  return image;
}

QImage RenderPicture(const Picture& picture, Look look, int size) {
  const QIcon icon = ThemeIcon(picture.themeName);
  const QImage normal = icon.isNull() ? DrawnPicture(picture.fallbackLetter, size)
                                      : icon.pixmap(QSize(size, size)).toImage().scaled(size, size);
  return WithLook(normal, look);
}

TIconGroup GroupOf(const Picture& picture, Look look) {
  TIconGroup group;
  for (int size : kOfferedSizes) {
    for (int bits : kOfferedBits) {
      group.append({QSize(size, size), bits, [picture, look, size, bits] {
                      return ReduceColourDepth(RenderPicture(picture, look, size), bits);
                    }});
    }
  }
  return group;
}

class TProgramIcons : public TIconModule {
 public:
  std::optional<TIconGroup> FindIconGroup(const QString& name) const override {
    for (const IconSet& set : IconSets()) {
      const QLatin1String prefix(set.prefix);
      if (!name.startsWith(prefix, Qt::CaseInsensitive)) {
        continue;
      }
      const QString number = name.mid(prefix.size());
      const int index = number.toInt();
      if (QString::number(index) == number && index >= 0 && index < set.pictures.size()) {
        return GroupOf(set.pictures[index], set.look);
      }
    }
    return std::nullopt;
  }
};

}  // namespace

const TIconModule& ProgramIcons() {
  static const TProgramIcons icons;
  return icons;
}
