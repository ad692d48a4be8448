#include "winconfig/settings_section.h"

#include <stdint.h>

#include "platform/dos_services.h"
#include "platform/mouse_driver.h"
#include "winconfig/driver_copy.h"
#include "winconfig/file_layer.h"
#include "winconfig/line_layer.h"
#include "winconfig/text.h"

uint8_t DetectedMouseKind = 2;
uint8_t MouseParameterTable[16];

static uint16_t SectionEndHigh;
static uint16_t SectionEndLow;
static bool SectionCreated;

constexpr uint16_t CreateLineSize = 132;
constexpr uint16_t ReadLineSize = 166;
constexpr uint16_t SettingsPathSize = WindowsDirLimit + 11 + 1;

constexpr char SectionKey[] = "[TARVMOUSE]";
constexpr char SectionHeader[] = "[Tarvmouse]\x1e";
constexpr char EmptyLine[] = "\x1e";

// SectionHeader as WriteLine puts it on disk.
constexpr char HeaderOnDisk[] = "[Tarvmouse]\r\n";
constexpr uint16_t HeaderOnDiskLength = sizeof(HeaderOnDisk) - 1;
constexpr uint8_t EndOfText = 0x1A;
// What WriteSettings leaves behind the header, '#' standing for a digit: all it may write
// over besides the end mark alone.
constexpr char ValuesOnDisk[] = "TYPE=#\r\nPORT=#\r\nBUTTONS=#\r\nORIENTATION=#\r\n\x1a";

void StartMouseDetection() {
  for (uint16_t i = 0; i < sizeof(MouseParameterTable); ++i) {
    MouseParameterTable[i] = 0;
  }
  SectionEndHigh = 0;
  SectionEndLow = 0;
  SectionCreated = false;
  DetectedMouseKind = 2;
  if (!MouseDriverInstalled()) {
    return;
  }
  uint16_t version = 0;
  uint8_t type = 0;
  uint8_t irq = 0;
  MouseGetTypeAndIrq(&version, &type, &irq);
  MouseGetParameterTable(MouseParameterTable);
  switch (type) {
    case 1:
      DetectedMouseKind = 0;
      break;
    case 2: {
      bool answered = MouseParameterTable[6] != 0 || MouseParameterTable[7] != 0;
      DetectedMouseKind = answered ? 2 : 4;
      break;
    }
    case 3:
      DetectedMouseKind = 1;
      break;
    case 4:
      DetectedMouseKind = 3;
      break;
    default:
      DetectedMouseKind = 2;
      break;
  }
}

void SetDefaultSettings(MouseSettings& settings) {
  settings.orientation = North;
  settings.buttons = 3;
  switch (DetectedMouseKind) {
    case 0:
      settings.type = BusMouse;
      break;
    case 1:
      settings.type = InportMouse;
      break;
    case 3:
      settings.type = Ps2Mouse;
      break;
    default: {
      bool secondPort = MouseParameterTable[10] == 2 && MouseParameterTable[11] == 0;
      settings.type = secondPort ? SerialCom2 : SerialCom1;
      break;
    }
  }
}

bool CreateSettingsSection(const char* windowsDir) {
  FileHandle input;
  FileHandle work;
  if (!OpenEditPass(input, work, windowsDir, "\\SYSTEM.INI", "\\SYSTEM.TVB")) {
    return false;
  }

  bool inSection = false;
  bool lastWasEmpty = false;
  char line[CreateLineSize];
  do {
    bool fitted = ReadLine(input, line, CreateLineSize);
    uint16_t i = SkipBlanks(line);
    bool isHeader = StartsWithKey(line, i, SectionKey);
    if (inSection) {
      // Another section ends it; a second header of the settings section keeps it open.
      if (line[i] == '[' && !isHeader) {
        inSection = false;
      }
    } else if (isHeader) {
      inSection = true;
    }
    if (inSection) {
      DropLine(input, fitted);
    } else if (line[0] == EOL) {
      if (!lastWasEmpty) {
        WriteLine(work, line);
        lastWasEmpty = true;
      }
    } else {
      KeepLine(input, work, line, fitted);
      lastWasEmpty = false;
    }
  } while (!input.endOfFile);
  if (!lastWasEmpty) {
    WriteLine(work, EmptyLine);
  }
  WriteLine(work, SectionHeader);
  uint16_t high = 0;
  uint16_t low = 0;
  GetFilePosition(work, &high, &low);
  if (!CloseEditPass(input, work)) {
    DiscardSystemWorkFile(windowsDir);
    return false;
  }
  SectionEndHigh = high;
  SectionEndLow = low;
  SectionCreated = true;
  return true;
}

