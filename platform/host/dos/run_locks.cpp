#include "platform/host/dos/run_locks.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/dos_errors.h"

namespace {
struct HeldLock {
  std::string path;
  dev_t device;
  ino_t inode;
  int fd;
};
}  // namespace

static std::vector<HeldLock> folderLocks;
static std::vector<int> programLocks;
static HostPlace programPlace;
static bool programFolderKnown = false;
static dev_t programFolderDevice;
static ino_t programFolderInode;
static bool changed = false;

static void EndRefusedRun(const char* message) {
  fprintf(stderr, "%s\n", message);
  exit(1);
}

static RunRefusal refuseRun = EndRefusedRun;

void SetRunRefusal(RunRefusal refusal) { refuseRun = refusal != nullptr ? refusal : EndRefusedRun; }

// Where flock means nothing (some network and user-space file systems), there is no lock
// to keep; the run goes on as it always did.
static bool LockingUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == EBADF;
}

bool TakeProgramLock(const std::string& folder, const std::string& name, std::string* message) {
  HostPlace place;
  place.root = folder;
  place.parts = {name};
  // A copy renamed over the file meanwhile would leave the lock on a name no longer in use.
  for (int attempt = 0; attempt < 10; ++attempt) {
    int fd = HostOpen(place, O_RDONLY);
    if (fd < 0) {
      *message = "cannot open the program file " + place.Path();
      return false;
    }
    if (HostLock(fd) != 0) {
      int error = errno;
      close(fd);
      if (LockingUnsupported(error)) break;
      *message = error == EWOULDBLOCK
                     ? "another run of " + place.Path() + " is in progress; this one has changed nothing"
                     : "cannot lock the program file " + place.Path();
      return false;
    }
    struct stat held, named;
    if (fstat(fd, &held) == 0 && HostStatus(place, &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      programLocks.push_back(fd);
      break;
    }
    close(fd);
  }
  programPlace = place;
  struct stat status;
  if (stat(folder.c_str(), &status) == 0) {
    programFolderKnown = true;
    programFolderDevice = status.st_dev;
    programFolderInode = status.st_ino;
  }
  return true;
}

// A working copy's name: "." "~" name "." digits "." digits.
static bool IsWorkCopyOf(const std::string& entry, const std::string& name) {
  std::string prefix = ".~" + name + ".";
  if (entry.compare(0, prefix.size(), prefix) != 0) return false;
  size_t dots = 0, digits = 0;
  for (size_t i = prefix.size(); i < entry.size(); ++i) {
    if (entry[i] == '.') {
      if (digits == 0) return false;
      ++dots;
      digits = 0;
    } else if (entry[i] >= '0' && entry[i] <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  return dots == 1 && digits > 0;
}

void RemoveStaleWorkCopies(const std::string& folder, const std::string& name) {
  HostPlace place;
  place.root = folder;
  RemoveStaleWorkCopies(place, name);
}

void RemoveStaleWorkCopies(const HostPlace& place, const std::string& name) {
  std::vector<std::string> names;
  if (HostListDirectory(place, &names) != 0) return;
  for (const std::string& entry : names) {
    if (!IsWorkCopyOf(entry, name)) continue;
    HostPlace copy = place.Child(entry);
    int fd = HostOpen(copy, O_RDONLY | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat status;
    // Its run holds the copy locked while it lives.
    if (HostFileStatus(fd, &status) == 0 && S_ISREG(status.st_mode) && HostLock(fd) == 0 &&
        HostRemove(copy) == 0)
      HostSyncFolder(place);
    HostClose(fd);
  }
}

uint16_t LockFolder(const HostPlace& folder, const std::string& dosText) {
  std::string path = folder.Path();
  // Asked again for a folder already held: a look (no file operation of the run's) that the
  // path still names the folder locked, and not one put in its place meanwhile.
  for (size_t i = 0; i < folderLocks.size(); ++i) {
    if (folderLocks[i].path != path) continue;
    struct stat now;
    if (stat(path.c_str(), &now) == 0 && now.st_dev == folderLocks[i].device &&
        now.st_ino == folderLocks[i].inode)
      return DosErrorNone;
    if (folderLocks[i].fd >= 0) close(folderLocks[i].fd);
    folderLocks.erase(folderLocks.begin() + static_cast<long>(i));
    break;
  }
  int fd = HostOpen(folder, O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    // A folder that cannot be read cannot be locked; the service itself tells what fails.
    return errno == EACCES ? DosErrorNone : DosErrorPathNotFound;
  }
  struct stat status;
  if (HostFileStatus(fd, &status) != 0) {
    HostClose(fd);
    return DosErrorPathNotFound;
  }
  bool program = programFolderKnown && status.st_dev == programFolderDevice &&
                 status.st_ino == programFolderInode;
  bool known = program;
  for (const HeldLock& held : folderLocks)
    if (held.device == status.st_dev && held.inode == status.st_ino) known = true;
  if (!known && HostLock(fd) != 0) {
    int error = errno;
    HostClose(fd);
    if (LockingUnsupported(error)) {
      folderLocks.push_back({path, status.st_dev, status.st_ino, -1});
      return DosErrorNone;
    }
    if (error != EWOULDBLOCK) return DosErrorAccessDenied;
    std::string message = "another run is working in " + dosText + "; this run stops";
    message += changed ? " here" : " and has changed nothing";
    refuseRun(message.c_str());
    EndRefusedRun(message.c_str());  // a way out that came back
  }
  if (known) {
    HostClose(fd);
    fd = -1;
  }
  folderLocks.push_back({path, status.st_dev, status.st_ino, fd});
  return DosErrorNone;
}

void CarryProgramLock(int fd, const HostPlace& target) {
  if (programLocks.empty() || target.Path() != programPlace.Path()) return;
  int kept = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (kept >= 0) programLocks.push_back(kept);
}

void NoteChange() { changed = true; }

void ReleaseFolderLocks() {
  for (const HeldLock& held : folderLocks)
    if (held.fd >= 0) close(held.fd);
  folderLocks.clear();
  changed = false;
}
