#include "winconfig/saved_values.h"

#include <stdint.h>

#include "platform/dos_services.h"
#include "winconfig/boot_entries.h"
#include "winconfig/commands.h"
#include "winconfig/dos_files.h"
#include "winconfig/driver_copy.h"
#include "winconfig/file_layer.h"
#include "winconfig/line_layer.h"
#include "winconfig/text.h"

constexpr uint16_t ArgumentsSize = 164;
// The SETUP.INF pass's own line size, so that its key test sees what the pass sees.
constexpr uint16_t SetupLineSize = 401;
constexpr uint16_t SavedFileLineSize = SavedLineSize + sizeof("description=");
constexpr uint16_t CountLimit = 9999;
constexpr uint8_t EndOfText = 0x1A;

constexpr char SavedName[] = "\\SYSTEM\\TMOUSE.SAV";
// Every name joined to the directory is at most as long as SavedName.
constexpr uint16_t PathSize = WindowsDirLimit + sizeof(SavedName);

static bool Path(char path[PathSize], const char* windowsDir, const char* name) {
  return JoinPath(path, PathSize, windowsDir, WindowsDirLimit, name);
}

static void RunInDirectory(const char* command, const char* windowsDir, const char* name,
                           const char* rest) {
  char arguments[ArgumentsSize];
  if (TextCopy(arguments, ArgumentsSize, windowsDir, WindowsDirLimit) &&
      TextAppend(arguments, ArgumentsSize, name, TextNoLimit) &&
      TextAppend(arguments, ArgumentsSize, rest, TextNoLimit)) {
    RunCommand(command, arguments);
  }
}

static uint16_t SkipBlanksFrom(const char* line, uint16_t i) {
  while (line[i] == ' ') {
    ++i;
  }
  return i;
}

bool NamesDriverFile(const char* line) {
  uint16_t i = SkipBlanks(line);
  if (!StartsWithKey(line, i, "MOUSE.DRV")) {
    return false;
  }
  i = SkipBlanksFrom(line, static_cast<uint16_t>(i + 9));
  if (line[i] != '=') {
    return false;
  }
  i = SkipBlanksFrom(line, static_cast<uint16_t>(i + 1));
  // The file name is what follows the last backslash or colon of the value.
  uint16_t name = i;
  uint16_t end = i;
  for (; line[end] != EOL && line[end] != 0 && line[end] != ' '; ++end) {
    if (line[end] == '\\' || line[end] == ':') {
      name = static_cast<uint16_t>(end + 1);
    }
  }
  if (end - name != 10 || !StartsWithKey(line, name, "TMOUSE.DRV")) {
    return false;
  }
  end = SkipBlanksFrom(line, end);
  return line[end] == EOL || line[end] == 0;
}

// The characters of line before its EOL into a saved line; FALSE when they do not fit.
static bool CopyLine(char target[SavedLineSize], const char* line) {
  uint16_t i = 0;
  while (line[i] != EOL) {
    if (i == SavedLineSize - 2) {
      target[0] = EOL;
      target[1] = 0;
      return false;
    }
    target[i] = line[i];
    ++i;
  }
  target[i] = EOL;
  target[i + 1] = 0;
  return true;
}

static void CountEmpty(const char* line, uint16_t* emptyEnd) {
  if (line[0] != EOL) {
    *emptyEnd = 0;
  } else if (*emptyEnd < CountLimit) {
    ++*emptyEnd;
  }
}

enum SystemFindings : uint8_t { BothLines, NoLines, LineTooLong, NotRead };

