#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "platform/dos_errors.h"
#include "platform/dos_services.h"
#include "platform/host/dos/dos_path.h"
#include "platform/host/dos/file_services.h"
#include "platform/host/dos/host_calls.h"

namespace {
struct DosFile {
  bool used = false;
  bool device = false;  // NUL and the other devices: reads end at once, writes vanish
  DosAccess access = DosAccess::ReadWrite;
  int fd = -1;
  std::string hostPath;
  // A running program cannot be opened for writing on the host: the handle then works on
  // this copy, which replaces the program file when the handle is closed.
  std::string workPath;
};
}  // namespace

// As DOS: 20 handles, the first five taken by the standard devices.
constexpr uint16_t HandleCount = 20;
constexpr uint16_t FirstFileHandle = 5;
static DosFile files[HandleCount];
static uint32_t workCopies = 0;

constexpr uint16_t DirectoryAttribute = 0x10;
constexpr uint16_t ReadOnlyAttribute = 0x01;

static uint16_t DosErrorOf(int error) {
  switch (error) {
    case ENOENT:
      return DosErrorFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return DosErrorTooManyOpenFiles;
    case ENOMEM:
      return DosErrorNotEnoughMemory;
    case EXDEV:
      return DosErrorNotSameDevice;
    default:
      return DosErrorAccessDenied;
  }
}

static DosFile* FileOf(uint16_t handle) {
  if (handle < FirstFileHandle || handle >= HandleCount || !files[handle].used) return nullptr;
  return &files[handle];
}

static uint16_t FreeHandle() {
  for (uint16_t handle = FirstFileHandle; handle < HandleCount; ++handle)
    if (!files[handle].used) return handle;
  return 0;
}

static bool Writable(const struct stat& status) { return (status.st_mode & S_IWUSR) != 0; }

static int OpenFlags(DosAccess access) {
  switch (access) {
    case DosAccess::Read:
      return O_RDONLY;
    case DosAccess::Write:
      return O_WRONLY;
    default:
      return O_RDWR;
  }
}

// Copies from to the fresh descriptor to; FALSE with errno set on a failure.
static bool CopyContent(const std::string& from, int to) {
  int source = HostOpen(from, O_RDONLY);
  if (source < 0) return false;
  char buffer[16384];
  bool done = true;
  for (;;) {
    ssize_t got = HostRead(source, buffer, sizeof buffer);
    if (got <= 0) {
      done = got == 0;
      break;
    }
    for (ssize_t put = 0; put < got;) {
      ssize_t wrote = HostWrite(to, buffer + put, static_cast<size_t>(got - put));
      if (wrote <= 0) {
        if (wrote == 0) errno = ENOSPC;
        done = false;
        break;
      }
      put += wrote;
    }
    if (!done) break;
  }
  int error = errno;
  HostClose(source);
  errno = error;
  return done;
}

// Makes the copy beside the file, under a name DOS cannot see, with the file's permissions
// and, with keepContent, its bytes. Answers the descriptor, or -1 with errno set.
static int OpenWorkCopy(const DosLocation& location, bool keepContent, std::string* workPath) {
  std::string folder = location.hostFolder;
  if (folder.back() != '/') folder += '/';
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    *workPath = folder + ".~" + location.name + "." + std::to_string(getpid()) + "." +
                std::to_string(++workCopies);
    fd = HostOpen(*workPath, O_RDWR | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno != EEXIST) return -1;
  }
  if (fd < 0) return -1;
  if ((keepContent && !CopyContent(location.hostPath, fd)) ||
      HostChangeMode(fd, location.status.st_mode & 07777) != 0 || HostSeek(fd, 0, SEEK_SET) != 0) {
    int error = errno;
    HostClose(fd);
    HostRemove(*workPath);
    errno = error;
    return -1;
  }
  return fd;
}

static void TakeHandle(uint16_t handle, const DosLocation& location, DosAccess access, int fd,
                       const std::string& workPath) {
  DosFile& file = files[handle];
  file = DosFile();
  file.used = true;
  file.device = location.isDevice;
  file.access = access;
  file.fd = fd;
  file.hostPath = location.hostPath;
  file.workPath = workPath;
}

// The handle is taken first, as DOS does: with none free the answer is 4 whatever the path.
uint16_t DosOpenWithAccess(const char* path, DosAccess access, uint16_t* handle) {
  uint16_t free = FreeHandle();
  if (free == 0) return DosErrorTooManyOpenFiles;
  DosLocation location;
  uint16_t error = LocateDosPath(path, &location);
  if (error != DosErrorNone) return error;
  if (location.isDevice) {
    TakeHandle(free, location, access, -1, std::string());
    *handle = free;
    return DosErrorNone;
  }
  if (!location.exists) return DosErrorFileNotFound;
  if (!S_ISREG(location.status.st_mode)) return DosErrorAccessDenied;
  bool writes = access != DosAccess::Read;
  if (writes && !Writable(location.status)) return DosErrorAccessDenied;
  std::string workPath;
  int fd = HostOpen(location.hostPath, OpenFlags(access));
  if (fd < 0 && errno == ETXTBSY && writes) fd = OpenWorkCopy(location, true, &workPath);
  if (fd < 0) return DosErrorOf(errno);
  TakeHandle(free, location, access, fd, workPath);
  *handle = free;
  return DosErrorNone;
}

