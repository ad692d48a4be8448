#include "platform/runtime.h"

#include <stdio.h>
#include <stdlib.h>

#include "platform/host/host_program.h"
#include "platform/host/terminal.h"

namespace {

StopHandler stopHandler = nullptr;

}  // namespace

void* HeapAllocate(uint16_t size) { return malloc(size != 0 ? size : 1); }

void HeapFree(void* block) { free(block); }

void RuntimeError(const char* message) {
  char line[160];
  snprintf(line, sizeof line, "Run-time error: %s", message != nullptr ? message : "");
  EndProgram(1, line);
}

void SetStopHandler(StopHandler handler) { stopHandler = handler; }

StopHandler TakeStopHandler() {
  StopHandler handler = stopHandler;
  stopHandler = nullptr;
  return handler;
}
