#include "platform/host/dos/host_calls.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>

#include "platform/host/dos/fault_hook.h"

static HostFaultHook faultHook = nullptr;
static uint32_t operationCount = 0;

void SetHostFaultHook(HostFaultHook hook) { faultHook = hook; }

uint32_t HostOperationCount() { return operationCount; }

// False when the hook fails the operation; errno then holds its answer.
static bool MayRun(HostOperation operation, const char* hostPath) {
  ++operationCount;
  if (faultHook == nullptr) return true;
  int error = faultHook(operation, operationCount, hostPath);
  if (error == 0) return true;
  errno = error;
  return false;
}

int HostOpen(const std::string& path, int flags, mode_t mode) {
  if (!MayRun(HostOperation::Open, path.c_str())) return -1;
  return open(path.c_str(), flags | O_CLOEXEC, mode);
}

ssize_t HostRead(int fd, void* buffer, size_t count) {
  if (!MayRun(HostOperation::Read, nullptr)) return -1;
  ssize_t done;
  do done = read(fd, buffer, count);
  while (done < 0 && errno == EINTR);
  return done;
}

ssize_t HostWrite(int fd, const void* buffer, size_t count) {
  if (!MayRun(HostOperation::Write, nullptr)) return -1;
  ssize_t done;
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

int HostSync(int fd) {
  if (!MayRun(HostOperation::Sync, nullptr)) return -1;
  return fsync(fd);
}

int HostClose(int fd) {
  if (!MayRun(HostOperation::Close, nullptr)) {
    // The descriptor must not leak even when the close is reported as failed.
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return close(fd);
}

int HostStatus(const std::string& path, struct stat* status) {
  if (!MayRun(HostOperation::Status, path.c_str())) return -1;
  return stat(path.c_str(), status);
}

int HostFileStatus(int fd, struct stat* status) {
  if (!MayRun(HostOperation::Status, nullptr)) return -1;
  return fstat(fd, status);
}

int HostListDirectory(const std::string& folder, std::vector<std::string>* names) {
  names->clear();
  if (!MayRun(HostOperation::ListDirectory, folder.c_str())) return -1;
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return -1;
  errno = 0;
  while (struct dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  int error = errno;
  closedir(directory);
  if (error != 0) {
    names->clear();
    errno = error;
    return -1;
  }
  std::sort(names->begin(), names->end());
  return 0;
}

int HostRename(const std::string& oldPath, const std::string& newPath, bool noReplace) {
  if (!MayRun(HostOperation::Rename, oldPath.c_str())) return -1;
  if (!noReplace) return rename(oldPath.c_str(), newPath.c_str());
  int result = renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE);
  if (result == 0 || errno != EINVAL) return result;
  // A file system without RENAME_NOREPLACE: link and unlink keep the no-replace promise.
  if (link(oldPath.c_str(), newPath.c_str()) != 0) return -1;
  return unlink(oldPath.c_str());
}

int HostRemove(const std::string& path) {
  if (!MayRun(HostOperation::Remove, path.c_str())) return -1;
  return unlink(path.c_str());
}

int HostChangeMode(int fd, mode_t mode) {
  if (!MayRun(HostOperation::ChangeMode, nullptr)) return -1;
  return fchmod(fd, mode);
}