// The lines the boot pass would replace, found as it finds them.
static SystemFindings ReadSystemIni(const char* windowsDir, SavedValues& values) {
  char path[PathSize];
  FileHandle file;
  if (!Path(path, windowsDir, "\\SYSTEM.INI") || OpenFile(file, path, false) != FileDone) {
    return NotRead;
  }
  bool boot = false;
  bool description = false;
  bool tooLong = false;
  bool twice = false;
  BootEntryFinder finder;
  values.systemEmptyEnd = 0;
  char line[SavedLineSize];
  do {
    const bool fitted = ReadLine(file, line, SavedLineSize);
    const BootEntryKind kind = NextBootEntry(finder, line);
    if (kind != NotABootEntry) {
      bool& found = kind == BootMouseEntry ? boot : description;
      twice = twice || found;
      found = true;
      tooLong = tooLong || !fitted;
      CopyLine(kind == BootMouseEntry ? values.bootLine : values.descriptionLine, line);
    }
    CountEmpty(line, &values.systemEmptyEnd);
    DropLine(file, fitted);
  } while (!file.endOfFile);
  CloseFile(file);
  if (file.readFailed) {
    return NotRead;
  }
  if (tooLong) {
    return LineTooLong;
  }
  return boot && description && !twice ? BothLines : NoLines;
}

enum SetupState : uint8_t { SeekSection, InSection, CopyRest };

// Whether the first pointing device section holds a line the SETUP.INF pass would take for
// an older entry of the driver.
static bool ReadSetupInf(const char* windowsDir, SavedValues& values) {
  char path[PathSize];
  FileHandle file;
  if (!Path(path, windowsDir, "\\SYSTEM\\SETUP.INF") || OpenFile(file, path, false) != FileDone) {
    return false;
  }
  values.setupEntryHeld = false;
  values.setupEmptyEnd = 0;
  SetupState state = SeekSection;
  char line[SetupLineSize];
  do {
    const bool fitted = ReadLine(file, line, SetupLineSize);
    const uint16_t i = SkipBlanks(line);
    switch (state) {
      case SeekSection:
        if (StartsWithKey(line, i, "[POINTING.DEVICE]")) {
          state = InSection;
        }
        break;
      case InSection:
        if (StartsWithKey(line, i, "TMOUSE")) {
          values.setupEntryHeld = true;
        }
        if (line[i] == '[') {
          state = CopyRest;
        }
        break;
      case CopyRest:
        break;
    }
    CountEmpty(line, &values.setupEmptyEnd);
    DropLine(file, fitted);
  } while (!file.endOfFile);
  CloseFile(file);
  return !file.readFailed;
}

static void WriteText(FileHandle& file, const char* text) {
  for (uint16_t i = 0; text[i] != 0 && text[i] != EOL; ++i) {
    WriteTextChar(file, text[i]);
  }
}

static void WriteValue(FileHandle& file, const char* key, const char* text) {
  WriteText(file, key);
  WriteText(file, text);
  WriteTextChar(file, EOL);
}

static void WriteFlag(FileHandle& file, const char* key, bool flag) {
  WriteValue(file, key, flag ? "1" : "0");
}

static const char* OldDriverText(OldDriver old) {
  switch (old) {
    case OldDriverMade:
      return "made";
    case OldDriverThere:
      return "there";
    case NoOldDriver:
      break;
  }
  return "none";
}

static void WriteCount(FileHandle& file, const char* key, uint16_t count) {
  char digits[6];
  uint16_t start = 5;
  digits[5] = 0;
  do {
    digits[--start] = static_cast<char>('0' + count % 10);
    count = static_cast<uint16_t>(count / 10);
  } while (count != 0 && start != 0);
  WriteValue(file, key, digits + start);
}

// Through its work file and the commit of the edits, so that a stop leaves it whole or
// not there.
static bool savedNow = false;

