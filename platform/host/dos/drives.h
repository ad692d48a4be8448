#pragma once
// The DOS personality's drives: each drive letter maps to a host folder, and DOS paths
// (drive letter, backslashes, any letter case) resolve to host paths inside that folder.
#include <stddef.h>

#include <string>

// Maps letter (A..Z, either case) to hostFolder; nullptr or "" unmaps it. Resets that
// drive's current directory to its root and gives up the folder locks (run_locks.h).
void MapDrive(char letter, const char* hostFolder);
// Back to the start: no drive mapped, C current, every DOS file handle closed.
void UnmapAllDrives();
// Maps every drive X whose environment variable DOS_DRIVE_X names a host folder; other
// drives stay as they are.
void MapDrivesFromHostEnvironment();
// The drive that paths without a letter use; C at start.
void SetCurrentDrive(char letter);

// Gives the program file, hostName in the root folder of drive letter, its DOS name and
// answers it. Its own name when DOS could hold it and no other host name matches it there;
// otherwise (a space, a long or non-ASCII name) fallback, or fallback.~1, .~2 and on,
// whichever no host name in the folder matches. That DOS name then finds the program file;
// names DOS cannot hold are invisible to DOS anyway. Mapping the drive again forgets it.
std::string NameProgramFile(char letter, const std::string& hostName, const std::string& fallback);

// Resolves a DOS path to a host path by the lookup rule of dos_path.h, ".." never above the
// drive's root; the host path is where the file lies (a link's target inside the drive).
// The last component need not exist; a name that does not exist yet is given in upper
// case, as DOS stores names. Answers the
// DOS error (0, 3 path not found, 15 invalid drive); 3 also for a name DOS could not have,
// a path longer than DOS takes, or a host path that does not fit into capacity bytes; 5 for
// an ambiguous last name, 2 for one that is a link out of the drive; then hostPath is empty.
unsigned ResolveDosPath(const char* dosPath, char* hostPath, size_t capacity);