uint32_t SectionEndPosition() {
  return (static_cast<uint32_t>(SectionEndHigh) << 16) | SectionEndLow;
}

// Reads on from the current position and answers TRUE when the bytes that follow are
// pattern ('#' any digit), and the file ends behind them.
static bool FollowedBy(FileHandle& file, const char* pattern) {
  for (uint16_t i = 0; pattern[i] != 0; ++i) {
    uint8_t byte = ReadFileByte(file);
    if (file.endOfFile) {
      return false;
    }
    bool fits = pattern[i] == '#' ? byte >= '0' && byte <= '9'
                                  : byte == static_cast<uint8_t>(pattern[i]);
    if (!fits) {
      return false;
    }
  }
  ReadFileByte(file);
  return file.endOfFile;
}

// The header this run made must stand right before the section end, with nothing behind
// it that is not ours: otherwise SYSTEM.INI is not the work file (its replacement failed),
// and writing at that position would overwrite the user's lines.
static bool SectionStillThere(FileHandle& file) {
  uint32_t end = SectionEndPosition();
  if (end < HeaderOnDiskLength) {
    return false;
  }
  uint32_t start = end - HeaderOnDiskLength;
  SetFilePosition(file, static_cast<uint16_t>(start >> 16), static_cast<uint16_t>(start));
  if (file.result != FileDone) {
    return false;
  }
  for (uint16_t i = 0; i < HeaderOnDiskLength; ++i) {
    if (ReadFileByte(file) != static_cast<uint8_t>(HeaderOnDisk[i]) || file.endOfFile) {
      return false;
    }
  }
  if (PeekFileByte(file) == EndOfText) {
    ReadFileByte(file);
    ReadFileByte(file);
    return file.endOfFile;
  }
  return FollowedBy(file, ValuesOnDisk);
}

static void WriteValueLine(FileHandle& file, const char* key, char digit) {
  for (uint16_t i = 0; key[i] != 0; ++i) {
    WriteTextChar(file, key[i]);
  }
  WriteTextChar(file, digit);
  WriteTextChar(file, EOL);
}

static char TypeDigit(MouseType type) {
  switch (type) {
    case BusMouse:
      return '1';
    case InportMouse:
      return '3';
    case Ps2Mouse:
      return '4';
    default:
      return '2';
  }
}

static char OrientationDigit(Orientation orientation) {
  switch (orientation) {
    case South:
      return '2';
    case East:
      return '3';
    case West:
      return '4';
    default:
      return '1';
  }
}

// The value lines did not all reach the disk (it is full): SYSTEM.INI would end inside a
// line, without its end mark. The header alone is put back, as CreateSettingsSection left
// it: the end mark over the first byte behind the header, which needs no new room, and the
// file cut behind it by a write of no bytes.
static void PutBackEndMark(const char* path) {
  uint16_t handle = 0;
  if (DosOpenFile(path, &handle) != 0) {
    return;
  }
  const uint32_t end = SectionEndPosition();
  uint32_t position = 0;
  const uint8_t mark = EndOfText;
  uint16_t transferred = 0;
  if (DosMoveFilePointer(handle, 0, static_cast<int32_t>(end), &position) == 0 &&
      position == end && DosWriteFile(handle, &mark, 1, &transferred) == 0 &&
      transferred == 1) {
    DosWriteFile(handle, &mark, 0, &transferred);
  }
  DosCloseFile(handle);
}

