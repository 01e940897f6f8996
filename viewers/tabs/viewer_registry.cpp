/*
 * Maps each viewer kind to its entry and opens the engine stream a viewer works on.
 */
#include "viewers/tabs/viewer_registry.h"

#include "fileman/fileman.h"

std::unique_ptr<EFS::TEFStream> OpenViewerStream(const TViewerOpenRequest& request) {
  auto stream = std::make_unique<EFS::TEFStream>(request.path.toStdU16String(), EFS::TEFStream::fmOpenReadWrite,
                                                 request.fileMan->Filesystem.get());
  stream->Seek(int64_t(0), EFS::TEFStream::TSeekOrigin::soBeginning);
  return stream;
}

void TViewerRegistry::Register(TSecureTypes kind, TViewerEntry entry) { entries_[kind] = std::move(entry); }

const TViewerEntry* TViewerRegistry::Find(TSecureTypes kind) const {
  const auto found = entries_.find(kind);
  // An entry with an empty opener counts as unregistered. The pointer stays valid when other kinds
  // are registered, as std::map does not move its elements.
  return found == entries_.end() || !found->second.open ? nullptr : &found->second;
}
