#include "winconfig/removal.h"

#include <stdint.h>

#include "winconfig/boot_entries.h"
#include "winconfig/commands.h"
#include "winconfig/dir_checks.h"
#include "winconfig/dos_files.h"
#include "winconfig/driver_copy.h"
#include "winconfig/file_layer.h"
#include "winconfig/line_layer.h"
#include "winconfig/saved_values.h"
#include "winconfig/text.h"

constexpr uint16_t PathSize = WindowsDirLimit + sizeof("\\SYSTEM\\TMOUSE.DRV");
constexpr uint16_t ArgumentsSize = 2 * PathSize + sizeof(" > nul");
// The line sizes of the installation's own passes over each file, so that the key tests
// see what those passes saw; the saved lines go out whole whatever their length.
constexpr uint16_t SystemLineSize = 132;
constexpr uint16_t SetupLineSize = 401;

constexpr char EmptyLine[] = "\x1e";

static bool Path(char path[PathSize], const char* windowsDir, const char* name) {
  return JoinPath(path, PathSize, windowsDir, WindowsDirLimit, name);
}

static void Run(const char* command, const char* first, const char* second) {
  char arguments[ArgumentsSize];
  if (TextCopy(arguments, ArgumentsSize, first, TextNoLimit) &&
      TextAppend(arguments, ArgumentsSize, second, TextNoLimit) &&
      TextAppend(arguments, ArgumentsSize, " > nul", TextNoLimit)) {
    RunCommand(command, arguments);
  }
}

// Deletes path when it is there; TRUE when it is not there afterwards.
static bool Delete(const char* path) {
  if (FileExists(path)) {
    Run("del", path, "");
  }
  return !FileExists(path);
}

// Empty lines are held back until a line with text follows them, so that the run at the
// end of a file can be given the length it had before the installation: the edits add an
// empty line there, and the settings section brings its own.
struct EmptyLines {
  uint16_t held;
};

static void WriteHeld(FileHandle& work, EmptyLines& empty) {
  for (; empty.held != 0; --empty.held) {
    WriteLine(work, EmptyLine);
  }
}

// emptyEnd empty lines at the end, the one after the last line end counted: that many
// less one are written, and the file's end mark stands after the last line end. A file
// that ended without a line end (none) keeps the one its last line was given.
static void WriteEnd(FileHandle& work, uint16_t emptyEnd) {
  for (uint16_t n = 1; n < emptyEnd; ++n) {
    WriteLine(work, EmptyLine);
  }
}

enum SetupState : uint8_t { SeekSection, InSection, CopyRest };

static bool RestoreSetupInf(const char* windowsDir, const SavedValues& saved) {
  FileHandle input;
  FileHandle work;
  if (!OpenEditPass(input, work, windowsDir, SetupInfFiles)) {
    return false;
  }
  SetupState state = SeekSection;
  EmptyLines empty = {0};
  char line[SetupLineSize];
  do {
    const bool fitted = ReadLine(input, line, SetupLineSize);
    const uint16_t i = SkipBlanks(line);
    bool drop = false;
    switch (state) {
      case SeekSection:
        if (StartsWithKey(line, i, "[POINTING.DEVICE]")) {
          state = InSection;
        }
        break;
      case InSection:
        // The installation put its entry here and took out any older one: an entry that
        // was there before it stays.
        drop = !saved.setupEntryHeld && StartsWithKey(line, i, "TMOUSE");
        if (line[i] == '[') {
          state = CopyRest;
        }
        break;
      case CopyRest:
        break;
    }
    if (drop) {
      DropLine(input, fitted);
    } else if (line[0] == EOL) {
      ++empty.held;
    } else {
      WriteHeld(work, empty);
      KeepLine(input, work, line, fitted);
    }
  } while (!input.endOfFile);
  WriteEnd(work, saved.setupEmptyEnd);
  if (!CloseEditPass(input, work)) {
    DiscardWorkFile(windowsDir, SetupInfFiles);
    return false;
  }
  return true;
}

