/*
 * Wraps the host's file and directory calls; the wrappers first pass through MayRun, which counts
 * the operation and lets the hook fail it before the system is asked. Calls on a HostPlace open
 * its folder step by step from the root, refusing links, and then act on the last name relative to
 * that folder, so a path swapped for a link meanwhile is not followed. Failures are reported as -1
 * with errno set, which is why cleanup on the way out keeps errno.
 */
#include "platform/host/dos/host_calls.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

#include "platform/host/dos/fault_hook.h"

static HostFaultHook faultHook = nullptr;
static uint32_t operationCount = 0;

void SetHostFaultHook(HostFaultHook hook) { faultHook = hook; }

uint32_t HostOperationCount() { return operationCount; }

// Joins the names for display and for the hook; the operations below the root do not open this
// text. A root of "/" gets no second slash: "/" and A give "/A".
std::string HostPlace::Path() const {
  std::string path = root;
  for (const std::string& name : parts) {
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
  }
  return path;
}

// The root is its own parent, so going up cannot leave it.
HostPlace HostPlace::Parent() const {
  HostPlace parent = *this;
  if (!parent.parts.empty()) parent.parts.pop_back();
  return parent;
}

HostPlace HostPlace::Child(const std::string& name) const {
  HostPlace child = *this;
  child.parts.push_back(name);
  return child;
}

// False when the hook fails the operation; errno then holds its answer.
static bool MayRun(HostOperation operation, const char* hostPath) {
  ++operationCount;
  if (faultHook == nullptr) return true;
  int error = faultHook(operation, operationCount, hostPath);
  if (error == 0) return true;
  errno = error;
  return false;
}

// close may overwrite errno, and callers still have to report the error of the call before it.
static void CloseKeepingErrno(int fd) {
  int error = errno;
  close(fd);
  errno = error;
}

