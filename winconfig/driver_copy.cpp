#include "winconfig/driver_copy.h"

#include <stdint.h>

#include "platform/dos_services.h"
#include "winconfig/commands.h"
#include "winconfig/dos_files.h"
#include "winconfig/file_layer.h"
#include "winconfig/text.h"

constexpr uint16_t CopyArgumentsSize = 133;
constexpr uint16_t CommitArgumentsSize = 164;
constexpr uint16_t FileNameSize = 128;
constexpr uint8_t EndOfText = 0x1A;

// Joins up to four pieces into target. A text that does not fit is never handed on cut:
// FALSE, and the caller runs nothing.
static bool Join(char* target, uint16_t capacity, const char* a, uint16_t aLimit,
                 const char* b, const char* c = "", const char* d = "") {
  target[0] = 0;
  return TextAppend(target, capacity, a, aLimit) &&
         TextAppend(target, capacity, b, TextNoLimit) &&
         TextAppend(target, capacity, c, TextNoLimit) &&
         TextAppend(target, capacity, d, TextNoLimit);
}

static void RunJoined(uint16_t capacity, const char* command, const char* a, uint16_t aLimit,
                      const char* b, const char* c = "", const char* d = "") {
  char arguments[CommitArgumentsSize];
  if (Join(arguments, capacity, a, aLimit, b, c, d)) {
    RunCommand(command, arguments);
  }
}

void DiscardSetupWorkFile(const char* windowsDir) {
  RunJoined(CommitArgumentsSize, "del", windowsDir, WindowsDirLimit, "\\SYSTEM\\SETUP.TVB",
            " > NUL");
}

void DiscardSystemWorkFile(const char* windowsDir) {
  RunJoined(CommitArgumentsSize, "del", windowsDir, WindowsDirLimit, "\\SYSTEM.TVB", " > NUL");
}

// The size of a file through DOS directly; FALSE when it cannot be opened.
static bool FileSize(const char* path, uint32_t* size) {
  uint16_t handle;
  if (DosOpenFile(path, &handle) != 0) {
    return false;
  }
  bool known = DosMoveFilePointer(handle, 2, 0, size) == 0;
  DosCloseFile(handle);
  return known;
}

// A work file is complete when it opens and its last byte is the 1Ah that closing a text
// file writes: a pass that stopped half-way (disk full, power) leaves none.
static bool WorkFileComplete(const char* path) {
  uint16_t handle;
  if (DosOpenFile(path, &handle) != 0) {
    return false;
  }
  uint32_t size = 0;
  uint32_t position = 0;
  uint8_t last = 0;
  uint16_t transferred = 0;
  bool complete = DosMoveFilePointer(handle, 2, 0, &size) == 0 && size > 0 &&
                  DosMoveFilePointer(handle, 0, static_cast<int32_t>(size - 1), &position) == 0 &&
                  DosReadFile(handle, &last, 1, &transferred) == 0 && transferred == 1 &&
                  last == EndOfText;
  DosCloseFile(handle);
  return complete;
}

// Counts as present unless the file layer says it is not there at all.
static FileResult TryOpen(const char* path) {
  FileHandle file;
  FileResult result = OpenFile(file, path, false);
  if (result == FileDone) {
    CloseFile(file);
  }
  return result;
}

static bool FileExists(const char* path) {
  return TryOpen(path) != FileNotDone;
}

static bool FileOpens(const char* path) {
  return TryOpen(path) == FileDone;
}

// P: the program's own path up to and with its last backslash; empty when DOS gives no
// path or its only backslash is the first character.
static void ProgramDirectory(char directory[FileNameSize]) {
  if (!DosProgramPath(directory, FileNameSize)) {
    directory[0] = 0;
    return;
  }
  uint16_t end = 0;
  for (uint16_t i = 1; i < FileNameSize && directory[i] != 0; ++i) {
    if (directory[i] == '\\') {
      end = static_cast<uint16_t>(i + 1);
    }
  }
  directory[end] = 0;
}

