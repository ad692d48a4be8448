// The run-time error of platform/runtime.h.
#include "platform/dos/dos_platform.h"
#include "platform/dos_services.h"
#include "platform/runtime.h"

[[noreturn]] void RuntimeError(const char* message) {
  GiveBackDisplay();
  DosWriteError(message);
  DosWriteError("\r\n");
  // The README's 7: the program cannot run here (its memory ran out). Not the 1 of a
  // command line not understood.
  DosExit(7);
}

// DOS has no request to end a program that the platform would pass on: Ctrl+C and
// Ctrl+Break are ignored (interrupt_handlers.cpp). The handler is kept all the same.
static StopHandler stopHandler;

void SetStopHandler(StopHandler handler) { stopHandler = handler; }
