#pragma once
// The media player's place in the viewer registry: audio and video play in a modal window of
// their own, captioned with the file's name.
class TViewerRegistry;

void RegisterMoviePlayer(TViewerRegistry& registry);