// A first TMOUSE.SAV takes its name by DOS's rename alone, which never replaces a file: a
// look that missed an earlier installation's values cannot lose them. Only a file this run
// wrote is replaced (replace), through the commit of the edits.
static bool WriteSavedFile(const char* windowsDir, const SavedValues& values, bool replace) {
  char workPath[PathSize];
  char savedPath[PathSize];
  if (!Path(workPath, windowsDir, SavedValueFiles.work) ||
      !Path(savedPath, windowsDir, SavedName)) {
    return false;
  }
  FileHandle file;
  if (OpenFile(file, workPath, true) != FileDone) {
    return false;
  }
  WriteValue(file, "boot=", values.bootLine);
  WriteValue(file, "description=", values.descriptionLine);
  WriteFlag(file, "entry=", values.setupEntryHeld);
  WriteValue(file, "old=", OldDriverText(values.oldDriver));
  WriteCount(file, "systemend=", values.systemEmptyEnd);
  WriteCount(file, "setupend=", values.setupEmptyEnd);
  CloseFile(file);
  if (file.writeFailed) {
    DiscardWorkFile(windowsDir, SavedValueFiles);
    return false;
  }
  if (replace) {
    return CommitWorkFile(windowsDir, SavedValueFiles);
  }
  DosFlushBuffers();
  if (RenameFile(savedPath, workPath) == 0) {
    DosFlushBuffers();
    savedNow = FileExists(savedPath) && !FileExists(workPath);
    return savedNow;
  }
  DiscardWorkFile(windowsDir, SavedValueFiles);
  // Refused: the values of an earlier installation stand there, and they are the ones kept.
  return FileExists(savedPath);
}

bool ReplacedValuesSavedNow() { return savedNow; }

bool SaveReplacedValues(const char* windowsDir) {
  savedNow = false;
  char savedPath[PathSize];
  char installed[PathSize];
  char backup[PathSize];
  if (!Path(savedPath, windowsDir, SavedName) ||
      !Path(installed, windowsDir, "\\system\\tmouse.drv") ||
      !Path(backup, windowsDir, "\\system\\tmouse.old")) {
    return false;
  }
  if (FileExists(savedPath)) {
    return true;
  }
  SavedValues values;
  switch (ReadSystemIni(windowsDir, values)) {
    case BothLines:
      break;
    case NoLines:
      return true;
    case LineTooLong:
    case NotRead:
      return false;
  }
  if (NamesDriverFile(values.bootLine)) {
    return true;
  }
  if (!ReadSetupInf(windowsDir, values)) {
    return false;
  }
  // The driver copy's own two tests, in its order: it renames exactly when the first fails
  // and the second holds.
  if (FileOpens(backup)) {
    values.oldDriver = OldDriverThere;
  } else {
    values.oldDriver = FileOpens(installed) ? OldDriverMade : NoOldDriver;
  }
  return WriteSavedFile(windowsDir, values, false);
}

DriverStepResult CopyDriverKeepingValues(const char* windowsDir) {
  if (!DriverSourceAvailable() || !SaveReplacedValues(windowsDir)) {
    return DriverNotCopied;
  }
  const bool savedHere = ReplacedValuesSavedNow();
  if (!CopyDriver(windowsDir)) {
    if (savedHere) {
      ForgetSavedValuesOfFailedCopy(windowsDir);
    }
    return DriverNotCopied;
  }
  // Values an earlier installation saved stay as they are.
  if (savedHere && DriverBackupMade() && !NoteDriverBackupMade(windowsDir)) {
    return DriverValuesStale;
  }
  return DriverCopied;
}

bool NoteDriverBackupMade(const char* windowsDir) {
  if (!SavedValuesKept(windowsDir)) {
    return true;
  }
  SavedValues values;
  if (!ReadSavedValues(windowsDir, values)) {
    return false;
  }
  if (values.oldDriver != NoOldDriver) {
    return true;
  }
  values.oldDriver = OldDriverMade;
  return WriteSavedFile(windowsDir, values, true);
}

bool SavedValuesKept(const char* windowsDir) {
  char savedPath[PathSize];
  return Path(savedPath, windowsDir, SavedName) && FileExists(savedPath);
}

