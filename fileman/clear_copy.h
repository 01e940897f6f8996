#pragma once
// The life of a clear copy: the decrypted copy of a file of the safe that an outside program is
// handed (an editor, a viewer, a drop target). It gets a name of its own in the temporary folder,
// is written back only while no other program holds it open, and ends shredded, deleted and taken
// out of the desktop's recent files. Windows show what happens and ask the user; the work on the
// disk is done here.
#include <QString>
#include <cstdint>

class TShredder;

// Makes the temporary folder and every missing folder above it, for the owner alone. Empty on
// success, else the system's reason, ready to show.
QString MakeClearCopyFolder(const QString& folder);

// Ticks tried for a free name before NewClearCopyPath gives up.
constexpr uint32_t kClearCopyNameAttempts = 1000;
// The longest name of an item on the PC's disks, in bytes.
constexpr int kHostNameMaxBytes = 255;

// "<folder>/<tick>_<name>", the tick written as a signed 32-bit number. A name in use (the same
// file opened twice within a tick) takes the next tick, so no two copies share a name. A name
// too long for the disk is shortened at a character's end and keeps its extension. Raises
// TFileMan::Err when the folder cannot be looked at, or when no tick of kClearCopyNameAttempts
// gives a free name.
QString NewClearCopyPath(const QString& folder, const QString& name);

// Whether the copy is there as a regular file of its own, never a link.
bool ClearCopyIsInPlace(const QString& path);

// Whether another program still holds the copy open, or it cannot be opened to tell.
bool ClearCopyIsHeld(const QString& path);

struct TClearCopyCleanUp {
  // The copy is gone (or was gone already) and out of the recent files.
  bool Cleaned = false;
  // Why it stays, translated and ready to show; empty when it was cleaned.
  QString Failure;
};

// Shreds the copy through the shredder given (whose events may show the progress), deletes it
// and takes its entries out of the recent files. Only a shredded copy is deleted: one that cannot
// be shredded keeps its name, so that it stays in sight until a later clean-up succeeds. Its
// entries in the recent files go in every case.
TClearCopyCleanUp CleanUpClearCopy(const QString& path, TShredder& shredder);
