#pragma once
// Which built-in secure viewer opens a file, by its extension.
#include <cstdint>

class TIconCache;

enum TSecureTypes : uint8_t {
  stNone = 0,  // the file can only be opened outside
  stImage = 1,
  stText = 2,
  stMedia = 3,
  stPDF = 4,
};

// Stores the viewer kind of every extension a built-in viewer opens (61 entries, lower-case keys
// with their dot); every other extension stays stNone.
void RegisterViewerKinds(TIconCache& cache);
