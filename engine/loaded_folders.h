#pragma once
// The folders whose entries are in memory, least recently used first, so that the file system
// can unload the oldest ones it may when the inodes in memory pass their limit. A folder leaves
// the list by itself when its dentry is destroyed.
#include <list>

namespace EFS {

class TDentry;

class TLoadedFolders {
  struct TListed;

 public:
  // A folder's place in the list, kept in its dentry.
  class TPlace {
   public:
    TPlace() = default;
    ~TPlace() { Leave(); }
    TPlace(const TPlace&) = delete;
    TPlace& operator=(const TPlace&) = delete;

    bool Listed() const { return list_ != nullptr; }
    void Leave();

   private:
    friend class TLoadedFolders;
    TLoadedFolders* list_ = nullptr;
    std::list<TListed>::iterator position_;
  };

  TLoadedFolders() = default;
  // Folders still listed forget the list.
  ~TLoadedFolders();
  TLoadedFolders(const TLoadedFolders&) = delete;
  TLoadedFolders& operator=(const TLoadedFolders&) = delete;

  // Lists the folder as the most recently used one, or moves it there.
  void Touch(TDentry* folder, TPlace& place);
  // The least recently used folder, and the one used next after a listed folder; null past the
  // end.
  TDentry* Oldest() const { return folders_.empty() ? nullptr : folders_.front().folder; }
  TDentry* Newer(const TPlace& place) const;
  TDentry* Newest() const { return folders_.empty() ? nullptr : folders_.back().folder; }

 private:
  struct TListed {
    TDentry* folder;
    TPlace* place;
  };

  std::list<TListed> folders_;
};

}  // namespace EFS
