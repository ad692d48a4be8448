/*
 * Keeps a static table of drives and resolves DOS paths against it. LocateDosPath checks the
 * path's syntax, walks the drive's current directory and then the given components, with FindName
 * turning a DOS name into a host name and Follow resolving links; ResolveDosPath reduces its
 * result to a host path and one error code. A drive must be mapped before its paths resolve or its
 * program file gets a DOS name, since mapping resets the whole entry. Folders are held as lists of
 * host names below the root, so going up is a pop that can be stopped at the root.
 */
#include "platform/host/dos/drives.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "platform/dos_errors.h"
#include "platform/host/dos/dos_names.h"
#include "platform/host/dos/dos_path.h"
#include "platform/host/dos/host_calls.h"
#include "platform/host/dos/run_locks.h"

namespace {
struct Drive {
  bool mapped = false;
  std::string root;
  std::string realRoot;  // root with its links resolved: absolute links into it stay inside
  // Host names below the root, one per DOS folder; empty means the root. LocateDosPath walks them
  // again at each use.
  std::vector<std::string> current;
  // While the host name is empty, FindName applies no special case in the root.
  std::string programDosName, programHostName;  // the program file's name in the root
};
}  // namespace

constexpr int DriveCount = 26;
// Links followed for one name before it counts as a loop, as the host counts them.
constexpr int LinkHopsMax = 40;
static Drive drives[DriveCount];
static char currentDrive = 'C';

// Answers nullptr only for a character that is no letter. The entry may still be unmapped, so
// callers test mapped as well.
static Drive* DriveOf(char letter) {
  letter = DosUpper(letter);
  if (letter < 'A' || letter > 'Z') return nullptr;
  return &drives[letter - 'A'];
}

void MapDrive(char letter, const char* hostFolder) {
  Drive* drive = DriveOf(letter);
  if (drive == nullptr) return;
  // Drives are mapped before a run touches any file: a new mapping is a new run.
  ReleaseFolderLocks();
  *drive = Drive();
  // The entry was cleared just before, so leaving here is what unmaps the drive.
  if (hostFolder == nullptr || hostFolder[0] == '\0') return;
  drive->mapped = true;
  // Trailing slashes are cut so that Within can compare whole components: "/srv/c/" becomes
  // "/srv/c", while a lone "/" stays.
  drive->root = hostFolder;
  while (drive->root.size() > 1 && drive->root.back() == '/') drive->root.pop_back();
  char real[PATH_MAX];
  // When realpath fails, realRoot stays empty. Within then finds nothing below it, and absolute
  // links are measured against root alone.
  if (realpath(drive->root.c_str(), real) != nullptr) drive->realRoot = real;
}

void UnmapAllDrives() {
  CloseAllDosHandles();
  ReleaseFolderLocks();
  for (Drive& drive : drives) drive = Drive();
  currentDrive = 'C';
}

void MapDrivesFromHostEnvironment() {
  char name[] = "DOS_DRIVE_X";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // sizeof counts the closing NUL, so with 12 bytes the index is 10, the place of the X.
    name[sizeof name - 2] = letter;
    const char* folder = getenv(name);
    // An empty value is skipped here, because MapDrive would take it as a request to unmap the
    // drive.
    if (folder != nullptr && folder[0] != '\0') MapDrive(letter, folder);
  }
}

// An unmapped drive may become current; paths without a letter then get the invalid drive error.
// Anything but a letter changes nothing.
void SetCurrentDrive(char letter) {
  if (DriveOf(letter) != nullptr) currentDrive = DosUpper(letter);
}

char CurrentDriveLetter() { return currentDrive; }

std::string JoinDosFolder(const std::vector<std::string>& folder) {
  std::string text;
  for (const std::string& name : folder) {
    if (!text.empty()) text += '\\';
    text += name;
  }
  return text;
}

std::string DosFolderText(const DosLocation& location) {
  return std::string(1, location.drive) + ":\\" + DosUpper(JoinDosFolder(location.folder));
}

static HostPlace PlaceOf(const Drive& drive, const std::vector<std::string>& parts) {
  HostPlace place;
  place.root = drive.root;
  place.parts = parts;
  return place;
}

