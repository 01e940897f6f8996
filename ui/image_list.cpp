/*
 * Collects pictures of one size and colour depth and hands them out as icons or paints them.
 * Initialize must come before anything is added, because it picks the depths used to choose icons
 * and to store them; adding earlier throws. Every way of adding ends in AddImage, and Changed
 * tells users of the list to refresh.
 */
#include "ui/image_list.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <stdexcept>

#include "ui/icon_module.h"

namespace {

// Qt draws alpha on every screen it supports.
constexpr bool kAlphaListsSupported = true;

int PrimaryScreenBitsPerPixel() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->depth() : 32;
}

}  // namespace

TexImageList::TexImageList(QObject* owner, QSize size) : QObject(owner), size_(size) {}

void TexImageList::Initialize() { Initialize(PrimaryScreenBitsPerPixel()); }

void TexImageList::Initialize(int screenBitsPerPixel) {
  Clear();
  depths_ = ChooseDepths(screenBitsPerPixel, kAlphaListsSupported);
  initialized_ = true;
}

void TexImageList::RequireInitialized() const {
  if (!initialized_) {
    throw std::runtime_error(objectName().toStdString() + ": TexImageList has not been Initialized.");
  }
}

void TexImageList::LoadFromResource(const TIconModule& module, const QString& prefix) {
  RequireInitialized();
  Clear();
  // Stopping at the first gap keeps each index equal to the number in the group's name: prefix +
  // "5" is found at index 5.
  int number = 0;
  while (AddIconResource(module, prefix + QString::number(number), depths_.icon) >= 0) {
    ++number;
  }
}

int TexImageList::AddIconResource(const TIconModule& module, const QString& name, int depthCode) {
  RequireInitialized();
  const std::optional<TIconGroup> group = module.FindIconGroup(name);
  if (!group) {
    return -1;
  }
  const int desiredBits = DesiredIconBits(depthCode);
  QImage best;
  int bestBits = 0;
  // The search keeps the deepest icon so far that does not exceed the wanted bits. With 8 wanted
  // and entries of 4, 8 and 32 bits, the 4-bit one is taken, the 8-bit one replaces it and the
  // loop ends.
  for (const TIconEntry& entry : *group) {
    if (entry.size != size_) {
      continue;
    }
    const QImage icon = entry.load();
    if (icon.isNull()) {
      break;
    }
    if (entry.bits > desiredBits || entry.bits <= bestBits) {
      continue;
    }
    best = icon;
    bestBits = entry.bits;
    if (bestBits == desiredBits) {
      break;
    }
  }
  return best.isNull() ? -1 : AddImage(best);
}

int TexImageList::AddImage(const QImage& image) {
  RequireInitialized();
  // The picture is stretched to the list's size without keeping its proportions.
  const QImage sized =
      image.size() == size_ ? image : image.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  images_.append(ReduceColourDepth(sized, ListBitsOfCode(depths_.list)));
  emit Changed();
  return Count() - 1;
}

void TexImageList::Clear() {
  if (!images_.isEmpty()) {
    images_.clear();
    emit Changed();
  }
}

void TexImageList::SetDisabledImages(TexImageList* images) {
  if (disabledImages_ == images) {
    return;
  }
  // Without this, changes of the former list would still be announced as changes of this one.
  if (disabledImages_) {
    disconnect(disabledImages_, &TexImageList::Changed, this, &TexImageList::Changed);
  }
  disabledImages_ = images;
  if (images) {
    // A signal relayed as our own, no handler: plain wiring.
    connect(images, &TexImageList::Changed, this, &TexImageList::Changed);
  }
  emit Changed();
}

QIcon TexImageList::Icon(int index) const {
  QIcon icon;
  if (index < 0 || index >= Count()) {
    return icon;
  }
  icon.addPixmap(QPixmap::fromImage(images_[index]), QIcon::Normal);
  // When the second list has no picture at this index, Qt makes the disabled look from the normal
  // one.
  if (disabledImages_ && index < disabledImages_->Count()) {
    icon.addPixmap(QPixmap::fromImage(disabledImages_->Image(index)), QIcon::Disabled);
  }
  return icon;
}

void TexImageList::Draw(QPainter& painter, QPoint at, int index, bool enabled) const {
  // Once a disabled list is set there is no way back to the normal picture: an index it lacks
  // draws nothing.
  const TexImageList* source = enabled || !disabledImages_ ? this : disabledImages_.data();
  if (source->initialized_ && index >= 0 && index < source->Count()) {
    painter.drawImage(at, source->images_[index]);
  }
}
