// The Linux program: a DOS personality in a terminal. A: is the folder that holds the program
// file, C: the current directory, any drive X: the folder DOS_DRIVE_X names.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "control/main_sequence.h"
#include "platform/dos_services.h"
#include "platform/host/dos/drives.h"
#include "platform/host/dos/run_locks.h"
#include "platform/host/host_program.h"
#include "platform/host/terminal.h"

namespace {

constexpr int ScreenColumns = 80, ScreenRows = 25;

int Refuse(const char* message) {
  fprintf(stderr, "tarvset: %s\n", message);
  return 1;
}

void StopTerminalAtExit() { StopTerminal(); }

}  // namespace

int main() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return Refuse("needs a terminal: standard input and output must be a terminal");
  }
  struct winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
    return Refuse("cannot tell the size of the terminal");
  }
  if (size.ws_col < ScreenColumns || size.ws_row < ScreenRows) {
    char message[120];
    snprintf(message, sizeof message, "the terminal is %ux%u; it needs at least %dx%d",
             unsigned(size.ws_col), unsigned(size.ws_row), ScreenColumns, ScreenRows);
    return Refuse(message);
  }

  char program[PATH_MAX];
  char current[PATH_MAX];
  if (realpath("/proc/self/exe", program) == nullptr) return Refuse("cannot find the program file");
  if (getcwd(current, sizeof current) == nullptr) {
    return Refuse("cannot tell the current directory");
  }
  char* slash = strrchr(program, '/');
  std::string programName = slash + 1;
  *slash = '\0';
  const char* programFolder = slash == program ? "/" : program;
  // One run at a time on a program file; its leftover working copies are then no one's.
  SetRunRefusal(RefuseRun);
  std::string refusal;
  if (!TakeProgramLock(programFolder, programName, &refusal)) return Refuse(refusal.c_str());
  RemoveStaleWorkCopies(programFolder, programName);
  MapDrive('A', programFolder);
  MapDrive('C', current);
  MapDrivesFromHostEnvironment();
  SetCurrentDrive('C');
  // DOS must be able to name the program file: its screen file is found by that name.
  SetProgramFileName(NameProgramFile('A', programName, "TARVSET").c_str());

  const char* noColour = getenv("NO_COLOR");
  StartVideoMemory(noColour != nullptr && noColour[0] != '\0');
  if (!StartTerminal()) return 1;
  atexit(StopTerminalAtExit);
  RunInstaller();
  DosExit(0);
}