// Empty pieces are dropped, so leading, doubled and trailing slashes do not count: "/a//b/" gives
// a and b.
static void SplitHostPath(const std::string& text, std::vector<std::string>* parts) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts->push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Where the part of an absolute path below folder begins, or npos when it is not below it.
static size_t Within(const std::string& path, const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return std::string::npos;
  if (folder == "/") return 0;
  if (path.compare(0, folder.size(), folder) != 0) return std::string::npos;
  // The match must end at a separator: "/srv/c" contains "/srv/c/x" but not "/srv/cd".
  if (path.size() > folder.size() && path[folder.size()] != '/') return std::string::npos;
  return folder.size();
}

namespace {
// Where following a name ended.
enum class Reach { Inside, Outside, Failed };

struct Followed {
  std::vector<std::string> parts;  // below the root, no link among them
  bool exists = false;
  struct stat status = {};
};
}  // namespace

// Follows name in the folder at base through every link, the way the host would, but never
// out of the drive: ".." above its root or an absolute target elsewhere is Outside, and so
// is a loop. A last name that is not there is no failure (exists tells); a missing or
// non-folder step before it is Failed with errno ENOENT or ENOTDIR.
static Reach Follow(const Drive& drive, const std::vector<std::string>& base,
                    const std::string& name, Followed* result) {
  *result = Followed();
  // current holds names already known not to be links, which the host calls need because they
  // refuse links on the way. pending holds the steps still to take, the next one in front.
  std::vector<std::string> current = base;
  std::vector<std::string> pending = {name};
  int hops = 0;
  // Tells whether result->status describes the folder or file that current now names; a "." or
  // ".." step makes it stale.
  bool described = false;
  while (!pending.empty()) {
    std::string part = pending.front();
    pending.erase(pending.begin());
    described = false;
    if (part == ".") continue;
    if (part == "..") {
      // Judged step by step: a target that climbs above the root is Outside even if its later
      // steps would lead back in.
      if (current.empty()) return Reach::Outside;
      current.pop_back();
      continue;
    }
    HostPlace place = PlaceOf(drive, current);
    place.parts.push_back(part);
    struct stat status;
    if (HostStatus(place, &status) != 0) {
      // Only the final step may be missing. A link to a file not yet created thus yields the place
      // where that file would be, with exists still false.
      if (errno == ENOENT && pending.empty()) {
        result->parts = place.parts;
        return Reach::Inside;
      }
      return Reach::Failed;
    }
    if (S_ISLNK(status.st_mode)) {
      std::string target;
      // Hops are counted over the whole call, so two links naming each other end at the 41st link
      // instead of running on.
      if (++hops > LinkHopsMax) return Reach::Outside;
      if (HostReadLink(place, &target) != 0) return Reach::Failed;
      std::vector<std::string> steps;
      if (!target.empty() && target[0] == '/') {
        // Into the drive by its folder's real path or by the path it was mapped with.
        size_t inside = Within(target, drive.realRoot);
        if (inside == std::string::npos) inside = Within(target, drive.root);
        if (inside == std::string::npos) return Reach::Outside;
        // An absolute target starts again from the drive's root. With root "/srv/c", the target
        // "/srv/c/A/f" leaves the steps A and f.
        current.clear();
        SplitHostPath(target.substr(inside), &steps);
      } else {
        SplitHostPath(target, &steps);
      }
      // The link's steps go before what was left. current was not extended by the link, so a
      // relative target counts from the link's own folder: in folder A, "../B/f" ends at B, f.
      pending.insert(pending.begin(), steps.begin(), steps.end());
      continue;
    }
    if (!pending.empty() && !S_ISDIR(status.st_mode)) {
      // HostStatus succeeded, so errno must be set by hand; LocateDosPath reads it to tell a dead
      // link from other host errors.
      errno = ENOTDIR;
      return Reach::Failed;
    }
    current.push_back(part);
    result->status = status;
    described = true;
  }
  // Ended on "." or "..": a folder already walked.
  if (!described && HostStatus(PlaceOf(drive, current), &result->status) != 0)
    return Reach::Failed;
  result->parts = current;
  result->exists = true;
  return Reach::Inside;
}

namespace {
// What the lookup rule found for one DOS name in a folder.
struct Match {
  int count = 0;
  // The last match found, so it identifies the file only when count is 1.
  std::string hostName;
};
}  // namespace

