/*
 * Loads numbered icon groups from the program's resources and returns one icon per button.
 */
#include "viewers/image/viewer_images.h"

#include "ui/icon_module.h"
#include "ui/image_list.h"

QList<QIcon> ViewerToolIcons(const QString& prefix, const QString& disabledPrefix) {
  TexImageList normal;
  // Declared at function level because normal is given its address and must still find it when
  // Icon runs.
  TexImageList disabled;
  normal.Initialize();
  normal.LoadFromResource(ProgramIcons(), prefix);
  if (!disabledPrefix.isEmpty()) {
    disabled.Initialize();
    disabled.LoadFromResource(ProgramIcons(), disabledPrefix);
    normal.SetDisabledImages(&disabled);
  }
  QList<QIcon> icons;
  for (int index = 0; index < normal.Count(); ++index) icons.append(normal.Icon(index));
  return icons;
}