static bool RestoreSystemIni(const char* windowsDir, const SavedValues& saved) {
  FileHandle input;
  FileHandle work;
  if (!OpenEditPass(input, work, windowsDir, SystemIniFiles)) {
    return false;
  }
  BootEntryFinder finder;
  bool inSection = false;
  EmptyLines empty = {0};
  char line[SystemLineSize];
  do {
    const bool fitted = ReadLine(input, line, SystemLineSize);
    const uint16_t i = SkipBlanks(line);
    // The lines the boot pass replaced, found as it found them.
    const char* replacement = nullptr;
    switch (NextBootEntry(finder, line)) {
      case BootMouseEntry:
        replacement = saved.bootLine;
        break;
      case DescriptionMouseEntry:
        replacement = saved.descriptionLine;
        break;
      case NotABootEntry:
        break;
    }
    // The settings section as the section pass takes it: to the next other header.
    const bool isHeader = StartsWithKey(line, i, "[TARVMOUSE]");
    if (inSection) {
      inSection = line[i] != '[' || isHeader;
    } else {
      inSection = isHeader;
    }
    if (inSection) {
      DropLine(input, fitted);
    } else if (replacement != nullptr) {
      WriteHeld(work, empty);
      DropLine(input, fitted);
      WriteLine(work, replacement);
    } else if (line[0] == EOL) {
      ++empty.held;
    } else {
      WriteHeld(work, empty);
      KeepLine(input, work, line, fitted);
    }
  } while (!input.endOfFile);
  WriteEnd(work, saved.systemEmptyEnd);
  const bool complete = CloseEditPass(input, work);
  if (finder.remaining != 0 || !complete) {
    DiscardWorkFile(windowsDir, SystemIniFiles);
    return false;
  }
  return true;
}

// SYSTEM.INI names what it named before the installation now. Where that is TMOUSE.DRV,
// the file stays as it is. A tmouse.old the installation made takes TMOUSE.DRV's place
// through the replace service, which keeps its date, needs no command tail (two full paths
// need not fit one) and leaves no moment without a TMOUSE.DRV where the system allows it;
// with no tmouse.old left (put back by an earlier call, or never
// made) TMOUSE.DRV stays. Where no tmouse.old stood before, one now is a later
// installation's copy of the driver and goes too.
static bool PutDriverBack(const char* windowsDir, const SavedValues& saved) {
  char installed[PathSize];
  char backup[PathSize];
  if (!Path(installed, windowsDir, "\\system\\tmouse.drv") ||
      !Path(backup, windowsDir, "\\system\\tmouse.old")) {
    return false;
  }
  if (saved.oldDriver == NoOldDriver && !Delete(backup)) {
    return false;
  }
  if (NamesDriverFile(saved.bootLine)) {
    return true;
  }
  switch (saved.oldDriver) {
    case OldDriverMade:
      // A look that fails takes a backup for none: the second look, after the rename,
      // tells that it is still there, and TMOUSE.SAV stays for a repeat.
      if (FileExists(backup) && !PutInPlaceOf(windowsDir, DriverFiles, "\\system\\tmouse.old")) {
        return false;
      }
      return !FileExists(backup);
    case NoOldDriver:
    case OldDriverThere:
      break;
  }
  return Delete(installed);
}

RunOutcome RemoveDriver(const char* windowsDir) {
  RecoverWorkFiles(windowsDir);
  const RunOutcome windows = WindowsDirOutcome(windowsDir);
  if (windows != OutcomeDone) {
    return windows;
  }
  SavedValues saved;
  if (!ReadSavedValues(windowsDir, saved)) {
    return OutcomeNothingToRemove;
  }
  const RunOutcome writable = FilesWritableOutcome(windowsDir);
  if (writable != OutcomeDone) {
    return writable;
  }
  if (!RestoreSetupInf(windowsDir, saved)) {
    return OutcomeNotRemoved;
  }
  if (!RestoreSystemIni(windowsDir, saved)) {
    DiscardWorkFile(windowsDir, SetupInfFiles);
    return OutcomeNotRemoved;
  }
  if (!CommitWorkFiles(windowsDir, true) || !PutDriverBack(windowsDir, saved) ||
      !DeleteSavedValues(windowsDir)) {
    return OutcomeNotRemoved;
  }
  return OutcomeRemoved;
}
