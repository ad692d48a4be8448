#include "platform/host/dos/drives.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "platform/dos_errors.h"
#include "platform/host/dos/dos_names.h"
#include "platform/host/dos/dos_path.h"
#include "platform/host/dos/host_calls.h"

namespace {
struct Drive {
  bool mapped = false;
  std::string root;
  std::vector<std::string> current;
};
}  // namespace

constexpr int DriveCount = 26;
static Drive drives[DriveCount];
static char currentDrive = 'C';

static Drive* DriveOf(char letter) {
  letter = DosUpper(letter);
  if (letter < 'A' || letter > 'Z') return nullptr;
  return &drives[letter - 'A'];
}

void MapDrive(char letter, const char* hostFolder) {
  Drive* drive = DriveOf(letter);
  if (drive == nullptr) return;
  *drive = Drive();
  if (hostFolder == nullptr || hostFolder[0] == '\0') return;
  drive->mapped = true;
  drive->root = hostFolder;
  while (drive->root.size() > 1 && drive->root.back() == '/') drive->root.pop_back();
}

void UnmapAllDrives() {
  CloseAllDosHandles();
  for (Drive& drive : drives) drive = Drive();
  currentDrive = 'C';
}

void MapDrivesFromHostEnvironment() {
  char name[] = "DOS_DRIVE_X";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    name[sizeof name - 2] = letter;
    const char* folder = getenv(name);
    if (folder != nullptr && folder[0] != '\0') MapDrive(letter, folder);
  }
}

void SetCurrentDrive(char letter) {
  if (DriveOf(letter) != nullptr) currentDrive = DosUpper(letter);
}

char CurrentDriveLetter() { return currentDrive; }

static std::string HostJoin(std::string path, const std::string& name) {
  if (path.empty() || path.back() != '/') path += '/';
  return path + name;
}

static std::string HostFolder(const Drive& drive, const std::vector<std::string>& folder) {
  std::string path = drive.root;
  for (const std::string& name : folder) path = HostJoin(path, name);
  return path;
}

std::string JoinDosFolder(const std::vector<std::string>& folder) {
  std::string text;
  for (const std::string& name : folder) {
    if (!text.empty()) text += '\\';
    text += name;
  }
  return text;
}

// Finds component in hostFolder: the name as given first, then any name equal to it but
// for letter case. Answers 0 found (*hostName, *status), 2 not there, 3 the folder failed.
static uint16_t FindName(const std::string& hostFolder, const std::string& component,
                         std::string* hostName, struct stat* status) {
  std::string given = component;
  if (given.back() == '.') given.pop_back();
  if (HostStatus(HostJoin(hostFolder, given), status) == 0) {
    *hostName = given;
    return DosErrorNone;
  }
  if (errno != ENOENT) return DosErrorPathNotFound;
  std::vector<std::string> names;
  if (HostListDirectory(hostFolder, &names) != 0) return DosErrorPathNotFound;
  for (const std::string& name : names) {
    if (!SameDosName(name, given)) continue;
    if (HostStatus(HostJoin(hostFolder, name), status) != 0) return DosErrorPathNotFound;
    *hostName = name;
    return DosErrorNone;
  }
  return DosErrorFileNotFound;
}

static void SplitComponents(const std::string& text, std::vector<std::string>* parts) {
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\\', start);
    parts->push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return;
    start = end + 1;
  }
}

uint16_t LocateDosPath(const char* dosPath, DosLocation* location) {
  *location = DosLocation();
  if (dosPath == nullptr) return DosErrorPathNotFound;
  size_t length = strnlen(dosPath, DosPathMax + 1);
  if (length == 0 || length > DosPathMax) return DosErrorPathNotFound;
  std::string text(dosPath, length);

  char letter = currentDrive;
  size_t at = 0;
  if (length >= 2 && text[1] == ':') {
    letter = DosUpper(text[0]);
    if (letter < 'A' || letter > 'Z') return DosErrorInvalidDrive;
    at = 2;
  }
  const Drive& drive = drives[letter - 'A'];
  if (!drive.mapped) return DosErrorInvalidDrive;
  location->drive = letter;

  std::vector<std::string> folder = drive.current;
  if (at < length && text[at] == '\\') {
    folder.clear();
    ++at;
  }
  std::vector<std::string> parts;
  if (at < length) SplitComponents(text.substr(at), &parts);
  bool namesFolder = parts.empty();
  if (!parts.empty() && parts.back().empty()) {
    parts.pop_back();
    namesFolder = true;
  }

  std::string host = HostFolder(drive, folder);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    bool last = i + 1 == parts.size();
    if (part == ".") {
      if (last) namesFolder = true;
      continue;
    }
    if (part == "..") {
      if (!folder.empty()) folder.pop_back();
      host = HostFolder(drive, folder);
      if (last) namesFolder = true;
      continue;
    }
    if (!IsValidDosName(part)) return DosErrorPathNotFound;
    if (last && !namesFolder && IsDeviceName(part)) {
      location->name = CanonicalDosName(part);
      location->isDevice = true;
      break;
    }
    std::string hostName;
    struct stat status = {};
    uint16_t found = FindName(host, part, &hostName, &status);
    if (found == DosErrorPathNotFound) return found;
    if (last && !namesFolder) {
      location->name = found == DosErrorNone ? hostName : CanonicalDosName(part);
      location->exists = found == DosErrorNone;
      location->isDirectory = location->exists && S_ISDIR(status.st_mode);
      location->status = status;
      break;
    }
    if (found != DosErrorNone || !S_ISDIR(status.st_mode)) return DosErrorPathNotFound;
    folder.push_back(hostName);
    host = HostJoin(host, hostName);
  }

  location->folder = folder;
  location->hostFolder = host;
  if (namesFolder) {
    // The folder itself: the drive's root or current directory may have gone meanwhile.
    if (HostStatus(host, &location->status) != 0 || !S_ISDIR(location->status.st_mode))
      return DosErrorPathNotFound;
    location->exists = true;
    location->isDirectory = true;
    location->hostPath = host;
  } else {
    location->hostPath = HostJoin(host, location->name);
  }
  return DosErrorNone;
}

std::vector<std::string> DirectoryOf(const DosLocation& location) {
  std::vector<std::string> folder = location.folder;
  if (!location.name.empty()) folder.push_back(location.name);
  return folder;
}

uint16_t SetDriveDirectory(char letter, const std::vector<std::string>& folder) {
  Drive* drive = DriveOf(letter);
  if (drive == nullptr || !drive->mapped) return DosErrorInvalidDrive;
  drive->current = folder;
  return DosErrorNone;
}

bool GetDriveDirectory(char letter, std::vector<std::string>* folder) {
  Drive* drive = DriveOf(letter);
  if (drive == nullptr || !drive->mapped) return false;
  *folder = drive->current;
  return true;
}

unsigned ResolveDosPath(const char* dosPath, char* hostPath, size_t capacity) {
  DosLocation location;
  uint16_t error = LocateDosPath(dosPath, &location);
  if (error == DosErrorNone && location.hostPath.size() >= capacity) error = DosErrorPathNotFound;
  if (error != DosErrorNone) {
    if (capacity > 0) hostPath[0] = '\0';
    return error;
  }
  memcpy(hostPath, location.hostPath.c_str(), location.hostPath.size() + 1);
  return DosErrorNone;
}
