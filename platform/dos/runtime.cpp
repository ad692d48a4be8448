// The run-time error of platform/runtime.h.
#include "platform/dos/dos_platform.h"
#include "platform/dos_services.h"
#include "platform/runtime.h"

[[noreturn]] void RuntimeError(const char* message) {
  GiveBackDisplay();
  DosWriteError(message);
  DosWriteError("\r\n");
  // Not the 0 of a finished run: the caller of the program may tell a run-time error.
  DosExit(1);
}

// DOS asks a program to end only by Ctrl+C and Ctrl+Break, and those are not taken as a
// request to end: no handler is ever called.
void SetStopHandler(StopHandler) {}
