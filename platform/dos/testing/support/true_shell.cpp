#include "platform/dos/testing/support/true_shell.h"

#include "platform/dos/dos_platform.h"
#include "platform/dos_services.h"

// The value of the variable name, cut to capacity with its NUL; FALSE when it is not set.
static bool EnvironmentValue(const char* name, char* value, uint16_t capacity) {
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

uint8_t RunTrueShell() {
  static char shell[128];
  static uint8_t tail[128], fcb[32];
  if (!EnvironmentValue("TRUESHELL", shell, sizeof shell)) return 1;
  for (uint16_t i = 0; i < 128; ++i) tail[i] = FarReadByte(PspSegment, uint16_t(0x80 + i));
  ExecParameterBlock exec = {0, tail, fcb, fcb};
  return DosLoadAndExecute(shell, &exec) == 0 ? 0 : 1;
}