// The folder holding the place's last name (or the root itself for the root), opened step
// by step without following a link.
static int OpenFolderOf(const HostPlace& place) {
  // O_PATH needs no read permission on the folder, only the right to pass through. The root is
  // opened without O_NOFOLLOW, so it may itself be a link.
  int fd = open(place.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  // The last name is left to the caller: for A, B, F the root, A and B are opened.
  size_t depth = place.parts.empty() ? 0 : place.parts.size() - 1;
  for (size_t i = 0; fd >= 0 && i < depth; ++i) {
    int next = openat(fd, place.parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // The old step is closed whether or not the next one opened. After a failure fd is -1, which
    // ends the loop with openat's errno intact.
    CloseKeepingErrno(fd);
    fd = next;
  }
  return fd;
}

int HostOpen(const HostPlace& place, int flags, mode_t mode) {
  std::string path = place.Path();
  if (!MayRun(HostOperation::Open, path.c_str())) return -1;
  if (place.IsRoot()) return open(place.root.c_str(), flags | O_CLOEXEC, mode);
  int folder = OpenFolderOf(place);
  if (folder < 0) return -1;
  // A link at the last name makes this fail with ELOOP, so callers pass a place whose links are
  // already resolved.
  int fd = openat(folder, place.Name().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  CloseKeepingErrno(folder);
  return fd;
}

ssize_t HostRead(int fd, void* buffer, size_t count) {
  if (!MayRun(HostOperation::Read, nullptr)) return -1;
  ssize_t done;
  // A read interrupted by a signal is repeated without being counted again. The result may be
  // shorter than count, and 0 means end of file.
  do done = read(fd, buffer, count);
  while (done < 0 && errno == EINTR);
  return done;
}

ssize_t HostWrite(int fd, const void* buffer, size_t count) {
  if (!MayRun(HostOperation::Write, nullptr)) return -1;
  ssize_t done;
  // Only interruptions are retried; a short write is returned as it is, and the caller must write
  // the rest.
  do done = write(fd, buffer, count);
  while (done < 0 && errno == EINTR);
  return done;
}

off_t HostSeek(int fd, off_t offset, int whence) {
  if (!MayRun(HostOperation::Seek, nullptr)) return -1;
  return lseek(fd, offset, whence);
}

int HostTruncate(int fd, off_t length) {
  if (!MayRun(HostOperation::Truncate, nullptr)) return -1;
  return ftruncate(fd, length);
}

namespace {
bool syncToDisk = true;
}

void SetHostSyncToDisk(bool toDisk) { syncToDisk = toDisk; }

int HostSync(int fd) {
  if (!MayRun(HostOperation::Sync, nullptr)) return -1;
  return syncToDisk ? fsync(fd) : 0;
}

int HostSyncFolder(const HostPlace& folder) {
  std::string path = folder.Path();
  if (!MayRun(HostOperation::Sync, path.c_str())) return -1;
  if (!syncToDisk) return 0;
  int parent = OpenFolderOf(folder);
  if (parent < 0) return -1;
  // The descriptor from OpenFolderOf is O_PATH, which fsync does not accept, so the folder is
  // opened again for reading.
  int fd = folder.IsRoot() ? open(folder.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                           : openat(parent, folder.Name().c_str(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  CloseKeepingErrno(parent);
  if (fd < 0) return -1;
  int result = fsync(fd);
  // A file system that cannot sync a folder (EINVAL) keeps its entries by other means.
  if (result != 0 && errno == EINVAL) result = 0;
  CloseKeepingErrno(fd);
  return result;
}

int HostClose(int fd) {
  if (!MayRun(HostOperation::Close, nullptr)) {
    // The descriptor must not leak even when the close is reported as failed.
    CloseKeepingErrno(fd);
    return -1;
  }
  // Not repeated on EINTR: Linux has released the descriptor by then, and a second close could hit
  // one opened since.
  return close(fd);
}

int HostStatus(const HostPlace& place, struct stat* status) {
  std::string path = place.Path();
  if (!MayRun(HostOperation::Status, path.c_str())) return -1;
  if (place.IsRoot()) return stat(place.root.c_str(), status);
  int folder = OpenFolderOf(place);
  if (folder < 0) return -1;
  // A link is described itself, not its target; Follow depends on this to notice links. The root
  // is the exception and is followed.
  int result = fstatat(folder, place.Name().c_str(), status, AT_SYMLINK_NOFOLLOW);
  CloseKeepingErrno(folder);
  return result;
}

int HostFileStatus(int fd, struct stat* status) {
  if (!MayRun(HostOperation::Status, nullptr)) return -1;
  return fstat(fd, status);
}

int HostReadLink(const HostPlace& place, std::string* target) {
  target->clear();
  std::string path = place.Path();
  if (!MayRun(HostOperation::Status, path.c_str())) return -1;
  if (place.IsRoot()) {
    // The same errno readlink gives for something that is not a link.
    errno = EINVAL;
    return -1;
  }
  int folder = OpenFolderOf(place);
  if (folder < 0) return -1;
  char buffer[4096];
  ssize_t length = readlinkat(folder, place.Name().c_str(), buffer, sizeof buffer);
  CloseKeepingErrno(folder);
  if (length < 0) return -1;
  // readlinkat cuts a long target without saying so, so a completely filled buffer is refused.
  // Targets up to 4095 bytes pass.
  if (static_cast<size_t>(length) == sizeof buffer) {
    errno = ENAMETOOLONG;
    return -1;
  }
  target->assign(buffer, static_cast<size_t>(length));
  return 0;
}

int HostListDirectory(const HostPlace& folder, std::vector<std::string>* names) {
  names->clear();
  std::string path = folder.Path();
  if (!MayRun(HostOperation::ListDirectory, path.c_str())) return -1;
  int fd;
  if (folder.IsRoot()) {
    fd = open(folder.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } else {
    int parent = OpenFolderOf(folder);
    if (parent < 0) return -1;
    fd = openat(parent, folder.Name().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    CloseKeepingErrno(parent);
  }
  if (fd < 0) return -1;
  DIR* directory = fdopendir(fd);
  if (directory == nullptr) {
    // fdopendir takes over the descriptor only when it succeeds; after that closedir closes it,
    // and here it must be closed by hand.
    CloseKeepingErrno(fd);
    return -1;
  }
  // readdir answers null both at the end and on an error, and only errno tells which, so it has to
  // be zero beforehand.
  errno = 0;
  while (struct dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  int error = errno;
  closedir(directory);
  if (error != 0) {
    // A partial list is dropped, or a lookup could take an unread name for a missing one.
    names->clear();
    errno = error;
    return -1;
  }
  // readdir gives no fixed order; sorting makes the result the same for the same set of names.
  std::sort(names->begin(), names->end());
  return 0;
}

int HostRename(const HostPlace& oldPlace, const HostPlace& newPlace, bool noReplace) {
  std::string path = oldPlace.Path();
  if (!MayRun(HostOperation::Rename, path.c_str())) return -1;
  if (oldPlace.IsRoot() || newPlace.IsRoot()) {
    errno = EBUSY;
    return -1;
  }
  int from = OpenFolderOf(oldPlace);
  if (from < 0) return -1;
  int to = OpenFolderOf(newPlace);
  if (to < 0) {
    CloseKeepingErrno(from);
    return -1;
  }
  const char* oldName = oldPlace.Name().c_str();
  const char* newName = newPlace.Name().c_str();
  // With noReplace an existing new name fails with EEXIST; without it, an existing file there is
  // replaced in one step.
  int result = renameat2(from, oldName, to, newName, noReplace ? RENAME_NOREPLACE : 0);
  // A file system without RENAME_NOREPLACE: link and unlink keep the no-replace promise.
  if (result != 0 && noReplace && errno == EINVAL) {
    // linkat also fails with EEXIST when the new name is there. Between the two calls the file has
    // both names.
    result = linkat(from, oldName, to, newName, 0);
    if (result == 0) result = unlinkat(from, oldName, 0);
  }
  CloseKeepingErrno(from);
  CloseKeepingErrno(to);
  return result;
}

int HostRemove(const HostPlace& place) {
  std::string path = place.Path();
  if (!MayRun(HostOperation::Remove, path.c_str())) return -1;
  if (place.IsRoot()) {
    errno = EBUSY;
    return -1;
  }
  int folder = OpenFolderOf(place);
  if (folder < 0) return -1;
  // With flags 0 this removes files but not folders, and a link is removed itself while its target
  // stays.
  int result = unlinkat(folder, place.Name().c_str(), 0);
  CloseKeepingErrno(folder);
  return result;
}

int HostChangeMode(int fd, mode_t mode) {
  if (!MayRun(HostOperation::ChangeMode, nullptr)) return -1;
  return fchmod(fd, mode);
}

int HostChangeOwner(int fd, uid_t owner, gid_t group) {
  if (!MayRun(HostOperation::ChangeOwner, nullptr)) return -1;
  return fchown(fd, owner, group);
}

int HostLock(int fd) {
  if (!MayRun(HostOperation::Lock, nullptr)) return -1;
  int result;
  // Does not wait: when another open file holds the lock, the call fails with EWOULDBLOCK. The
  // lock belongs to the open file and ends when its last descriptor is closed.
  do result = flock(fd, LOCK_EX | LOCK_NB);
  while (result != 0 && errno == EINTR);
  return result;
}