uint16_t DosOpenFile(const char* path, uint16_t* handle) {
  return DosOpenWithAccess(path, DosAccess::ReadWrite, handle);
}

// A minimal 3D00h so that the core links on this branch; the personality's own version,
// from its owner's branch, takes its place when the branches meet.
uint16_t DosOpenFileReadOnly(const char* path, uint16_t* handle) {
  return DosOpenWithAccess(path, DosAccess::Read, handle);
}

uint16_t DosCreateFile(const char* path, uint16_t* handle) {
  uint16_t free = FreeHandle();
  if (free == 0) return DosErrorTooManyOpenFiles;
  DosLocation location;
  uint16_t error = LocateDosPath(path, &location);
  if (error != DosErrorNone) return error;
  std::string workPath;
  int fd = -1;
  if (location.isDevice) {
  } else if (location.exists) {
    if (!S_ISREG(location.status.st_mode) || !Writable(location.status))
      return DosErrorAccessDenied;
    fd = HostOpen(location.hostPath, O_RDWR | O_TRUNC);
    if (fd < 0 && errno == ETXTBSY) fd = OpenWorkCopy(location, false, &workPath);
    if (fd < 0) return DosErrorOf(errno);
  } else {
    fd = HostOpen(location.hostPath, O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return DosErrorOf(errno);
  }
  TakeHandle(free, location, DosAccess::ReadWrite, fd, workPath);
  *handle = free;
  return DosErrorNone;
}

uint16_t DosReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t* transferred) {
  *transferred = 0;
  DosFile* file = FileOf(handle);
  if (file == nullptr) return DosErrorInvalidHandle;
  if (file->access == DosAccess::Write) return DosErrorAccessDenied;
  if (file->device) return DosErrorNone;
  uint16_t done = 0;
  while (done < count) {
    ssize_t got = HostRead(file->fd, static_cast<char*>(buffer) + done, count - done);
    if (got < 0 && done == 0) return DosErrorOf(errno);
    if (got <= 0) break;
    done = static_cast<uint16_t>(done + got);
  }
  *transferred = done;
  return DosErrorNone;
}

uint16_t DosWriteFile(uint16_t handle, const void* buffer, uint16_t count, uint16_t* transferred) {
  *transferred = 0;
  DosFile* file = FileOf(handle);
  if (file == nullptr) return DosErrorInvalidHandle;
  if (file->access == DosAccess::Read) return DosErrorAccessDenied;
  if (file->device) {
    *transferred = count;
    return DosErrorNone;
  }
  if (count == 0) {
    // DOS cuts or extends the file to the current position on a write of no bytes.
    off_t position = HostSeek(file->fd, 0, SEEK_CUR);
    if (position < 0 || HostTruncate(file->fd, position) != 0) return DosErrorOf(errno);
    return DosErrorNone;
  }
  uint16_t done = 0;
  while (done < count) {
    ssize_t put = HostWrite(file->fd, static_cast<const char*>(buffer) + done, count - done);
    if (put < 0) {
      bool full = errno == ENOSPC || errno == EFBIG || errno == EDQUOT;
      // A full disk is a short count, as DOS reports it.
      if (done == 0 && !full) return DosErrorOf(errno);
      break;
    }
    if (put == 0) break;
    done = static_cast<uint16_t>(done + put);
  }
  *transferred = done;
  return DosErrorNone;
}

uint16_t DosMoveFilePointer(uint16_t handle, uint8_t origin, int32_t offset, uint32_t* position) {
  DosFile* file = FileOf(handle);
  if (file == nullptr) return DosErrorInvalidHandle;
  if (origin > 2) return DosErrorInvalidFunction;
  if (file->device) {
    *position = 0;
    return DosErrorNone;
  }
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t moved = HostSeek(file->fd, offset, whence[origin]);
  // Before the start of the file: refused, the position stays where it was.
  if (moved < 0) return errno == EINVAL ? DosErrorInvalidFunction : DosErrorOf(errno);
  if (moved > static_cast<off_t>(UINT32_MAX)) return DosErrorInvalidFunction;
  *position = static_cast<uint32_t>(moved);
  return DosErrorNone;
}

uint16_t DosCloseFile(uint16_t handle) {
  DosFile* file = FileOf(handle);
  if (file == nullptr) return DosErrorInvalidHandle;
  bool failed = false;
  if (!file->device) {
    bool working = !file->workPath.empty();
    if (working && HostSync(file->fd) != 0) failed = true;
    if (HostClose(file->fd) != 0) failed = true;
    // The copy takes the file's place in one step, or not at all.
    if (working && !failed && HostRename(file->workPath, file->hostPath, false) != 0) failed = true;
    if (working && failed) HostRemove(file->workPath);
  }
  *file = DosFile();
  return failed ? DosErrorAccessDenied : DosErrorNone;
}

