#include "fileman/host_names.h"

#include <QDir>
#include <QFileInfo>

#include "fileman/fileman_errors.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

QString HostFileName(const QString& path) { return QFileInfo(QDir::cleanPath(path)).fileName(); }

WideString HostChildPath(const WideString& folder, const WideString& name) {
  if (name.empty() || name == u"." || name == u".." ||
      name.find_first_of(std::u16string_view(u"/\0", 2)) != WideString::npos) {
    return {};
  }
  return folder.ends_with(u'/') ? folder + name : folder + u'/' + name;
}

void RequireNameStorableInSafe(const QString& hostPath) {
  const QString name = HostFileName(hostPath);
  if (!name.contains(u'\\')) return;
  throw FileManErrors::Err(
      FillPlaceholders(
          Translation::Translate("The name %s holds a backslash (\\), which cannot be part of a name in the safe!"),
          {name})
          .toStdU16String());
}
