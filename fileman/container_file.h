#pragma once
// Making the container file of a safe: every byte of its size allocated on the disk at creation
// (platform/sized_file.h), so that a disk without room refuses it at once, with the system's
// message, and no file is left behind (or, with keepOnFailure, an existing file keeps its name).
// The backup files take the same road, refusing a file that exists.
#include <QString>
#include <cstdint>

// "System error %d: %s" for an errno value, with the system's own text.
QString SystemErrorText(int errorNumber);

// Whether the errno value says the disk has no room for the bytes, as opposed to no right to the name.
bool IsNoRoomError(int errorNumber);

// Creates (or empties and recreates) the file with exactly size bytes, hidden and system where
// the disk keeps such marks. Raises EWideException "Unable to create the File System!\n<path>\n
// <system error>" when the file cannot be made, and "Unable to create the File System of the
// requested size!..." naming the file's folder when its bytes cannot be allocated.
void CreateContainerFile(const QString& path, bool keepOnFailure, uint64_t size);