bool WriteSettings(const char* windowsDir, MouseSettings settings) {
  char path[SettingsPathSize];
  if (!SectionCreated ||
      !JoinPath(path, SettingsPathSize, windowsDir, WindowsDirLimit, "\\system.ini")) {
    return false;
  }
  FileHandle file;
  if (OpenFile(file, path, false) != FileDone) {
    return false;
  }
  bool ready = SectionStillThere(file);
  if (ready) {
    SetFilePosition(file, SectionEndHigh, SectionEndLow);
    StartModifying(file);
    WriteValueLine(file, "TYPE=", TypeDigit(settings.type));
    WriteValueLine(file, "PORT=", settings.type == SerialCom2 ? '2' : '1');
    WriteValueLine(file, "BUTTONS=", settings.buttons == 2 ? '2' : '3');
    WriteValueLine(file, "ORIENTATION=", OrientationDigit(settings.orientation));
  }
  CloseFile(file);
  if (ready && file.writeFailed) {
    PutBackEndMark(path);
  }
  return ready && !file.writeFailed;
}

// The first of the digits low..high in the line, or 0 when it holds none.
static char FirstDigit(const char* line, char low, char high) {
  for (uint16_t i = 0; line[i] != EOL && line[i] != 0; ++i) {
    if (line[i] >= low && line[i] <= high) {
      return line[i];
    }
  }
  return 0;
}

static void ReadButtonsValue(const char* line, MouseSettings& settings) {
  settings.buttons = FirstDigit(line, '2', '3') == '2' ? 2 : 3;
}

static void ReadOrientationValue(const char* line, MouseSettings& settings) {
  switch (FirstDigit(line, '1', '4')) {
    case '2':
      settings.orientation = South;
      break;
    case '3':
      settings.orientation = East;
      break;
    case '4':
      settings.orientation = West;
      break;
    default:
      settings.orientation = North;
      break;
  }
}

static void ReadPortValue(const char* line, uint8_t* port) {
  *port = FirstDigit(line, '1', '2') == '2' ? 2 : 1;
}

static void ReadTypeValue(const char* line, MouseSettings& settings) {
  switch (FirstDigit(line, '1', '4')) {
    case '2':
      settings.type = SerialCom1;
      break;
    case '3':
      settings.type = InportMouse;
      break;
    case '4':
      settings.type = Ps2Mouse;
      break;
    default:
      settings.type = BusMouse;
      break;
  }
}

void ReadSettings(const char* windowsDir, MouseSettings& settings) {
  SetDefaultSettings(settings);
  char path[SettingsPathSize];
  if (!JoinPath(path, SettingsPathSize, windowsDir, WindowsDirLimit, "\\system.ini")) {
    return;
  }
  FileHandle file;
  if (OpenFile(file, path, false) != FileDone) {
    return;
  }
  char line[ReadLineSize];
  bool found = false;
  do {
    DropLine(file, ReadLine(file, line, ReadLineSize));
    found = StartsWithKey(line, SkipBlanks(line), SectionKey);
  } while (!found && !file.endOfFile);

  if (found) {
    uint8_t port = 1;
    bool reading = true;
    for (uint16_t n = 0; n < 4 && reading && !file.endOfFile; ++n) {
      DropLine(file, ReadLine(file, line, ReadLineSize));
      UpperCase(line);
      switch (line[SkipBlanks(line)]) {
        case 'B':
          ReadButtonsValue(line, settings);
          break;
        case 'O':
          ReadOrientationValue(line, settings);
          break;
        case 'P':
          ReadPortValue(line, &port);
          break;
        case 'T':
          ReadTypeValue(line, settings);
          break;
        default:
          reading = false;
          break;
      }
    }
    if (port == 2 && settings.type == SerialCom1) {
      settings.type = SerialCom2;
    }
  }
  CloseFile(file);
}
