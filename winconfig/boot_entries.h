#pragma once
// The mouse.drv= entries of the [boot] and [boot.description] sections of SYSTEM.INI.
#include <stdint.h>

// Writes SYSTEM.TVB with both entries naming the driver. TRUE when both were replaced;
// FALSE: SYSTEM.INI unchanged and no work file left.
bool UpdateBootEntries(const char* windowsDir);

// Which entry a line of SYSTEM.INI is, as the boot pass finds them: after a [boot] or a
// [boot.description] header, the first mouse.drv= line that follows, and two of them in
// all. The saved values and the removal find the same lines through it.
enum BootEntryKind : uint8_t { NotABootEntry, BootMouseEntry, DescriptionMouseEntry };
struct BootEntryFinder {
  uint8_t state = 0;
  uint16_t remaining = 2;  // entries still to find
};
// Takes the lines in order, from the file's first.
BootEntryKind NextBootEntry(BootEntryFinder& finder, const char* line);
