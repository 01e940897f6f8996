/*
 * Registers, under stText, a callback that builds a new TfmRichView for each request, loads the
 * document into it and hands it over to the caller.
 */
#include "viewers/text/text_viewer_entry.h"

#include "fileman/viewer_kind.h"
#include "viewers/tabs/viewer_registry.h"
#include "viewers/text/rich_view.h"

void RegisterTextEditor(TViewerRegistry& registry) {
  TViewerEntry entry;
  entry.placement = TViewerPlacement::Tab;
  entry.refreshListing = true;
  entry.open = [](const TViewerOpenRequest& request, QWidget* owner) -> std::unique_ptr<TGTForm> {
    auto editor = std::make_unique<TfmRichView>(owner);
    // The secured flag and the plain text choice both come from the request's row.
    editor->FileMan = request.fileMan;
    editor->OpenDocument(OpenViewerStream(request), request.path, IsSecured(request.row),
                         IsPlainTextExtension(request.row.Extension));
    return editor;
  };
  registry.Register(stText, std::move(entry));
}
