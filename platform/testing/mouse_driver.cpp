// A scripted mouse driver. The pointer's visibility follows the driver's show counter:
// shown at 0, each hide takes one off, each show adds one up to 0.
#include <string.h>

#include "platform/mouse_driver.h"
#include "platform/testing/test_platform.h"
#include "platform/testing/test_state.h"

namespace {

bool installed = false;
bool exitHooked = false;
uint16_t resetStatus = 0xFFFF;
uint8_t mouseType = 4;
bool knowsParameterTable = false;
uint8_t parameterTable[16];
int showCounter = -1;
uint16_t buttons = 0, pointerX = 0, pointerY = 0;
int moves = 0;
uint16_t lastMoveX = 0, lastMoveY = 0;
uint16_t textCursorType = 0, textCursorStart = 0, textCursorEnd = 0;
int resets = 0;
int writesUnderPointer = 0;

// Function 5's counts by its button numbers: 0 left, 1 right, 2 middle (state bits 0, 1, 2).
struct Presses {
  uint16_t count, x, y;
};
Presses presses[3];

// The record of moves and of the text cursor stays, so a test can still read it after the exit
// hook has reset the driver.
void ResetDriver() {
  ++resets;
  showCounter = -1;
  buttons = 0;
  pointerX = 320;  // the middle of the 640 x 200 virtual screen
  pointerY = 96;
  memset(presses, 0, sizeof presses);
}

void CountPresses(uint16_t pressed, uint16_t x, uint16_t y) {
  for (int button = 0; button < 3; ++button) {
    // One bit to a button: pressed 5 counts a left and a middle press, both at the same place.
    if ((pressed & (1u << button)) == 0) continue;
    ++presses[button].count;
    presses[button].x = x;
    presses[button].y = y;
  }
}

}  // namespace

void ResetTestMouse() {
  installed = false;
  exitHooked = false;
  resetStatus = 0xFFFF;
  mouseType = 4;
  knowsParameterTable = false;
  memset(parameterTable, 0, sizeof parameterTable);
  showCounter = -1;
  buttons = pointerX = pointerY = 0;
  moves = 0;
  lastMoveX = lastMoveY = 0;
  textCursorType = textCursorStart = textCursorEnd = 0;
  resets = 0;
  writesUnderPointer = 0;
  memset(presses, 0, sizeof presses);
}

// A Click counts its presses but leaves buttons as it was, so it shows only in the press counts
// and the pointer's position.
void MouseApplyEvent(const ScriptEvent& event) {
  if (event.kind == ScriptEventKind::Click) {
    CountPresses(event.buttons, event.x, event.y);
  } else {
    // Only buttons going down count: with left held (1), an event of 3 gives 3 & ~1 = 2, one right
    // press. This must come before buttons takes the new state, or no press would be counted.
    CountPresses(uint16_t(event.buttons & ~buttons), event.x, event.y);
    buttons = event.buttons;
  }
  pointerX = event.x;
  pointerY = event.y;
}

void NoteVideoWrite(uint16_t offset, uint16_t displayedPageOffset) {
  if (!installed || showCounter != 0) return;
  // From 8 units a cell to 2 bytes a cell: the pointer at 320, 96 on page 0 is at 12 * 160 + 40 *
  // 2 = 2000, with the attribute at 2001.
  uint16_t cell = uint16_t(displayedPageOffset + (pointerY / 8) * 160 + (pointerX / 8) * 2);
  if (offset == cell || offset == cell + 1) ++writesUnderPointer;
}

// Does nothing unless StartMouseInterface was called and a driver is installed. EndTestRun calls
// it before it leaves the run.
void MouseRunExitHook() {
  if (exitHooked && installed) {
    MouseHidePointer();
    ResetDriver();
  }
}

void StartMouseInterface() { exitHooked = true; }

bool MouseDriverInstalled() { return installed; }

uint16_t MouseReset(uint16_t* buttonCount) {
  if (!installed) {
    *buttonCount = 0;
    return 0;
  }
  // Done whatever the status: one other than FFFFh still resets the driver, but comes with 0
  // buttons.
  ResetDriver();
  *buttonCount = resetStatus == 0xFFFF ? 2 : 0;
  return resetStatus;
}

// Stops at 0, so spare shows are not saved up and one hide is enough after them. Two hides in a
// row need two shows.
void MouseShowPointer() {
  if (showCounter < 0) ++showCounter;
}

void MouseHidePointer() { --showCounter; }

// Takes at most one event a call, in script order. A key at the front stays for the keyboard, and
// the call counts as idle.
void MouseGetState(uint16_t* buttonState, uint16_t* x, uint16_t* y) {
  const ScriptEvent* event = ScriptPeek();
  if (event != nullptr && event->kind != ScriptEventKind::Key) {
    // A pause is taken without touching the pointer. Other events are applied before ScriptTake,
    // which removes them.
    if (event->kind != ScriptEventKind::Pause) MouseApplyEvent(*event);
    ScriptTake();
  } else {
    ScriptIdlePoll();
  }
  *buttonState = buttons;
  *x = pointerX;
  *y = pointerY;
}

// Reads the counts only: the script moves on at MouseGetState and the keyboard polls.
void MouseGetPressInfo(uint16_t button, uint16_t* buttonState, uint16_t* count, uint16_t* x,
                       uint16_t* y) {
  *buttonState = buttons;
  if (button > 2) {
    *count = *x = *y = 0;
    return;
  }
  *count = presses[button].count;
  *x = presses[button].x;
  *y = presses[button].y;
  // The position stays, so a later call that answers count 0 still gives the place of the last
  // press.
  presses[button].count = 0;
}

void MouseSetPosition(uint16_t x, uint16_t y) {
  ++moves;
  lastMoveX = pointerX = x;
  lastMoveY = pointerY = y;
}

void MouseSetTextCursor(uint16_t type, uint16_t start, uint16_t end) {
  textCursorType = type;
  textCursorStart = start;
  textCursorEnd = end;
}

void MouseGetTypeAndIrq(uint16_t* version, uint8_t* type, uint8_t* irq) {
  *version = 0x0800;
  *type = mouseType;
  // Function 24h reports interrupt line 0 for a PS/2 mouse.
  *irq = mouseType == 4 ? 0 : mouseType == 2 ? 4 : 5;
}

void MouseGetParameterTable(uint8_t table[16]) {
  if (knowsParameterTable) memcpy(table, parameterTable, sizeof parameterTable);
}

// A table given here must hold 16 bytes; they are copied. The show counter, the press counts and
// the pointer stay as they are.
void TestSetMouse(bool isInstalled, uint16_t status, uint8_t type, const uint8_t* table) {
  installed = isInstalled;
  resetStatus = status;
  mouseType = type;
  knowsParameterTable = table != nullptr;
  if (table != nullptr) memcpy(parameterTable, table, sizeof parameterTable);
}

bool TestMousePointerShown() { return installed && showCounter == 0; }
int TestMouseMoves() { return moves; }

void TestMouseLastMove(uint16_t* x, uint16_t* y) {
  *x = lastMoveX;
  *y = lastMoveY;
}

void TestMouseTextCursor(uint16_t* type, uint16_t* start, uint16_t* end) {
  *type = textCursorType;
  *start = textCursorStart;
  *end = textCursorEnd;
}

int TestMouseResets() { return resets; }
int TestWritesUnderPointer() { return writesUnderPointer; }
