#pragma once
// What a file keeps when it moves between the safe and the PC's disks: its attribute bits and
// its times.
//
// Inside the safe a file keeps the attribute word it had on the PC it came from (archive,
// hidden, read-only, system), written in the Windows bit values below. A Linux disk holds only
// part of it: read-only is the owner's write permission, hidden is a name that starts with a dot.
// Archive and system have no place on the disk and are neither read nor written there, so a
// file that travels through a Linux PC loses them.
#include <QString>
#include <cstdint>

#include "platform/file_time.h"

inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

// The engine word of an uploaded file: eaFile, plus archive, hidden, read-only and system as
// given; every other bit, the folder bit included, is dropped.
uint16_t WinToEfsAttributes(uint32_t win);
// The Windows word of an extracted file: FILE_ATTRIBUTE_NORMAL, plus archive, hidden, read-only
// and system as the engine word has them; eaFile, eaDirectory and eaSecured are dropped.
uint32_t EfsToWinAttributes(uint16_t efs);

// The Windows word of a disk file or folder as far as the disk can tell it: read-only, hidden
// and the folder bit. 0 when the path does not exist.
uint32_t ReadDiskAttributes(const QString& path);
// Gives a disk file the read-only bit of a Windows word by taking away or giving back the
// owner's write permission; the other bits have no place on the disk. False when the permission
// cannot be changed.
bool ApplyDiskAttributes(const QString& path, uint32_t win);
// The same for an open file, which need not keep its name meanwhile: 0 or the errno.
int ApplyDiskAttributes(int handle, uint32_t win);

// Seconds since 1970 of a FILETIME, as the engine stores them: times after 2038-01-18 14:14:07
// UTC become that moment, times before 1970 become 1970-01-01.
int32_t FileTimeToUnixTime(const FILETIME& fileTime);
