#include "winconfig/boot_entries.h"

#include <stdint.h>

#include "winconfig/driver_copy.h"
#include "winconfig/file_layer.h"
#include "winconfig/line_layer.h"
#include "winconfig/text.h"

constexpr uint16_t BootLineSize = 84;
constexpr uint16_t BootPathSize = WindowsDirLimit + 11 + 1;

constexpr char BootEntry[] = "mouse.drv=tmouse.drv\x1e";
constexpr char BootDescriptionEntry[] = "mouse.drv=Tarvicor +\x1e";
static_assert(sizeof(BootEntry) == 20 + 2 && sizeof(BootDescriptionEntry) == 20 + 2,
              "the replacement lines are 20 characters");

enum BootState : uint8_t { FindSection, InBoot, InBootDescription };

bool UpdateBootEntries(const char* windowsDir) {
  char inputPath[BootPathSize];
  char workPath[BootPathSize];
  if (!JoinPath(inputPath, BootPathSize, windowsDir, WindowsDirLimit, "\\SYSTEM.INI") ||
      !JoinPath(workPath, BootPathSize, windowsDir, WindowsDirLimit, "\\SYSTEM.TVB")) {
    return false;
  }
  FileHandle input;
  FileHandle work;
  if (OpenFile(input, inputPath, false) != FileDone) {
    return false;
  }
  if (OpenFile(work, workPath, true) != FileDone) {
    CloseFile(input);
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
  CloseFile(input);
  CloseFile(work);

  // A work file that did not reach the disk whole, or was made from a read that broke off,
  // must never take SYSTEM.INI's place.
  if (remaining != 0 || work.writeFailed || input.readFailed) {
    DiscardSystemWorkFile(windowsDir);
    return false;
  }
  return true;
}
