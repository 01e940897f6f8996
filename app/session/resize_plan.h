#pragma once
// The resize of the safe, planned so that the old safe is never destroyed before the new one
// exists: the new size is checked against the disk (free space, the file system's file-size
// limit) and the engine's limit; where the disk has room for both files, the new container is
// created and formatted beside the old one and then renamed over it. Where it has room only for
// the new one in place of the old, the caller must ask the user a second time before the
// destructive path.
#include <QString>
#include <cstdint>

#include "app/session/safe_size.h"
#include "keystore/secure_bytes.h"

enum class TResizeRoom {
  Beside,       // the new container fits next to the old one
  InPlaceOnly,  // it fits only once the old one is gone
  TooLarge,     // it does not fit at all, or is below the smallest safe
};

TResizeRoom CheckResizeRoom(const TDiskRoom& room, uint64_t currentBytes, uint64_t newBytes);

// The name the new container is made under beside the old one.
QString ResizedContainerPath(const QString& containerPath);

// Beside path, step 1 (the old container may stay open): creates and formats the new container
// under ResizedContainerPath. On failure nothing of it is left and the error passes on.
void PrepareResizedContainer(const QString& containerPath, uint64_t newBytes, const SecureBytes& key);
// Beside path, step 2 (the old container closed): the new container takes the old one's name.
// Raises EWideException with the system's text when the rename fails; the old safe is then
// whole and the new one removed.
void ReplaceWithResizedContainer(const QString& containerPath);

// Destructive path (the old container closed): the file is made anew at the new size in place
// and formatted. Errors pass on.
void RecreateContainerInPlace(const QString& containerPath, uint64_t newBytes, const SecureBytes& key);
