#include "platform/dos/replace_in_dos_order.h"

#include "platform/dos_errors.h"
#include "platform/dos_services.h"

constexpr uint16_t ReadOnlyAttribute = 0x01;
constexpr uint16_t DirectoryAttribute = 0x10;

static bool Exists(const char* name) {
  uint16_t attributes = 0;
  return DosGetFileAttributes(name, &attributes) != DosErrorFileNotFound;
}

// A rename reported as failed may still have happened (the host's personality reports a
// folder it could not bring to the disk): what stands decides each next step.
uint16_t ReplaceInDosOrder(const char* workName, const char* currentName, const char* asideName) {
  uint16_t attributes = 0;
  uint16_t error = DosGetFileAttributes(workName, &attributes);
  if (error != DosErrorNone) return error;
  if ((attributes & DirectoryAttribute) != 0) return DosErrorAccessDenied;
  error = DosGetFileAttributes(currentName, &attributes);
  if (error == DosErrorFileNotFound) return DosRenameFile(workName, currentName);
  if (error != DosErrorNone) return error;
  // 56h would rename a read-only file; the delete at the end could not remove it.
  if ((attributes & (ReadOnlyAttribute | DirectoryAttribute)) != 0) return DosErrorAccessDenied;
  error = DosRenameFile(currentName, asideName);
  if (error != DosErrorNone && Exists(currentName)) return error;
  // Nothing but the next rename between the two directory updates: no flush, no look.
  uint16_t placed = DosRenameFile(workName, currentName);
  if (placed != DosErrorNone) {
    if (!Exists(currentName)) {
      DosRenameFile(asideName, currentName);
    }
    return placed;
  }
  // The new entry reaches the disk before the old file's clusters are given free.
  DosFlushBuffers();
  // One that stays is the recovery's to remove; the replacement itself is done.
  DosDeleteFile(asideName);
  return error;
}
