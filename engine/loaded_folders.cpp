/*
 * Keeps folders in a linked list ordered by use. Each place holds the iterator of its own element,
 * so moving or leaving needs no search.
 */
#include "engine/loaded_folders.h"

#include <iterator>

namespace EFS {

void TLoadedFolders::TPlace::Leave() {
  if (!list_) return;
  list_->folders_.erase(position_);
  list_ = nullptr;
}

TLoadedFolders::~TLoadedFolders() {
  // Otherwise a place outliving the list would erase from a destroyed list in its destructor.
  for (TListed& listed : folders_) listed.place->list_ = nullptr;
}

void TLoadedFolders::Touch(TDentry* folder, TPlace& place) {
  if (place.list_ == this) {
    folders_.splice(folders_.end(), folders_, place.position_);
    return;
  }
  place.Leave();
  place.position_ = folders_.insert(folders_.end(), TListed{folder, &place});
  place.list_ = this;
}

TDentry* TLoadedFolders::Newer(const TPlace& place) const {
  if (place.list_ != this) return nullptr;
  const auto next = std::next(place.position_);
  return next == folders_.end() ? nullptr : next->folder;
}

}  // namespace EFS
