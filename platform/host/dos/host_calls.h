#pragma once
// The only way the DOS personality reaches the host's files and folders. Each call counts
// one operation and asks the fault hook first; results are POSIX ones (-1 with errno set).
//
// Paths are places below a drive's folder. The walk to a place's folder never follows a
// link (each step is opened with O_NOFOLLOW), and neither does the call on its last name:
// the resolver has already followed the links it allows and hands over places without
// any, so that a link planted or changed meanwhile makes the call fail instead of
// leading it out of the drive.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

struct HostPlace {
  std::string root;                // the drive's folder, as it was mapped
  std::vector<std::string> parts;  // names below it, none of them "." or ".."

  std::string Path() const;  // for messages and the fault hook
  bool IsRoot() const { return parts.empty(); }
  HostPlace Parent() const;
  HostPlace Child(const std::string& name) const;
  const std::string& Name() const { return parts.back(); }
};

int HostOpen(const HostPlace& place, int flags, mode_t mode = 0);
ssize_t HostRead(int fd, void* buffer, size_t count);
ssize_t HostWrite(int fd, const void* buffer, size_t count);
off_t HostSeek(int fd, off_t offset, int whence);
int HostTruncate(int fd, off_t length);
int HostSync(int fd);
// The folder itself to the disk: what a create, rename or delete changed in it.
int HostSyncFolder(const HostPlace& folder);
int HostClose(int fd);
// The place itself: a link is described, not followed (a folder's root is followed).
int HostStatus(const HostPlace& place, struct stat* status);
int HostFileStatus(int fd, struct stat* status);
// What a link says; counted as a status operation.
int HostReadLink(const HostPlace& place, std::string* target);
// The names in folder, "." and ".." left out, sorted so that every lookup is repeatable.
int HostListDirectory(const HostPlace& folder, std::vector<std::string>* names);
// With noReplace, an existing newPlace makes it fail with EEXIST.
int HostRename(const HostPlace& oldPlace, const HostPlace& newPlace, bool noReplace);
int HostRemove(const HostPlace& place);
int HostChangeMode(int fd, mode_t mode);
int HostChangeOwner(int fd, uid_t owner, gid_t group);
// An exclusive advisory lock (flock) on an open file or folder, without waiting: EWOULDBLOCK
// when another open file description holds it.
int HostLock(int fd);
