#pragma once
// Resolution of DOS paths against the drive table, for the file services and the command
// interpreter.
//
// One rule finds a DOS name's host file, for every service: in its folder, the host names
// equal to the DOS name but for the letter case of a..z. None: the name is not there; one:
// that is its file; more: the name is ambiguous (DOS could not hold both), and the
// services refuse it. A name that is a symbolic link is followed as long as it stays inside
// the drive's folder; a link leading out of it (or round in a loop) is, for DOS, no file.
#include <stdint.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/host/dos/host_calls.h"

// Characters in a DOS path, as DOS's 128-byte path buffers take them.
constexpr size_t DosPathMax = 127;
// Characters in a current directory without drive and leading backslash (47h gives 64 bytes).
constexpr size_t DosDirectoryMax = 63;

struct DosLocation {
  char drive = 0;                   // 'A'..'Z'
  std::vector<std::string> folder;  // host names of the folders below the drive's root, as
                                    // the DOS path went (a linked folder by its link's name)
  std::string hostFolder;           // host path of the folder the file lies in
  // The last component: its host name when it exists, else the DOS name in upper case;
  // empty when the path names the folder itself ("C:\", "..", a trailing backslash).
  std::string name;
  std::string hostPath;  // where the file lies (a link's target), or the folder
  bool exists = false;
  bool isDirectory = false;
  bool isDevice = false;  // the name is one of DOS's devices, found in every folder
  struct stat status = {};  // of the file (a link's target)

  bool ambiguous = false;   // two host names match the last component
  bool leaves = false;      // the name is a link that leads out of the drive: no file
  bool linked = false;      // the name is a link that stays inside the drive
  bool entryExists = false; // a host entry stands at the name, whatever it is
  HostPlace entry;          // the entry the name found (or would create)
  HostPlace file;           // where the file is or would be: entry, or a link's target
};

// 0, 3 path not found (also for names DOS could not have, over-long paths, ambiguous folders
// and folders behind links that leave the drive), 15 invalid drive. A missing last
// component is no error: exists tells.
uint16_t LocateDosPath(const char* dosPath, DosLocation* location);

// The folder components of a location that names a directory.
std::vector<std::string> DirectoryOf(const DosLocation& location);
// 15 for a drive that is not mapped.
uint16_t SetDriveDirectory(char drive, const std::vector<std::string>& folder);
// FALSE for a drive that is not mapped.
bool GetDriveDirectory(char drive, std::vector<std::string>* folder);
char CurrentDriveLetter();
std::string JoinDosFolder(const std::vector<std::string>& folder);
// "C:\WINDOWS\SYSTEM" for a location's folder, as a message names it.
std::string DosFolderText(const DosLocation& location);

// Closes every DOS handle (dos_files.cpp).
void CloseAllDosHandles();
