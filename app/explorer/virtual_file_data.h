#pragma once
// Files of the safe dragged out of the explorer, as the drop target sees them: a list of
// virtual files (name, attributes, three times, size) and, per file, its contents, read from
// the safe only when the target asks for that format. Each file keeps the full safe path it had
// when the drag began, so a change of folder meanwhile reads the same file.
//
// Formats: kVirtualFilesFormat holds one line per file, "name\tattributes\tcreation\taccess\t
// modification\tsize" (times in seconds since 1970); ContentsFormat(i) the bytes of file i. A
// read that fails gives the target no data at all, never a shorter file.
#include <QMimeData>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct TVirtualFile {
  QString FullPath;  // in the safe, taken when the drag began
  QString Name;
  uint16_t Attributes = 0;
  int32_t CreationTime = 0;
  int32_t AccessTime = 0;
  int32_t ModificationTime = 0;
  uint64_t Size = 0;
};

// The whole contents of a file, or none when it may not or could not be read.
using TVirtualFileReader = std::function<std::optional<QByteArray>(const TVirtualFile&)>;

inline constexpr char kVirtualFilesFormat[] = "application/x-kelvane-virtual-files";
QString ContentsFormat(int index);

class TVirtualFileMimeData : public QMimeData {
  Q_OBJECT

 public:
  TVirtualFileMimeData(std::vector<TVirtualFile> files, TVirtualFileReader reader);

  const std::vector<TVirtualFile>& Files() const { return files_; }

  bool hasFormat(const QString& mimeType) const override;
  QStringList formats() const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  std::vector<TVirtualFile> files_;
  TVirtualFileReader reader_;
};