uint16_t DosDiscardFile(uint16_t handle) {
  DosFile* file = FileOf(handle);
  if (file == nullptr) return DosErrorInvalidHandle;
  uint16_t error = DosErrorNone;
  if (!file->device) {
    HostClose(file->fd);
    const std::string& doomed = file->workPath.empty() ? file->hostPath : file->workPath;
    if (HostRemove(doomed) != 0) error = DosErrorOf(errno);
  }
  *file = DosFile();
  return error;
}

void CloseAllDosHandles() {
  for (uint16_t handle = FirstFileHandle; handle < HandleCount; ++handle)
    if (files[handle].used) DosCloseFile(handle);
}

uint16_t DeleteHostFile(const std::string& hostPath, const struct stat& status) {
  if (!S_ISREG(status.st_mode) || !Writable(status)) return DosErrorAccessDenied;
  if (HostRemove(hostPath) != 0) return DosErrorOf(errno);
  return DosErrorNone;
}

uint16_t DosDeleteFile(const char* path) {
  DosLocation location;
  uint16_t error = LocateDosPath(path, &location);
  if (error != DosErrorNone) return error;
  if (location.isDevice || location.name.empty()) return DosErrorAccessDenied;
  if (!location.exists) return DosErrorFileNotFound;
  return DeleteHostFile(location.hostPath, location.status);
}

uint8_t DosGetCurrentDrive() { return static_cast<uint8_t>(CurrentDriveLetter() - 'A'); }

uint16_t DosGetCurrentDirectory(uint8_t drive, char directory[64]) {
  directory[0] = '\0';
  if (drive > 26) return DosErrorInvalidDrive;
  char letter = drive == 0 ? CurrentDriveLetter() : static_cast<char>('A' + drive - 1);
  std::vector<std::string> folder;
  if (!GetDriveDirectory(letter, &folder)) return DosErrorInvalidDrive;
  std::string text = JoinDosFolder(folder);
  if (text.size() > DosDirectoryMax) return DosErrorPathNotFound;
  memcpy(directory, text.c_str(), text.size() + 1);
  return DosErrorNone;
}

uint16_t DosChangeDirectory(const char* path) {
  DosLocation location;
  uint16_t error = LocateDosPath(path, &location);
  if (error != DosErrorNone) return error;
  if (!location.exists || !location.isDirectory) return DosErrorPathNotFound;
  std::vector<std::string> folder = DirectoryOf(location);
  // 47h must be able to give it back in its 64 bytes.
  if (JoinDosFolder(folder).size() > DosDirectoryMax) return DosErrorPathNotFound;
  return SetDriveDirectory(location.drive, folder);
}

uint16_t DosGetFileAttributes(const char* path, uint16_t* attributes) {
  *attributes = 0;
  DosLocation location;
  uint16_t error = LocateDosPath(path, &location);
  if (error != DosErrorNone) return error;
  if (location.isDevice) return DosErrorNone;
  if (!location.exists) return DosErrorFileNotFound;
  if (location.isDirectory)
    *attributes = DirectoryAttribute;
  else if (!Writable(location.status))
    *attributes = ReadOnlyAttribute;
  return DosErrorNone;
}

uint16_t DosRenameFile(const char* oldName, const char* newName) {
  DosLocation from, to;
  uint16_t error = LocateDosPath(oldName, &from);
  if (error != DosErrorNone) return error;
  if (from.isDevice || from.name.empty()) return DosErrorAccessDenied;
  if (!from.exists) return DosErrorFileNotFound;
  error = LocateDosPath(newName, &to);
  if (error != DosErrorNone) return error;
  if (to.drive != from.drive) return DosErrorNotSameDevice;
  if (to.isDevice || to.name.empty() || to.exists) return DosErrorAccessDenied;
  // A folder may be renamed where it stands, never moved.
  if (from.isDirectory && to.hostFolder != from.hostFolder) return DosErrorAccessDenied;
  if (HostRename(from.hostPath, to.hostPath, true) != 0) return DosErrorOf(errno);
  return DosErrorNone;
}

// Minimal versions of 4300h/4301h carried over and of 0Dh, so that the core links on this
// branch; the personality's own versions, from its owner's branch, take their place when
// the branches meet. The read-only attribute is the owner's write bit, so the mode is what
// carries it.
uint16_t DosCarryFileAttributes(const char* from, const char* to) {
  DosLocation source, target;
  uint16_t error = LocateDosPath(from, &source);
  if (error != DosErrorNone) return error;
  if (!source.exists) return DosErrorFileNotFound;
  error = LocateDosPath(to, &target);
  if (error != DosErrorNone) return error;
  if (!target.exists) return DosErrorFileNotFound;
  if (source.isDevice || target.isDevice || !S_ISREG(target.status.st_mode)) return DosErrorNone;
  int fd = HostOpen(target.hostPath, O_RDONLY);
  if (fd < 0) return DosErrorOf(errno);
  int changed = HostChangeMode(fd, source.status.st_mode & 07777);
  int error2 = errno;
  HostClose(fd);
  return changed == 0 ? DosErrorNone : DosErrorOf(error2);
}

// A close already hands the file's bytes to the host, which keeps no buffer of DOS's.
void DosFlushBuffers() {}
