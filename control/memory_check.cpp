#include "control/memory_check.h"

#include "control/unattended.h"
#include "platform/runtime.h"
#include "winconfig/commands.h"

uint32_t MissingMemory() { return MemoryMissing(InterpreterMemoryNeed()); }

void WriteMissingMemory(uint32_t bytes) {
  uint32_t kilobytes = (bytes + 1023) / 1024;
  char digits[11];
  uint16_t at = sizeof(digits) - 1;
  digits[at] = 0;
  do {
    digits[--at] = char('0' + kilobytes % 10);
    kilobytes /= 10;
  } while (kilobytes != 0);
  WriteSentence("TARVSET cannot run here: it needs %s KB more free memory. Nothing has been "
                "changed.",
                digits + at);
}
