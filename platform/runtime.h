#pragma once
// What the language's run-time library gives the core: the heap and the run-time error.
#include <stddef.h>
#include <stdint.h>

// A heap block of size bytes, or nullptr when the heap is exhausted.
void* HeapAllocate(uint16_t size);
void HeapFree(void* block);

// Stops the program with a run-time error: gives the display back, prints the message
// ("heap overflow") and ends.
[[noreturn]] void RuntimeError(const char* message);

// What the program does when the system asks it to end (on Linux SIGTERM, or SIGHUP when the
// terminal is closed): its exit steps, then it ends with exitCode (on Linux 128 + the signal's
// number, as a shell reports a run the signal ended); it does not return. The platform calls
// it only at a wait for input (a keyboard or mouse poll), never inside another call. Without
// a handler the platform ends the program as the signal would.
using StopHandler = void (*)(uint8_t exitCode);
void SetStopHandler(StopHandler handler);
