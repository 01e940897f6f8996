#pragma once
// Where image lists find their numbered icons: a module holds icon groups by name (names compare
// without regard to case), and each group offers the same picture in several sizes and colour
// depths, of which a list takes the one that suits it.
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

struct TIconEntry {
  QSize size;
  int bits;
  std::function<QImage()> load;  // a null image when the icon cannot be loaded
};

using TIconGroup = QList<TIconEntry>;

class TIconModule {
 public:
  virtual ~TIconModule() = default;
  virtual std::optional<TIconGroup> FindIconGroup(const QString& name) const = 0;
};

// The program's own icons: the numbered toolbar and menu icons of every window, taken from the
// freedesktop icon theme, or drawn here where the theme lacks them (a headless run).
const TIconModule& ProgramIcons();
