/*
 * Registers the callback that opens an image row in a tab. It gathers the pictures of the whole
 * listing, so that the viewer gets them all and starts at the chosen one.
 */
#include "viewers/image/image_viewer_entry.h"

#include "fileman/fileman.h"
#include "fileman/viewer_kind.h"
#include "platform/wide_exception.h"
#include "viewers/image/iviewer.h"
#include "viewers/tabs/viewer_registry.h"

namespace {

// A name alone may recur under another owner or folder, so all three fields must agree.
bool SameRecord(const TFileManRecord& a, const TFileManRecord& b) {
  return a.Name == b.Name && a.Owner == b.Owner && a.Folder == b.Folder;
}

}  // namespace

void RegisterImageViewer(TViewerRegistry& registry) {
  TViewerEntry entry;
  entry.placement = TViewerPlacement::Tab;
  entry.open = [](const TViewerOpenRequest& request, QWidget* owner) -> std::unique_ptr<TGTForm> {
    std::vector<TFileManRecord> pictures;
    int start = 0;
    for (const TFileManRecord& record : request.listing) {
      if (ViewerKindOf(request.fileMan->IconCache, record) != stImage) continue;
      // Counts pictures, not rows: in a listing of picture, text, picture, the third row starts at
      // 1.
      if (SameRecord(record, request.row)) start = static_cast<int>(pictures.size());
      pictures.push_back(record);
    }
    // A chosen row that the listing no longer holds is still shown, alone.
    if (pictures.empty() || !SameRecord(pictures[static_cast<size_t>(start)], request.row)) {
      // A start of 0 may also mean that no row matched, which is why the record there was compared
      // again.
      pictures = {request.row};
      start = 0;
    }
    auto viewer = std::make_unique<TfmIView>(owner);
    const QString error = viewer->OpenImages(pictures, start);
    // Throwing destroys the viewer through its unique_ptr, so no half-opened tab is returned.
    if (!error.isEmpty()) throw EWideException(error.toStdU16String());
    return viewer;
  };
  registry.Register(stImage, std::move(entry));
}
