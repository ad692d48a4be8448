// SELFTEST.EXE, for the DOSBox tests: exercises the DOS platform's services one by one on
// drive C: and prints one line per check, "ok name" or "FAIL name", to standard output.
// It ends through RuntimeError after exhausting the heap, with the mouse pointer moved to
// the top-left corner; "SELFTEST MOUSE" then prints where the pointer is, which shows
// whether the exit hook reset the mouse.
#include "control/main_sequence.h"
#include "platform/bios_video.h"
#include "platform/dos/dos_platform.h"
#include "platform/dos_errors.h"
#include "platform/dos_services.h"
#include "platform/mouse_driver.h"
#include "platform/runtime.h"

static void Print(const char* text) {
  uint16_t length = 0;
  while (text[length] != '\0') ++length;
  uint16_t written;
  DosWriteFile(1, text, length, &written);
}

static void PrintNumber(uint32_t value) {
  char digits[12];
  int at = 11;
  digits[at] = '\0';
  do {
    digits[--at] = char('0' + value % 10);
    value /= 10;
  } while (value != 0);
  Print(digits + at);
}

static void Check(bool passed, const char* name) {
  Print(passed ? "ok " : "FAIL ");
  Print(name);
  Print("\r\n");
}

static bool Same(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

static void CheckFiles() {
  uint16_t handle, count;
  uint32_t position;
  Check(DosCreateFile("C:\\ST.TMP", &handle) == 0 &&
            DosWriteFile(handle, "abcdef", 6, &count) == 0 && count == 6 &&
            DosMoveFilePointer(handle, 2, -2, &position) == 0 && position == 4 &&
            DosCloseFile(handle) == 0,
        "create write move-from-end close");
  char buffer[8] = {};
  Check(DosOpenFile("c:\\st.tmp", &handle) == 0 &&
            DosMoveFilePointer(handle, 0, 1, &position) == 0 && position == 1 &&
            DosReadFile(handle, buffer, 8, &count) == 0 && count == 5 && Same(buffer, "bcdef") &&
            DosReadFile(handle, buffer, 8, &count) == 0 && count == 0 && DosCloseFile(handle) == 0,
        "open move read to the end");
  Check(DosOpenFile("C:\\NONE.TMP", &handle) == DosErrorFileNotFound, "open missing file");
  Check(DosCloseFile(99) == DosErrorInvalidHandle, "close bad handle");
  uint16_t attributes = 0xFFFF;
  Check(DosGetFileAttributes("C:\\ST.TMP", &attributes) == 0 && (attributes & 1) == 0,
        "attributes of a writable file");
  Check(DosGetFileAttributes("C:\\READONLY.TXT", &attributes) == 0 && (attributes & 1) == 1,
        "attributes of a read-only file");
  Check(DosGetFileAttributes("C:\\NONE.TMP", &attributes) == DosErrorFileNotFound,
        "attributes of a missing file");
  Check(DosRenameFile("C:\\ST.TMP", "C:\\ST2.TMP") == 0 &&
            DosOpenFile("C:\\ST.TMP", &handle) == DosErrorFileNotFound &&
            DosOpenFile("C:\\ST2.TMP", &handle) == 0 && DosCloseFile(handle) == 0,
        "rename");
}

static void CheckDirectories() {
  char directory[64];
  Check(DosGetCurrentDrive() == 2, "current drive C");
  Check(DosChangeDirectory("C:\\SUB") == 0 && DosGetCurrentDirectory(3, directory) == 0 &&
            Same(directory, "SUB"),
        "change and current directory");
  Check(DosChangeDirectory("C:\\NOWHERE") == DosErrorPathNotFound, "change to a missing path");
  DosChangeDirectory("C:\\");
}

static void CheckEnvironment() {
  static const char key[] = "COMSPEC=";
  bool found = false;
  uint16_t at = 0;
  while (!found && DosEnvironmentByte(at) != 0) {
    uint16_t i = 0;
    while (key[i] != '\0' && DosEnvironmentByte(uint16_t(at + i)) == uint8_t(key[i])) ++i;
    found = key[i] == '\0';
    while (DosEnvironmentByte(at) != 0) ++at;
    ++at;
  }
  Check(found, "COMSPEC in the environment");
  char path[100];
  Check(DosProgramPath(path, sizeof path) && Same(path, "C:\\SELFTEST.EXE"), "program path");
  Check(!DosProgramPath(path, 5) && path[0] == '\0', "program path longer than its room");
}

static void CheckExecute() {
  static uint8_t tail[128];
  static const char text[] = " /C echo run>C:\\EXEC.TXT";
  uint16_t length = 0;
  while (text[length] != '\0') {
    tail[length + 1] = uint8_t(text[length]);
    ++length;
  }
  tail[0] = uint8_t(length);
  tail[length + 1] = '\r';
  static uint8_t fcb[32];
  ExecParameterBlock block = {0, tail, fcb, fcb};
  volatile uint32_t canary = 0x12345678;
  char comspec[] = "Z:\\COMMAND.COM";
  uint16_t handle;
  Check(DosLoadAndExecute(comspec, &block) == 0 && DosOpenFile("C:\\EXEC.TXT", &handle) == 0 &&
            DosCloseFile(handle) == 0,
        "execute the command interpreter");
  Check(canary == 0x12345678, "stack kept across execute");
  Check(DosLoadAndExecute("C:\\NONE.COM", &block) == DosErrorFileNotFound, "execute missing");
}

static void CheckVideo() {
  uint8_t old = VideoReadByte(0xB800, 0x1000);
  VideoWriteByte(0xB800, 0x1000, 0x5A);
  bool same = VideoReadByte(0xB800, 0x1000) == 0x5A;
  VideoWriteByte(0xB800, 0x1000, old);
  Check(same && BiosGetVideoMode() == 3, "video memory page 1 and mode");
}

static bool CommandTailIs(const char* word) {
  uint16_t length = FarReadByte(PspSegment, 0x80);
  uint16_t at = 0x81;
  while (length > 0 && FarReadByte(PspSegment, at) == ' ') ++at, --length;
  for (uint16_t i = 0; word[i] != '\0'; ++i) {
    if (i >= length || FarReadByte(PspSegment, uint16_t(at + i)) != uint8_t(word[i])) return false;
  }
  return true;
}

uint8_t RunInstaller() {
  StartMouseInterface();
  if (CommandTailIs("MOUSE")) {
    uint16_t buttons, x, y;
    MouseGetState(&buttons, &x, &y);
    Print("pointer ");
    PrintNumber(x);
    Print(" ");
    PrintNumber(y);
    Print("\r\n");
    return 0;
  }
  CheckFiles();
  CheckDirectories();
  CheckEnvironment();
  CheckExecute();
  CheckVideo();
  uint16_t buttons;
  Check(MouseDriverInstalled() && MouseReset(&buttons) == 0xFFFF, "mouse driver");
  MouseSetPosition(0, 0);
  uint32_t total = 0;
  while (HeapAllocate(1000) != nullptr) total += 1000;
  Print("heap ");
  PrintNumber(total);
  Print("\r\n");
  RuntimeError("heap overflow");
}
