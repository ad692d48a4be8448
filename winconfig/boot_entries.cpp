#include "winconfig/boot_entries.h"

#include <stdint.h>

#include "winconfig/driver_copy.h"
#include "winconfig/file_layer.h"
#include "winconfig/line_layer.h"
#include "winconfig/text.h"

constexpr uint16_t BootLineSize = 84;

constexpr char BootEntry[] = "mouse.drv=tmouse.drv\x1e";
constexpr char BootDescriptionEntry[] = "mouse.drv=Tarvicor +\x1e";
static_assert(sizeof(BootEntry) == 20 + 2 && sizeof(BootDescriptionEntry) == 20 + 2,
              "the replacement lines are 20 characters");

enum BootState : uint8_t { FindSection, InBoot, InBootDescription };

bool UpdateBootEntries(const char* windowsDir) {
  FileHandle input;
  FileHandle work;
  if (!OpenEditPass(input, work, windowsDir, SystemIniFiles)) {
    return false;
  }

  uint16_t remaining = 2;
  BootState state = FindSection;
  char line[BootLineSize];
  do {
    bool fitted = ReadLine(input, line, BootLineSize);
    const char* replacement = nullptr;
    if (remaining != 0) {
      uint16_t i = SkipBlanks(line);
      switch (state) {
        case FindSection:
          if (StartsWithKey(line, i, "[BOOT]")) {
            state = InBoot;
          } else if (StartsWithKey(line, i, "[BOOT.DESCRIPTION]")) {
            state = InBootDescription;
          }
          break;
        case InBoot:
        case InBootDescription:
          if (StartsWithKey(line, i, "MOUSE.DRV")) {
            replacement = state == InBoot ? BootEntry : BootDescriptionEntry;
            --remaining;
            state = FindSection;
          }
          break;
      }
    }
    if (replacement != nullptr) {
      DropLine(input, fitted);
      WriteLine(work, replacement);
    } else {
      KeepLine(input, work, line, fitted);
    }
  } while (!input.endOfFile);
  const bool complete = CloseEditPass(input, work);
  if (remaining != 0 || !complete) {
    DiscardWorkFile(windowsDir, SystemIniFiles);
    return false;
  }
  return true;
}
