#include "platform/dos/testing/support/environment.h"

#include "platform/dos_services.h"

bool EnvironmentValue(const char* name, char* value, uint16_t capacity) {
  uint16_t offset = 0;
  while (DosEnvironmentByte(offset) != 0) {
    uint16_t i = 0;
    while (name[i] != '\0' && DosEnvironmentByte(uint16_t(offset + i)) == uint8_t(name[i])) ++i;
    if (name[i] == '\0' && DosEnvironmentByte(uint16_t(offset + i)) == '=') {
      offset = uint16_t(offset + i + 1);
      uint16_t n = 0;
      while (n + 1 < capacity && DosEnvironmentByte(offset) != 0) value[n++] = char(DosEnvironmentByte(offset++));
      value[n] = '\0';
      return true;
    }
    while (DosEnvironmentByte(offset) != 0) ++offset;
    ++offset;
  }
  return false;
}
