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

// The platform calls the handler when the system asks the program to end, only at a wait for
// input (a keyboard or mouse poll), never inside another call. The handler runs the
// program's exit steps and does not return. Without a handler the platform ends as it does
// today.
using StopHandler = void (*)(uint8_t exitCode);
void SetStopHandler(StopHandler handler);
