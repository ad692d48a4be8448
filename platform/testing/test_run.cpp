/*
 * Plays scripted input to the code under test and gets control back when that code ends the
 * program or waits with nothing left to come. TestRun marks a return point with setjmp, and
 * EndTestRun jumps back to it with the number of the ending. The pushes fill one queue that the
 * keyboard and mouse polls share through ScriptPeek and ScriptTake, so events are taken in the
 * order pushed. TestPlatformReset empties that queue and must come before the pushes.
 */
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <deque>

#include "platform/testing/test_platform.h"
#include "platform/testing/test_state.h"

namespace {

// Polls in a row that took nothing before a waiting core counts as stuck. A menu polls
// the keyboard and the mouse alternately, so this is a few thousand idle loop turns.
constexpr int IdlePollLimit = 20000;

std::deque<ScriptEvent> script;
int idlePolls = 0;

jmp_buf* activeRun = nullptr;
int lastEnding = 0;
uint8_t lastExitCode = 0;
char lastRuntimeError[256] = "";

}  // namespace

const ScriptEvent* ScriptPeek() {
  if (!script.empty() && script.front().kind == ScriptEventKind::Stop) {
    // Read before ScriptTake removes the event. ServeStopRequest does not return, so the polls do
    // not get to see a Stop event.
    uint8_t exitCode = uint8_t(script.front().buttons);
    ScriptTake();
    ServeStopRequest(exitCode);
  }
  return script.empty() ? nullptr : &script.front();
}

void ScriptTake() {
  if (!script.empty()) script.pop_front();
  idlePolls = 0;
}

void ScriptIdlePoll() {
  if (++idlePolls >= IdlePollLimit) {
    idlePolls = 0;
    EndTestRun(3);
  }
}

void EndTestRun(int ending) {
  // Must come before the jump. After the other endings the pointer is still as the core left it.
  if (ending == 1 || ending == 2) MouseRunExitHook();
  if (activeRun == nullptr) {
    fprintf(stderr, "test platform: the program ended outside TestRun (ending %d, %s)\n", ending,
            lastRuntimeError);
    abort();
  }
  // The ending must not be 0, the value that setjmp's first return gives.
  longjmp(*activeRun, ending);
}

void RecordExitCode(uint8_t code) { lastExitCode = code; }

void RecordRuntimeError(const char* message) {
  snprintf(lastRuntimeError, sizeof lastRuntimeError, "%s", message ? message : "");
}

bool TestRun(void (*procedure)(void*), void* context) {
  jmp_buf run;
  // Kept so that a TestRun inside another gives the outer return point back. It is not changed
  // after setjmp, so it still holds its value after the jump.
  jmp_buf* outer = activeRun;
  lastExitCode = 0;
  lastRuntimeError[0] = '\0';
  idlePolls = 0;
  activeRun = &run;
  int ending = setjmp(run);
  if (ending == 0) procedure(context);
  activeRun = outer;
  lastEnding = ending;
  return ending == 0;
}

bool TestRun(void (*procedure)()) {
  return TestRun([](void* context) { reinterpret_cast<void (*)()>(context)(); },
                 reinterpret_cast<void*>(procedure));
}

// The answer is recorded only if procedure returns; after DosExit the code recorded there stands.
bool TestRun(uint8_t (*procedure)()) {
  return TestRun(
      [](void* context) { RecordExitCode(reinterpret_cast<uint8_t (*)()>(context)()); },
      reinterpret_cast<void*>(procedure));
}

int TestLastRunEnding() { return lastEnding; }
uint8_t TestLastExitCode() { return lastExitCode; }
const char* TestLastRuntimeError() { return lastRuntimeError; }

void TestPlatformReset() {
  script.clear();
  idlePolls = 0;
  lastEnding = 0;
  lastExitCode = 0;
  lastRuntimeError[0] = '\0';
  ResetTestKeyboardAndClock();
  ResetTestVideo();
  ResetTestMouse();
  ResetTestHeap();
  ResetTestStopHandler();
}

void TestPushKey(uint8_t ch, uint8_t scan) {
  script.push_back({ScriptEventKind::Key, ch, ch == 0 ? scan : uint8_t(0), 0, 0, 0});
}

void TestPushText(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) TestPushKey(uint8_t(*p));
}

void TestPushMouse(uint16_t buttons, uint16_t column, uint16_t row) {
  // Cells count from 1: column 41 gives 320. A 0 gives 0 instead of wrapping to a huge position.
  uint16_t x = column > 0 ? uint16_t((column - 1) * 8) : 0;
  uint16_t y = row > 0 ? uint16_t((row - 1) * 8) : 0;
  script.push_back({ScriptEventKind::Mouse, 0, 0, buttons, x, y});
}

void TestPushClick(uint16_t buttons, uint16_t column, uint16_t row) {
  uint16_t x = column > 0 ? uint16_t((column - 1) * 8) : 0;
  uint16_t y = row > 0 ? uint16_t((row - 1) * 8) : 0;
  script.push_back({ScriptEventKind::Click, 0, 0, buttons, x, y});
}

void TestPushStopRequest(uint8_t exitCode) {
  script.push_back({ScriptEventKind::Stop, 0, 0, exitCode, 0, 0});
}

void TestPushPause() { script.push_back({ScriptEventKind::Pause, 0, 0, 0, 0, 0}); }

int TestEventsLeft() { return int(script.size()); }

// The scan code of an extended key already half read is not in the script and stays for the next
// read.
void TestDropScript() {
  script.clear();
  idlePolls = 0;
}
