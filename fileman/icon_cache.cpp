/*
 * Keeps one item per extension in a map and the pixmaps in two lists that only grow. A look-up
 * goes through FindOrLoad, which on a miss has LoadFromShell ask the MIME database and store the
 * result through Add. The folder and default items live in the same map under fixed keys, but
 * their getters never load, so they have to be set first. The viewer kinds are a separate map that
 * has to be filled by SetSecureType.
 */
#include "fileman/icon_cache.h"

#include <QGuiApplication>
#include <QMimeDatabase>
#include <string_view>

#include "engine/path.h"
#include "fileman/fallback_icons.h"

namespace {

// Pixmaps need a running QGuiApplication; without one (a command-line tool) the cache keeps
// type texts only.
bool CanDrawIcons() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Appends the icon at one size; -1 when there is nothing to append.
int32_t AddToList(QList<QPixmap>& list, const QIcon& icon, int size) {
  // A refused icon leaves the list untouched, so the two lists can differ in length and an item
  // needs an index for each.
  if (icon.isNull() || !CanDrawIcons()) return -1;
  const QPixmap pixmap = icon.pixmap(size, size);
  if (pixmap.isNull()) return -1;
  list.append(pixmap);
  return static_cast<int32_t>(list.size() - 1);
}

// The names are tried in order: the specific one, then the generic one, then the drawn icon.
QIcon ThemeIcon(const QString& name, const QString& genericName, QIcon (*drawn)()) {
  if (!CanDrawIcons()) return {};
  return QIcon::fromTheme(name, QIcon::fromTheme(genericName, drawn()));
}

}  // namespace

size_t TQStringHash::operator()(const QString& key) const {
  return EFS::WstringHash(std::u16string_view(reinterpret_cast<const char16_t*>(key.utf16()), key.size()));
}

// Adding a key again replaces its item but leaves the old pixmaps in the lists, so indexes handed
// out before still point at the same pictures.
void TIconCache::Add(const QString& extension, const QString& typeName, const QIcon& largeIcon,
                     const QIcon& smallIcon) {
  TIconCacheItem item;
  item.SmallIndex = AddToList(smallImages_, smallIcon, kSmallIconSize);
  item.LargeIndex = AddToList(largeImages_, largeIcon, kLargeIconSize);
  item.TypeName = typeName;
  items_[extension] = item;
}

void TIconCache::SetDirectoryIcon(const QString& typeName, const QIcon& largeIcon, const QIcon& smallIcon) {
  // The key has no leading dot, so it cannot meet an extension that is given with its dot.
  Add(QString::fromUtf16(kDirectoryKey), typeName, largeIcon, smallIcon);
}

void TIconCache::SetDefaultIcon(const QString& typeName, const QIcon& largeIcon, const QIcon& smallIcon) {
  Add(QString::fromUtf16(kDefaultKey), typeName, largeIcon, smallIcon);
}

int32_t TIconCache::GetIconIndex(const QString& extension) {
  const TIconCacheItem* item = FindOrLoad(extension);
  return item ? item->SmallIndex : -1;
}

QString TIconCache::GetTypeName(const QString& extension) {
  const TIconCacheItem* item = FindOrLoad(extension);
  return item ? item->TypeName : QString();
}

int32_t TIconCache::GetDirectoryIconIndex() const {
  const TIconCacheItem* item = Find(QString::fromUtf16(kDirectoryKey));
  return item ? item->SmallIndex : -1;
}

int32_t TIconCache::GetDefaultIconIndex() const {
  const TIconCacheItem* item = Find(QString::fromUtf16(kDefaultKey));
  return item ? item->SmallIndex : -1;
}

void TIconCache::LoadFromShell(const QString& extension) {
  // Only the question is normalized, not the key: ".TXT" is asked as "file.txt" but stored under
  // ".TXT", and ".txt" gets an item of its own.
  const QString normalized = extension.trimmed().toLower();
  if (normalized.isEmpty()) return;
  // Asked by a file name alone: no such file needs to exist.
  const QMimeType type =
      QMimeDatabase().mimeTypeForFile(QLatin1String("file") + normalized, QMimeDatabase::MatchExtension);
  // The empty item is stored all the same, so the next look-up finds it and does not ask again.
  if (!type.isValid()) {
    Add(extension, QString(), QIcon(), QIcon());
    return;
  }
  const QIcon icon = ThemeIcon(type.iconName(), type.genericIconName(), &DrawnFileIcon);
  Add(extension, type.comment(), icon, icon);
}

QIcon TIconCache::FolderIcon() {
  return ThemeIcon(QStringLiteral("folder"), QStringLiteral("inode-directory"), &DrawnFolderIcon);
}

QIcon TIconCache::DefaultFileIcon() {
  return ThemeIcon(QStringLiteral("application-x-generic"), QStringLiteral("text-x-generic"), &DrawnFileIcon);
}

void TIconCache::SetSecureType(const QString& extension, TSecureTypes kind) { kinds_[extension] = kind; }

// Looks up with find, since the subscript operator would insert an entry for each unknown
// extension.
TSecureTypes TIconCache::GetSecureType(const QString& extension) const {
  const auto found = kinds_.find(extension);
  return found == kinds_.end() ? stNone : found->second;
}

const TIconCacheItem* TIconCache::Find(const QString& key) const {
  const auto found = items_.find(key);
  return found == items_.end() ? nullptr : &found->second;
}

// The second Find can still give null, as for an extension of blanks only, for which LoadFromShell
// stores nothing. Callers therefore test the pointer.
const TIconCacheItem* TIconCache::FindOrLoad(const QString& extension) {
  if (extension.isEmpty()) return nullptr;
  if (const TIconCacheItem* item = Find(extension)) return item;
  LoadFromShell(extension);
  return Find(extension);
}
