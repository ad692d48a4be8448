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

void ResetDriver() {
  ++resets;
  showCounter = -1;
  buttons = 0;
  pointerX = 320;  // the middle of the 640 x 200 virtual screen
  pointerY = 96;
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
}

void MouseApplyEvent(const ScriptEvent& event) {
  buttons = event.buttons;
  pointerX = event.x;
  pointerY = event.y;
}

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
  ResetDriver();
  *buttonCount = resetStatus == 0xFFFF ? 2 : 0;
  return resetStatus;
}

void MouseShowPointer() {
  if (showCounter < 0) ++showCounter;
}

void MouseHidePointer() { --showCounter; }

void MouseGetState(uint16_t* buttonState, uint16_t* x, uint16_t* y) {
  const ScriptEvent* event = ScriptPeek();
  if (event != nullptr && event->kind != ScriptEventKind::Key) {
    if (event->kind == ScriptEventKind::Mouse) MouseApplyEvent(*event);
    ScriptTake();
  } else {
    ScriptIdlePoll();
  }
  *buttonState = buttons;
  *x = pointerX;
  *y = pointerY;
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
