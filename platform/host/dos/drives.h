#pragma once
// The DOS personality's drives: each drive letter maps to a host folder, and DOS paths
// (drive letter, backslashes, any letter case) resolve to host paths inside that folder.
#include <stddef.h>

// Maps letter (A..Z, either case) to hostFolder; nullptr unmaps it. Resets that drive's
// current directory to its root.
void MapDrive(char letter, const char* hostFolder);
void UnmapAllDrives();
// The drive that paths without a letter use; C at start.
void SetCurrentDrive(char letter);

// Resolves a DOS path to a host path: components matched regardless of letter case (exact
// match first), ".." never above the drive's root. The last component need not exist; a
// name that does not exist yet is given in upper case, as DOS stores names. Answers the
// DOS error (0, 3 path not found, 15 invalid drive).
unsigned ResolveDosPath(const char* dosPath, char* hostPath, size_t capacity);
