#include "winconfig/boot_entries.h"

#include <stdint.h>

#include "winconfig/driver_copy.h"
#include "winconfig/dos_files.h"
#include "winconfig/file_layer.h"
#include "winconfig/line_layer.h"
#include "winconfig/text.h"

constexpr char BootEntry[] = "mouse.drv=tmouse.drv\x1e";
constexpr char BootDescriptionEntry[] = "mouse.drv=Tarvicor +\x1e";
static_assert(sizeof(BootEntry) == 20 + 2 && sizeof(BootDescriptionEntry) == 20 + 2,
              "the replacement lines are 20 characters");
constexpr const char* MouseKey = BootEntryKey;
constexpr uint16_t MouseKeyLength = sizeof(BootEntryKey) - 1;
// A driver's path: the Windows directory, "\SYSTEM\" and the name.
constexpr uint16_t DriverPathSize = WindowsDirLimit + 8 + DriverNameSize;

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
      if (StartsWithKey(line, i, MouseKey)) {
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

const char* WrittenBootLine(BootEntryKind kind) {
  return kind == DescriptionMouseEntry ? BootDescriptionEntry : BootEntry;
}

bool IsWrittenBootLine(const char* line, bool fitted, BootEntryKind kind) {
  const char* written = WrittenBootLine(kind);
  uint16_t i = 0;
  for (; written[i] != EOL; ++i) {
    if (line[i] != written[i]) {
      return false;
    }
  }
  return fitted && line[i] == EOL;
}

enum StartState : uint8_t { BeforeBoot, InFirstBoot, AfterFirstBoot };

// The value after the key's equals sign into name, blanks around it dropped; empty when it
// holds a blank or NUL, or does not end within the line's head.
static void TakeValue(StartDriverFinder& finder, const char* line, uint16_t i, bool whole) {
  finder.name[0] = 0;
  while (line[i] == ' ') {
    ++i;
  }
  uint16_t end = i;
  while (line[end] != EOL) {
    ++end;
  }
  if (!whole) {
    return;
  }
  while (end > i && line[end - 1] == ' ') {
    --end;
  }
  if (end - i >= DriverNameSize) {
    return;
  }
  for (uint16_t at = i; at < end; ++at) {
    if (line[at] == ' ' || line[at] == 0) {
      return;
    }
  }
  for (uint16_t at = i; at < end; ++at) {
    finder.name[at - i] = line[at];
  }
  finder.name[end - i] = 0;
}

void NextStartLine(StartDriverFinder& finder, const char* line, bool whole) {
  const uint16_t i = SkipBlanks(line);
  switch (finder.state) {
    case BeforeBoot:
      if (StartsWithKey(line, i, "[BOOT]")) {
        finder.state = InFirstBoot;
      }
      return;
    case InFirstBoot: {
      if (line[i] == '[') {
        finder.state = AfterFirstBoot;
        return;
      }
      if (!StartsWithKey(line, i, MouseKey)) {
        return;
      }
      uint16_t at = static_cast<uint16_t>(i + MouseKeyLength);
      while (line[at] == ' ') {
        ++at;
      }
      if (line[at] != '=') {
        return;  // another key that begins so
      }
      finder.found = true;
      finder.state = AfterFirstBoot;
      TakeValue(finder, line, static_cast<uint16_t>(at + 1), whole);
      return;
    }
    default:
      return;
  }
}

static bool Join3(char* path, const char* a, uint16_t aLimit, const char* b, const char* c) {
  path[0] = 0;
  return TextAppend(path, DriverPathSize, a, aLimit) &&
         TextAppend(path, DriverPathSize, b, TextNoLimit) &&
         TextAppend(path, DriverPathSize, c, TextNoLimit);
}

static bool ThereAt(const char* a, uint16_t aLimit, const char* b, const char* c) {
  char path[DriverPathSize];
  return Join3(path, a, aLimit, b, c) && FileExists(path);
}

bool DriverFileThere(const char* windowsDir, const char* value) {
  if (value[0] == 0) {
    return false;
  }
  bool hasPath = false;
  for (uint16_t i = 0; value[i] != 0; ++i) {
    hasPath = hasPath || value[i] == '\\' || value[i] == ':';
  }
  if (!hasPath) {
    return ThereAt(windowsDir, WindowsDirLimit, "\\SYSTEM\\", value) ||
           ThereAt(windowsDir, WindowsDirLimit, "\\", value);
  }
  if (value[1] == ':') {
    return ThereAt(value, TextNoLimit, "", "");
  }
  if (value[0] == '\\') {
    const uint16_t drive = windowsDir[0] != 0 && windowsDir[1] == ':' ? 2 : 0;
    return ThereAt(windowsDir, drive, value, "");
  }
  return ThereAt(windowsDir, WindowsDirLimit, "\\", value);
}

// Where the file name of a path begins: after its last backslash or colon.
static uint16_t FileNameStart(const char* path) {
  uint16_t start = 0;
  for (uint16_t i = 0; path[i] != 0; ++i) {
    if (path[i] == '\\' || path[i] == ':') {
      start = static_cast<uint16_t>(i + 1);
    }
  }
  return start;
}

bool ValueNamesFile(const char* value, const char* name) {
  const char* a = value + FileNameStart(value);
  const char* b = name + FileNameStart(name);
  uint16_t i = 0;
  for (; b[i] != 0; ++i) {
    if (UpperCaseChar(a[i]) != UpperCaseChar(b[i])) {
      return false;
    }
  }
  return a[i] == 0;
}

bool FindStartDriver(const char* windowsDir, StartDriverFinder& finder) {
  FileHandle file;
  if (!OpenWindowsFileForReading(file, windowsDir, SystemIniFiles.current)) {
    return false;
  }
  char line[SystemIniFiles.lineSize];
  do {
    const bool fitted = ReadLine(file, line, SystemIniFiles.lineSize);
    NextStartLine(finder, line, fitted || SkipLineRestIfBlank(file));
  } while (!file.endOfFile && !finder.found);
  CloseFile(file);
  return !file.readFailed;
}

bool WindowsStarts(const char* windowsDir) {
  StartDriverFinder finder;
  return FindStartDriver(windowsDir, finder) && finder.found &&
         DriverFileThere(windowsDir, finder.name);
}

bool UpdateBootEntries(const char* windowsDir) {
  FileHandle input;
  FileHandle work;
  if (!OpenEditPass(input, work, windowsDir, SystemIniFiles)) {
    return false;
  }

  BootEntryFinder finder;
  char line[SystemIniFiles.lineSize];
  do {
    bool fitted = ReadLine(input, line, SystemIniFiles.lineSize);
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
