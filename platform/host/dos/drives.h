#pragma once
// The DOS personality's drives: each drive letter maps to a host folder, and DOS paths
// (drive letter, backslashes, any letter case) resolve to host paths inside that folder.
#include <stddef.h>

// Maps letter (A..Z, either case) to hostFolder; nullptr or "" unmaps it. Resets that
// drive's current directory to its root.
void MapDrive(char letter, const char* hostFolder);
// Back to the start: no drive mapped, C current, every DOS file handle closed.
void UnmapAllDrives();
// Maps every drive X whose environment variable DOS_DRIVE_X names a host folder; other
// drives stay as they are.
void MapDrivesFromHostEnvironment();
// The drive that paths without a letter use; C at start.
void SetCurrentDrive(char letter);

// Resolves a DOS path to a host path: components matched regardless of letter case (exact
// match first), ".." never above the drive's root. The last component need not exist; a
// name that does not exist yet is given in upper case, as DOS stores names. Answers the
// DOS error (0, 3 path not found, 15 invalid drive); 3 also for a name DOS could not have,
// a path longer than DOS takes, or a host path that does not fit into capacity bytes, and
// then hostPath is empty.
unsigned ResolveDosPath(const char* dosPath, char* hostPath, size_t capacity);
