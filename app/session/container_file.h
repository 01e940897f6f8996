#pragma once
// Making a safe's container file and laying a new file system into it. Both are shared by the
// first run, the format and resize of the safe and the reformat after a fatal error.
//
// Promises:
// - A container file is created with every byte of its size allocated on the disk: a disk
//   without room refuses it at creation, with the system's message, and no file is left behind
//   (or, with keepOnFailure, an existing file keeps its name).
// - CreateFileSystem raises every failure: a caller never reports success over a container that
//   holds no file system.
#include <QString>
#include <cstdint>

#include "keystore/secure_bytes.h"

// "System error %d: %s" for an errno value, with the system's own text.
QString SystemErrorText(int errorNumber);

// Creates (or empties and recreates) the file with exactly size bytes, hidden and system where
// the disk keeps such marks. Raises EWideException "Unable to create the File System!\n<path>\n
// <system error>" when the file cannot be made, and "Unable to create the File System of the
// requested size!..." naming the file's folder when its bytes cannot be allocated.
void CreateContainerFile(const QString& path, bool keepOnFailure, uint64_t size);

// Formats a new file system with block size 4096 under the key into the existing container
// file, with the folders "/Public" and "/Private" when levelFolders is set, and closes it again.
// Engine errors (EFException and its subclasses) pass to the caller; the container is closed
// and the engine stopped in every case.
void CreateFileSystem(const QString& path, const SecureBytes& key, bool levelFolders);
