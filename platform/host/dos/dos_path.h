#pragma once
// Resolution of DOS paths against the drive table, for the file services and the command
// interpreter.
#include <stdint.h>
#include <sys/stat.h>

#include <string>
#include <vector>

// Characters in a DOS path, as DOS's 128-byte path buffers take them.
constexpr size_t DosPathMax = 127;
// Characters in a current directory without drive and leading backslash (47h gives 64 bytes).
constexpr size_t DosDirectoryMax = 63;

struct DosLocation {
  char drive = 0;                   // 'A'..'Z'
  std::vector<std::string> folder;  // host names of the folders below the drive's root
  std::string hostFolder;           // host path of that folder
  // The last component: its host name when it exists, else the DOS name in upper case;
  // empty when the path names the folder itself ("C:\", "..", a trailing backslash).
  std::string name;
  std::string hostPath;  // hostFolder/name, or hostFolder
  bool exists = false;
  bool isDirectory = false;
  bool isDevice = false;  // the name is one of DOS's devices, found in every folder
  struct stat status = {};
};

// 0, 3 path not found (also for names DOS could not have and over-long paths), 15 invalid
// drive. A missing last component is no error: exists tells.
uint16_t LocateDosPath(const char* dosPath, DosLocation* location);

// The folder components of a location that names a directory.
std::vector<std::string> DirectoryOf(const DosLocation& location);
// 15 for a drive that is not mapped.
uint16_t SetDriveDirectory(char drive, const std::vector<std::string>& folder);
// FALSE for a drive that is not mapped.
bool GetDriveDirectory(char drive, std::vector<std::string>* folder);
char CurrentDriveLetter();
std::string JoinDosFolder(const std::vector<std::string>& folder);

// Closes every DOS handle (dos_files.cpp).
void CloseAllDosHandles();
