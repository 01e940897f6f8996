#pragma once
// The image viewer's place in the viewer registry: a picture opens in a tab over every picture
// of its folder, in listing order, starting at the chosen one.
class TViewerRegistry;

void RegisterImageViewer(TViewerRegistry& registry);
