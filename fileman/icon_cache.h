#pragma once
// Icons and type texts of files by extension, asked of the desktop's MIME database and icon
// theme once per extension, and the viewer kind of each extension. Its two image lists, of
// 16 and 32 pixel icons, are the image lists of every list and tree of the program, so an index
// from the cache is valid in all of them. User-interface thread only.
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <unordered_map>

#include "fileman/secure_types.h"

struct TIconCacheItem {
  // -1 when the icon was not added.
  int32_t LargeIndex = -1;
  int32_t SmallIndex = -1;
  QString TypeName;
};

// Hashes the UTF-16 units of a key as every wide-string map of the program does.
struct TQStringHash {
  size_t operator()(const QString& key) const;
};

class TIconCache {
 public:
  static constexpr int kSmallIconSize = 16;
  static constexpr int kLargeIconSize = 32;

  // Keys of the folder item and of the item for files without an icon of their own.
  static constexpr char16_t kDirectoryKey[] = u"directory";
  static constexpr char16_t kDefaultKey[] = u"default";

  // Adds each icon to its list (a null icon, or any icon while no QGuiApplication runs, adds
  // nothing and gives -1) and stores the item under exactly the key given.
  void Add(const QString& extension, const QString& typeName, const QIcon& largeIcon, const QIcon& smallIcon);
  void SetDirectoryIcon(const QString& typeName, const QIcon& largeIcon, const QIcon& smallIcon);
  void SetDefaultIcon(const QString& typeName, const QIcon& largeIcon, const QIcon& smallIcon);

  // The small-list index of the extension's item, which is loaded on a miss; -1 for an empty
  // extension or one without an icon.
  int32_t GetIconIndex(const QString& extension);
  // The extension's type text, loaded on a miss; empty for an empty extension.
  QString GetTypeName(const QString& extension);
  // -1 while the item does not exist.
  int32_t GetDirectoryIconIndex() const;
  int32_t GetDefaultIconIndex() const;

  // Makes the item of one extension (with its dot) from the MIME type of a file name with it,
  // stored under the text exactly as given, so that every later look-up of that text hits. A
  // text that is empty once trimmed makes no item.
  void LoadFromShell(const QString& extension);

  // The icon of the folder item and of the default item, from the theme or drawn.
  static QIcon FolderIcon();
  static QIcon DefaultFileIcon();

  // Keys are taken as given; callers pass lower-case extensions.
  void SetSecureType(const QString& extension, TSecureTypes kind);
  TSecureTypes GetSecureType(const QString& extension) const;

  const QList<QPixmap>& SmallImages() const { return smallImages_; }
  const QList<QPixmap>& LargeImages() const { return largeImages_; }

 private:
  const TIconCacheItem* Find(const QString& key) const;
  const TIconCacheItem* FindOrLoad(const QString& extension);

  std::unordered_map<QString, TIconCacheItem, TQStringHash> items_;
  std::unordered_map<QString, TSecureTypes, TQStringHash> kinds_;
  QList<QPixmap> smallImages_;
  QList<QPixmap> largeImages_;
};
