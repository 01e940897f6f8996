#pragma once
// The image list of toolbars, menus and file lists: pictures of one size, stored in the colour
// depth the screen can show (32-bit with alpha on true-colour screens), filled from the numbered
// icon groups of a module. Pictures of disabled commands can come from a second list.
#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>

#include "ui/colour_depth.h"

class QPainter;
class TIconModule;

class TexImageList : public QObject {
  Q_OBJECT

 public:
  explicit TexImageList(QObject* owner = nullptr, QSize size = QSize(16, 16));

  QSize Size() const { return size_; }

  // Empties the list and chooses its depths for the primary screen, or for a screen of that
  // many bits per pixel.
  void Initialize();
  void Initialize(int screenBitsPerPixel);
  TImageListDepths Depths() const { return depths_; }

  // Empties the list and adds the icon groups prefix + "0", prefix + "1" ... up to the first
  // that adds nothing.
  void LoadFromResource(const TIconModule& module, const QString& prefix);
  // Adds the best icon of the group for the depth code: the list's size, and the most bits up
  // to those the code asks for. Returns its index, or -1 when nothing was added.
  int AddIconResource(const TIconModule& module, const QString& name, int depthCode);
  // Adds a picture of any size and depth, scaled and reduced to the list's. Returns its index.
  int AddImage(const QImage& image);

  int Count() const { return static_cast<int>(images_.size()); }
  void Clear();
  QImage Image(int index) const { return images_.at(index); }

  // The list whose pictures are drawn for disabled commands; not owned, forgotten when destroyed.
  TexImageList* DisabledImages() const { return disabledImages_; }
  void SetDisabledImages(TexImageList* images);

  // The picture with its disabled form, for actions and buttons.
  QIcon Icon(int index) const;
  // Draws the picture, or for a disabled command the one at the same index of the disabled list.
  void Draw(QPainter& painter, QPoint at, int index, bool enabled) const;

 signals:
  // The pictures of this list or of its disabled list changed.
  void Changed();

 private:
  void RequireInitialized() const;

  bool initialized_ = false;
  TImageListDepths depths_{};
  QPointer<TexImageList> disabledImages_;
  QSize size_;
  QList<QImage> images_;
};