bool ForgetSavedValuesOfFailedCopy(const char* windowsDir) {
  char backup[PathSize];
  char installed[PathSize];
  SavedValues values;
  if (!Path(backup, windowsDir, "\\system\\tmouse.old") ||
      !Path(installed, windowsDir, "\\system\\tmouse.drv") ||
      !ReadSavedValues(windowsDir, values)) {
    return !SavedValuesKept(windowsDir);
  }
  // Only a driver file as it stood before the copy lets the values go: a copy that took
  // the name but could not be confirmed, or an older driver left as tmouse.old, is what a
  // later installation and the removal must still know about.
  bool asBefore = false;
  switch (values.oldDriver) {
    case NoOldDriver:
      asBefore = !FileExists(installed);
      break;
    case OldDriverMade:
      asBefore = !FileExists(backup);
      break;
    case OldDriverThere:
      break;
  }
  return asBefore && DeleteSavedValues(windowsDir);
}

// The value behind key= in line, or nullptr when line holds another key.
static const char* ValueOf(const char* line, const char* key) {
  uint16_t i = 0;
  for (; key[i] != 0; ++i) {
    if (line[i] != key[i]) {
      return nullptr;
    }
  }
  return line + i;
}

static bool ReadFlag(const char* text, bool* flag) {
  if ((text[0] != '0' && text[0] != '1') || text[1] != EOL) {
    return false;
  }
  *flag = text[0] == '1';
  return true;
}

static bool ReadOldDriver(const char* text, OldDriver* old) {
  const OldDriver each[] = {NoOldDriver, OldDriverMade, OldDriverThere};
  for (OldDriver candidate : each) {
    const char* name = OldDriverText(candidate);
    uint16_t i = 0;
    while (name[i] != 0 && text[i] == name[i]) {
      ++i;
    }
    if (name[i] == 0 && text[i] == EOL) {
      *old = candidate;
      return true;
    }
  }
  return false;
}

static bool ReadCount(const char* text, uint16_t* count) {
  uint16_t value = 0;
  uint16_t i = 0;
  for (; text[i] >= '0' && text[i] <= '9'; ++i) {
    if (i == 4) {
      return false;
    }
    value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
  }
  if (i == 0 || text[i] != EOL) {
    return false;
  }
  *count = value;
  return true;
}

bool ReadSavedValues(const char* windowsDir, SavedValues& values) {
  char path[PathSize];
  FileHandle file;
  if (!Path(path, windowsDir, SavedName) || OpenFile(file, path, false) != FileDone) {
    return false;
  }
  enum : uint8_t { Boot = 1, Description = 2, Entry = 4, Old = 8, SystemEnd = 16,
                   SetupEnd = 32, Every = 63 };
  uint8_t seen = 0;
  bool sound = true;
  char line[SavedFileLineSize];
  do {
    const bool fitted = ReadLine(file, line, SavedFileLineSize);
    DropLine(file, fitted);
    const char* value = nullptr;
    if (!fitted) {
      sound = false;
    } else if ((value = ValueOf(line, "boot=")) != nullptr) {
      sound = sound && CopyLine(values.bootLine, value);
      seen |= Boot;
    } else if ((value = ValueOf(line, "description=")) != nullptr) {
      sound = sound && CopyLine(values.descriptionLine, value);
      seen |= Description;
    } else if ((value = ValueOf(line, "entry=")) != nullptr) {
      sound = sound && ReadFlag(value, &values.setupEntryHeld);
      seen |= Entry;
    } else if ((value = ValueOf(line, "old=")) != nullptr) {
      sound = sound && ReadOldDriver(value, &values.oldDriver);
      seen |= Old;
    } else if ((value = ValueOf(line, "systemend=")) != nullptr) {
      sound = sound && ReadCount(value, &values.systemEmptyEnd);
      seen |= SystemEnd;
    } else if ((value = ValueOf(line, "setupend=")) != nullptr) {
      sound = sound && ReadCount(value, &values.setupEmptyEnd);
      seen |= SetupEnd;
    }
  } while (!file.endOfFile);
  CloseFile(file);
  return sound && seen == Every && !file.readFailed;
}

bool DeleteSavedValues(const char* windowsDir) {
  char path[PathSize];
  if (!Path(path, windowsDir, SavedName)) {
    return false;
  }
  RunInDirectory("del", windowsDir, SavedName, " > nul");
  return !FileExists(path);
}
