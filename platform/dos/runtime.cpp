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

// DOS has no request to end a program that the platform would pass on: Ctrl+C and
// Ctrl+Break are ignored (interrupt_handlers.cpp). The handler is kept all the same.
static StopHandler stopHandler;

void SetStopHandler(StopHandler handler) { stopHandler = handler; }
