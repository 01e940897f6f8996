/*
 * Registers the opener for stMedia entries, which loads the requested stream into a new TfmMovie
 * and returns the window.
 */
#include "viewers/media/media_viewer_entry.h"

#include "platform/wide_exception.h"
#include "viewers/media/moviedlg.h"
#include "viewers/tabs/viewer_registry.h"

void RegisterMoviePlayer(TViewerRegistry& registry) {
  TViewerEntry entry;
  entry.placement = TViewerPlacement::Modal;
  entry.open = [](const TViewerOpenRequest& request, QWidget* owner) -> std::unique_ptr<TGTForm> {
    auto player = std::make_unique<TfmMovie>(owner);
    const QString error = player->OpenMovie(OpenViewerStream(request), request.row.Name);
    // The throw also destroys the player, so no half-opened window reaches the caller.
    if (!error.isEmpty()) throw EWideException(error.toStdU16String());
    return player;
  };
  registry.Register(stMedia, std::move(entry));
}
