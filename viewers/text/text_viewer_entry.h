#pragma once
// The text editor's place in the viewer registry: ".rtf" and ".txt" files open in a tab, the
// listing is refreshed afterwards.
class TViewerRegistry;

void RegisterTextEditor(TViewerRegistry& registry);
