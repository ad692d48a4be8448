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

BootEntryKind NextBootEntry(BootEntryFinder& finder, const char* line) {
  if (finder.remaining == 0) {
    return NotABootEntry;
  }
  const uint16_t i = SkipBlanks(line);
  switch (finder.state) {
    case FindSection:
      if (StartsWithKey(line, i, "[BOOT]")) {
        finder.state = InBoot;
      } else if (StartsWithKey(line, i, "[BOOT.DESCRIPTION]")) {
        finder.state = InBootDescription;
      }
      break;
    default:
      if (StartsWithKey(line, i, "MOUSE.DRV")) {
        const BootEntryKind kind =
            finder.state == InBoot ? BootMouseEntry : DescriptionMouseEntry;
        --finder.remaining;
        finder.state = FindSection;
        return kind;
      }
      break;
  }
  return NotABootEntry;
}

bool UpdateBootEntries(const char* windowsDir) {
  FileHandle input;
  FileHandle work;
  if (!OpenEditPass(input, work, windowsDir, SystemIniFiles)) {
    return false;
  }

  BootEntryFinder finder;
  char line[BootLineSize];
  do {
    bool fitted = ReadLine(input, line, BootLineSize);
    const char* replacement = nullptr;
    switch (NextBootEntry(finder, line)) {
      case BootMouseEntry:
        replacement = BootEntry;
        break;
      case DescriptionMouseEntry:
        replacement = BootDescriptionEntry;
        break;
      case NotABootEntry:
        break;
    }
    if (replacement != nullptr) {
      DropLine(input, fitted);
      WriteAddedLine(work, replacement);
    } else {
      KeepLine(input, work, line, fitted);
    }
  } while (!input.endOfFile);
  const bool complete = CloseEditPass(input, work);
  if (finder.remaining != 0 || !complete) {
    DiscardWorkFile(windowsDir, SystemIniFiles);
    return false;
  }
  return true;
}