// Every host name in the folder equal to the DOS name but for a..z case, and in the
// program's folder the program file under its DOS name. 3 when the folder cannot be read.
static uint16_t FindName(const Drive& drive, const std::vector<std::string>& folder,
                         const std::string& component, Match* match) {
  *match = Match();
  std::string given = component;
  // "README." asks for the same entry as "README". The component must not be empty, since back()
  // is taken; LocateDosPath passes only names that IsValidDosName accepted.
  if (given.back() == '.') given.pop_back();
  std::vector<std::string> names;
  if (HostListDirectory(PlaceOf(drive, folder), &names) != 0) return DosErrorPathNotFound;
  for (const std::string& name : names) {
    bool matches = SameDosName(name, given);
    if (folder.empty() && !drive.programHostName.empty()) {
      // In the root the program file answers to its DOS name alone: the result of the ordinary
      // comparison is replaced, not added to. A file "My Game.exe" named GAME is found as GAME.
      if (name == drive.programHostName) matches = SameDosName(drive.programDosName, given);
    }
    if (!matches) continue;
    // The search goes on after a match, because a second one makes the name ambiguous.
    ++match->count;
    match->hostName = name;
  }
  return DosErrorNone;
}

std::string NameProgramFile(char letter, const std::string& hostName, const std::string& fallback) {
  Drive* drive = DriveOf(letter);
  if (drive == nullptr || !drive->mapped) return std::string();
  drive->programDosName.clear();
  drive->programHostName.clear();
  std::vector<std::string> names;
  // A root that cannot be listed counts as empty, so no name is taken.
  if (HostListDirectory(PlaceOf(*drive, {}), &names) != 0) names.clear();
  // The program file itself is left out, or its own name would look occupied.
  auto taken = [&](const std::string& dosName) {
    for (const std::string& name : names)
      if (name != hostName && SameDosName(name, dosName)) return true;
    return false;
  };
  bool ascii = true;
  for (char ch : hostName)
    if (static_cast<unsigned char>(ch) >= 0x80) ascii = false;
  std::string dosName;
  if (ascii && IsValidDosName(hostName) && !taken(hostName)) {
    dosName = CanonicalDosName(hostName);
  } else {
    dosName = CanonicalDosName(fallback);
    // Numbers go into the extension, so fallback should have none: if GAME and GAME.~1 are taken,
    // the answer is GAME.~2. The last number tried is 999.
    for (int n = 1; taken(dosName) && n < 1000; ++n)
      dosName = CanonicalDosName(fallback) + ".~" + std::to_string(n);
  }
  drive->programDosName = dosName;
  drive->programHostName = hostName;
  return dosName;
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

// The host folders behind the DOS folders, links followed: one entry per DOS folder, so
// that ".." goes back the way the path came.
static uint16_t WalkFolders(const Drive& drive, const std::vector<std::string>& folder,
                            std::vector<std::vector<std::string>>* walked) {
  // The root's empty entry comes first, so walked has one entry more than folder and back() is the
  // folder reached so far.
  walked->assign(1, std::vector<std::string>());
  for (const std::string& name : folder) {
    Followed followed;
    if (Follow(drive, walked->back(), name, &followed) != Reach::Inside || !followed.exists ||
        !S_ISDIR(followed.status.st_mode))
      return DosErrorPathNotFound;
    walked->push_back(followed.parts);
  }
  return DosErrorNone;
}

// Two lists move together: folder holds the names as the DOS path went, walked the real host
// folders behind them. From current directory A\B, the path ..\C\F.TXT takes folder from A, B to A
// and then to A, C, with F.TXT left as the name. On an error the location may be partly filled.
uint16_t LocateDosPath(const char* dosPath, DosLocation* location) {
  *location = DosLocation();
  if (dosPath == nullptr) return DosErrorPathNotFound;
  // Looks at no more than 128 characters, enough to tell that a path is too long: 127 pass, 128 do
  // not.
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

  // "C:X" starts in that drive's own current directory, "C:\X" in its root.
  std::vector<std::string> folder = drive.current;
  if (at < length && text[at] == '\\') {
    folder.clear();
    ++at;
  }
  std::vector<std::string> parts;
  if (at < length) SplitComponents(text.substr(at), &parts);
  // Nothing after the drive or the root backslash means the folder itself, as in "C:" or "C:\".
  bool namesFolder = parts.empty();
  if (!parts.empty() && parts.back().empty()) {
    parts.pop_back();
    namesFolder = true;
  }
  // Names are checked before the disk is touched, so a bad name fails even when a later ".." would
  // cancel it.
  for (const std::string& part : parts)
    if (part != "." && part != ".." && !IsValidDosName(part)) return DosErrorPathNotFound;

  std::vector<std::vector<std::string>> walked;
  if (WalkFolders(drive, folder, &walked) != DosErrorNone) return DosErrorPathNotFound;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    bool last = i + 1 == parts.size();
    if (part == ".") {
      if (last) namesFolder = true;
      continue;
    }
    if (part == "..") {
      // At the root ".." stays there, whereas in a link's target it counts as leaving the drive.
      // Both lists shrink together to keep walked one entry longer.
      if (!folder.empty()) {
        folder.pop_back();
        walked.pop_back();
      }
      if (last) namesFolder = true;
      continue;
    }
    const std::vector<std::string>& here = walked.back();
    // Tested before the folder is searched, so a host file with a device's name does not hide the
    // device. exists stays false.
    if (last && !namesFolder && IsDeviceName(part)) {
      location->name = CanonicalDosName(part);
      location->isDevice = true;
      location->entry = location->file = PlaceOf(drive, here).Child(location->name);
      break;
    }
    Match match;
    if (FindName(drive, here, part, &match) != DosErrorNone) return DosErrorPathNotFound;
    if (last && !namesFolder) {
      location->entry = PlaceOf(drive, here);
      location->ambiguous = match.count > 1;
      // A missing and an ambiguous name both end here without an error; ambiguous tells them
      // apart. The entry gets the canonical name, under which a new file would be created.
      if (match.count != 1) {
        location->name = CanonicalDosName(part);
        location->entry.parts.push_back(location->name);
        location->file = location->entry;
        break;
      }
      location->name = match.hostName;
      location->entry.parts.push_back(match.hostName);
      location->entryExists = true;
      Followed followed;
      Reach reach = Follow(drive, here, match.hostName, &followed);
      // errno still comes from Follow here. A missing or non-folder step is a dead link and
      // handled below as leaving; other host errors fail the whole lookup.
      if (reach == Reach::Failed && errno != ENOENT && errno != ENOTDIR) return DosErrorPathNotFound;
      location->file = location->entry;
      if (reach != Reach::Inside) {
        location->leaves = true;
        break;
      }
      // The folder's own path has no links in it, so the two lists differ only if the name itself
      // was a link.
      location->linked = followed.parts != location->entry.parts;
      location->file = PlaceOf(drive, followed.parts);
      location->exists = followed.exists;
      location->isDirectory = followed.exists && S_ISDIR(followed.status.st_mode);
      location->status = followed.status;
      break;
    }
    if (match.count != 1) return DosErrorPathNotFound;
    Followed followed;
    if (Follow(drive, here, match.hostName, &followed) != Reach::Inside || !followed.exists ||
        !S_ISDIR(followed.status.st_mode))
      return DosErrorPathNotFound;
    // The link's name goes into folder, its target into walked. If L in the root links to A\B,
    // then L\.. is the root again, not A.
    folder.push_back(match.hostName);
    walked.push_back(followed.parts);
  }

  location->folder = folder;
  if (namesFolder) {
    // The folder itself: the drive's root or current directory may have gone meanwhile.
    location->file = location->entry = PlaceOf(drive, walked.back());
    if (HostStatus(location->file, &location->status) != 0 || !S_ISDIR(location->status.st_mode))
      return DosErrorPathNotFound;
    location->exists = location->entryExists = true;
    location->isDirectory = true;
    location->hostFolder = location->hostPath = location->file.Path();
    return DosErrorNone;
  }
  // Taken from file, not entry, so for a link inside the drive this is the folder of the target.
  location->hostFolder = location->file.Parent().Path();
  location->hostPath = location->file.Path();
  return DosErrorNone;
}

std::vector<std::string> DirectoryOf(const DosLocation& location) {
  std::vector<std::string> folder = location.folder;
  if (!location.name.empty()) folder.push_back(location.name);
  return folder;
}

// Stores the folder without looking at the disk; if it is missing at the next relative path,
// LocateDosPath answers path not found.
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
  if (error == DosErrorNone && location.ambiguous) error = DosErrorAccessDenied;
  if (error == DosErrorNone && location.leaves) error = DosErrorFileNotFound;
  // The closing NUL needs a byte too: a path of 10 characters fits only from a capacity of 11.
  if (error == DosErrorNone && location.hostPath.size() >= capacity) error = DosErrorPathNotFound;
  if (error != DosErrorNone) {
    if (capacity > 0) hostPath[0] = '\0';
    return error;
  }
  memcpy(hostPath, location.hostPath.c_str(), location.hostPath.size() + 1);
  return DosErrorNone;
}
