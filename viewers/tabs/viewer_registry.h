#pragma once
// Which viewer form opens a file of each viewer kind. The tab host knows no viewer: each
// viewer registers an opener for its kind, and Secure View asks the registry. A kind without
// an opener is not offered.
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/efstream.h"
#include "fileman/fileman_record.h"
#include "fileman/secure_types.h"

class QWidget;
class TFileMan;
class TGTForm;

// What an opener gets to open one file.
struct TViewerOpenRequest {
  TFileMan* fileMan = nullptr;
  // The chosen row of the listing.
  TFileManRecord row;
  // Its full path in the safe.
  QString path;
  // The listing it was chosen from, in listing order (the image viewer walks its pictures).
  std::vector<TFileManRecord> listing;
};

// An existing file of the safe opened for reading and writing, at its start.
std::unique_ptr<EFS::TEFStream> OpenViewerStream(const TViewerOpenRequest& request);

enum class TViewerPlacement {
  Tab,    // a page of the main window, as long as its tab lives
  Modal,  // a window of its own, shown modally once
};

struct TViewerEntry {
  TViewerPlacement placement = TViewerPlacement::Tab;
  // Makes the viewer form with the owner given and opens the file in it; throws when the file
  // cannot be opened, after freeing everything it opened. The form owns its stream.
  std::function<std::unique_ptr<TGTForm>(const TViewerOpenRequest& request, QWidget* owner)> open;
  // The listing is refreshed once the viewer is open (the editor can change the file's size).
  bool refreshListing = false;
};

class TViewerRegistry {
 public:
  void Register(TSecureTypes kind, TViewerEntry entry);
  // Nothing for a kind no viewer registered.
  const TViewerEntry* Find(TSecureTypes kind) const;

 private:
  std::map<TSecureTypes, TViewerEntry> entries_;
};
