#include "winconfig/dos_files.h"

#include "platform/dos_services.h"

constexpr uint16_t ReadOnlyAttribute = 0x01;

uint16_t CheckReadOnly(const char* fileName) {
  uint16_t attributes = 0;
  if (DosGetFileAttributes(fileName, &attributes) != 0) {
    return 2;
  }
  return (attributes & ReadOnlyAttribute) != 0 ? 1 : 0;
}

uint16_t RenameFile(const char* newName, const char* oldName) {
  return DosRenameFile(oldName, newName) == 0 ? 0 : 1;
}