bool CopyDriver(const char* windowsDir) {
  char programDir[FileNameSize];
  ProgramDirectory(programDir);

  char source[FileNameSize];
  char installed[FileNameSize];
  char backup[FileNameSize];
  if (!Join(source, FileNameSize, programDir, TextNoLimit, "TMOUSE.DRV") ||
      !Join(installed, FileNameSize, windowsDir, WindowsDirLimit, "\\system\\tmouse.drv") ||
      !Join(backup, FileNameSize, windowsDir, WindowsDirLimit, "\\system\\tmouse.old")) {
    return false;
  }
  if (!FileExists(source)) {
    return false;
  }
  uint32_t sourceSize = 0;
  bool sourceSizeKnown = FileSize(source, &sourceSize);

  if (!FileOpens(backup) && FileOpens(installed)) {
    RunJoined(CopyArgumentsSize, "ren", windowsDir, WindowsDirLimit, "\\system\\tmouse.drv ",
              " tmouse.old > nul");
  }
  char arguments[CopyArgumentsSize];
  if (Join(arguments, CopyArgumentsSize, programDir, TextNoLimit, "TMOUSE.DRV ") &&
      TextAppend(arguments, CopyArgumentsSize, windowsDir, WindowsDirLimit) &&
      TextAppend(arguments, CopyArgumentsSize, "\\system\\tmouse.drv ", TextNoLimit) &&
      TextAppend(arguments, CopyArgumentsSize, " > nul", TextNoLimit)) {
    RunCommand("copy", arguments);
  }

  // DOS does not tell whether the copy worked; a driver that is not there in full would
  // leave Windows pointing at nothing. A source that cannot be opened for writing (a
  // read-only diskette file) gives no size, and then any non-empty driver is taken.
  uint32_t installedSize = 0;
  if (!FileSize(installed, &installedSize)) {
    return false;
  }
  return sourceSizeKnown ? installedSize == sourceSize : installedSize > 0;
}

// The full names of a Windows file and of its work file; FALSE when one does not fit.
static bool FilePair(const char* windowsDir, const char* current, const char* work,
                     char currentPath[FileNameSize], char workPath[FileNameSize]) {
  return Join(currentPath, FileNameSize, windowsDir, WindowsDirLimit, current) &&
         Join(workPath, FileNameSize, windowsDir, WindowsDirLimit, work);
}

// A current file that is not there, beside its complete work file, takes the work file's
// place by DOS's own rename.
static void PutInPlace(const char* currentPath, const char* workPath) {
  if (!FileExists(currentPath) && WorkFileComplete(workPath)) {
    RenameFile(currentPath, workPath);
  }
}

// Deletes current and renames work into its place, but only when the work file is there
// in full: otherwise both stay as they are and the current file is not lost. A ren that
// did not happen (an interpreter that renames only on the current drive, one that could
// not be loaded) would leave Windows without the file, so DOS renames it directly then.
// TRUE when the work file took the current file's place; a del that did not happen leaves
// the current file and its work file both standing.
static bool Replace(const char* windowsDir, const char* current, const char* work,
                    const char* newName) {
  char currentPath[FileNameSize];
  char workPath[FileNameSize];
  if (!FilePair(windowsDir, current, work, currentPath, workPath) ||
      !WorkFileComplete(workPath)) {
    return false;
  }
  RunJoined(CommitArgumentsSize, "del", windowsDir, WindowsDirLimit, current, " > nul");
  RunJoined(CommitArgumentsSize, "ren", windowsDir, WindowsDirLimit, work, newName, " > nul");
  PutInPlace(currentPath, workPath);
  return !FileExists(workPath) && FileExists(currentPath);
}

static void Recover(const char* windowsDir, const char* current, const char* work) {
  char currentPath[FileNameSize];
  char workPath[FileNameSize];
  if (FilePair(windowsDir, current, work, currentPath, workPath)) {
    PutInPlace(currentPath, workPath);
  }
}

void RecoverWorkFiles(const char* windowsDir) {
  Recover(windowsDir, "\\system\\setup.inf", "\\SYSTEM\\SETUP.TVB");
  Recover(windowsDir, "\\system.ini", "\\SYSTEM.TVB");
}

bool CommitWorkFiles(const char* windowsDir, bool withSetupInf) {
  bool replaced = true;
  if (withSetupInf) {
    replaced = Replace(windowsDir, "\\system\\setup.inf", "\\SYSTEM\\SETUP.TVB", " setup.inf");
  }
  return Replace(windowsDir, "\\system.ini", "\\SYSTEM.TVB", " system.ini") && replaced;
}
