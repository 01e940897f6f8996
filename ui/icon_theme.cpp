/*
 * Extends Qt's icon search paths with the "icons" folders of the standard data locations, then
 * fills in the theme names.
 */
#include "ui/icon_theme.h"

#include <QIcon>
#include <QStandardPaths>

void UseFreedesktopIconThemes() {
  static bool done = false;
  if (done) {
    return;
  }
  done = true;
  QStringList searchPaths = QIcon::themeSearchPaths();
  for (const QString& folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                         QStandardPaths::LocateDirectory)) {
    if (!searchPaths.contains(folder)) {
      searchPaths.append(folder);
    }
  }
  QIcon::setThemeSearchPaths(searchPaths);
  if (QIcon::themeName().isEmpty()) {
    QIcon::setThemeName(QStringLiteral("hicolor"));
  }
  // Only an unset or hicolor fallback is replaced; another one already chosen stays.
  if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor")) {
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
  }
}
