/*
 * Turns DOS's attribute and rename calls into small result codes, and judges a file's presence by
 * a trial open, closed again at once.
 */
#include "winconfig/dos_files.h"

#include "platform/dos_services.h"
#include "winconfig/file_layer.h"

constexpr uint16_t ReadOnlyAttribute = 0x01;

uint16_t CheckReadOnly(const char* fileName) {
  uint16_t attributes = 0;
  if (DosGetFileAttributes(fileName, &attributes) != 0) {
    return 2;
  }
  // Only bit 0 counts: attributes 21h give 1, 20h give 0.
  return (attributes & ReadOnlyAttribute) != 0 ? 1 : 0;
}

uint16_t RenameFile(const char* newName, const char* oldName) {
  // DosRenameFile takes the old name first, the reverse of this function.
  return DosRenameFile(oldName, newName) == 0 ? 0 : 1;
}

static FileResult TryOpen(const char* path) {
  FileHandle file;
  FileResult result = OpenFileForReading(file, path);
  if (result == FileDone) {
    CloseFile(file);
  }
  return result;
}

bool FileExists(const char* path) { return TryOpen(path) != FileNotDone; }

bool FileOpens(const char* path) { return TryOpen(path) == FileDone; }
