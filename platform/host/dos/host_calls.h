#pragma once
// The only way the DOS personality reaches the host's files and folders. Each call counts
// one operation and asks the fault hook first; results are POSIX ones (-1 with errno set).
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

int HostOpen(const std::string& path, int flags, mode_t mode = 0);
ssize_t HostRead(int fd, void* buffer, size_t count);
ssize_t HostWrite(int fd, const void* buffer, size_t count);
off_t HostSeek(int fd, off_t offset, int whence);
int HostTruncate(int fd, off_t length);
int HostSync(int fd);
int HostClose(int fd);
int HostStatus(const std::string& path, struct stat* status);
int HostFileStatus(int fd, struct stat* status);
// The names in folder, "." and ".." left out, sorted so that every lookup is repeatable.
int HostListDirectory(const std::string& folder, std::vector<std::string>* names);
// With noReplace, an existing newPath makes it fail with EEXIST.
int HostRename(const std::string& oldPath, const std::string& newPath, bool noReplace);
int HostRemove(const std::string& path);
int HostChangeMode(int fd, mode_t mode);
