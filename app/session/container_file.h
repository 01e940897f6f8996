#pragma once
// Making a safe's container file (fileman/container_file.h) and laying a new file system into
// it. Both are shared by the first run, the format and resize of the safe and the reformat after
// a fatal error.
//
// Promise: CreateFileSystem raises every failure: a caller never reports success over a
// container that holds no file system.
#include <QString>

#include "fileman/container_file.h"
#include "keystore/secure_bytes.h"

// Formats a new file system with block size 4096 under the key into the existing container
// file, with the folders "/Public" and "/Private" when levelFolders is set, and closes it again.
// Engine errors (EFException and its subclasses) pass to the caller; the container is closed
// and the engine stopped in every case.
void CreateFileSystem(const QString& path, const SecureBytes& key, bool levelFolders);
