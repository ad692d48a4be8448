#pragma once
// Shared between the test platform's files; tests use test_platform.h.
#include <stdint.h>

enum class ScriptEventKind { Key, Mouse, Pause };

struct ScriptEvent {
  ScriptEventKind kind;
  uint8_t ch, scan;          // Key
  uint16_t buttons, x, y;    // Mouse, virtual coordinates
};

// The next event not yet taken, or nullptr when the script is used up.
const ScriptEvent* ScriptPeek();
void ScriptTake();
// A poll that took nothing; enough of them in a row end the run as input exhausted.
void ScriptIdlePoll();
// Ends the current TestRun (1 exit, 2 run-time error, 3 input exhausted).
[[noreturn]] void EndTestRun(int ending);
void RecordExitCode(uint8_t code);
void RecordRuntimeError(const char* message);

void MouseApplyEvent(const ScriptEvent& event);
// What the mouse driver interface's hook does when the program ends.
void MouseRunExitHook();

void ResetTestKeyboardAndClock();
void ResetTestVideo();
void ResetTestMouse();
void ResetTestHeap();
