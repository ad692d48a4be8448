#pragma once
// Shared between the test platform's files; tests use test_platform.h.
#include <stdint.h>

enum class ScriptEventKind { Key, Mouse, Click, Pause, Stop };

struct ScriptEvent {
  ScriptEventKind kind;
  uint8_t ch, scan;          // Key
  uint16_t buttons, x, y;    // Mouse, Click: virtual coordinates; Stop: buttons the exit code
};

// The next event not yet taken, or nullptr when the script is used up. Only the keyboard and
// mouse polls ask: a stop request at the front is served here, as a wait for input serves it.
const ScriptEvent* ScriptPeek();
void ScriptTake();
// A poll that took nothing; enough of them in a row end the run as input exhausted.
void ScriptIdlePoll();
// Ends the current TestRun (1 exit, 2 run-time error, 3 input exhausted).
[[noreturn]] void EndTestRun(int ending);
void RecordExitCode(uint8_t code);
void RecordRuntimeError(const char* message);

// A Mouse or Click event reaching the driver.
void MouseApplyEvent(const ScriptEvent& event);
// Calls the registered stop handler, or without one ends the run with exitCode.
[[noreturn]] void ServeStopRequest(uint8_t exitCode);
void ResetTestStopHandler();
// A video memory write at offset, for the pointer's saved cell on the displayed page.
void NoteVideoWrite(uint16_t offset, uint16_t displayedPageOffset);
// What the mouse driver interface's hook does when the program ends.
void MouseRunExitHook();

void ResetTestKeyboardAndClock();
void ResetTestVideo();
void ResetTestMouse();
void ResetTestHeap();
