// The terminal's mouse reports are the mouse driver. The terminal draws its own pointer, so
// showing and hiding only keeps the driver's show counter, and the text cursor's masks have
// nothing to change.
#include "platform/mouse_driver.h"

#include "platform/host/host_program.h"
#include "platform/host/terminal.h"

namespace {

bool exitHooked = false;
int showCounter = -1;  // the pointer is shown at 0

}  // namespace

void RunMouseExitHook() {
  if (!exitHooked) return;
  exitHooked = false;
  MouseHidePointer();
  uint16_t buttons;
  MouseReset(&buttons);
}

void StartMouseInterface() { exitHooked = true; }

bool MouseDriverInstalled() { return true; }

// The driver is always there: a terminal that sends no reports is a mouse never moved, and
// every menu works by keys as well. Whether a terminal reports is not known before it does.
uint16_t MouseReset(uint16_t* buttons) {
  ResetMouseState();
  showCounter = -1;
  *buttons = 3;  // terminals report left, middle and right
  return 0xFFFF;
}

void MouseShowPointer() {
  if (showCounter < 0) ++showCounter;
}

void MouseHidePointer() { --showCounter; }

void MouseGetState(uint16_t* buttons, uint16_t* x, uint16_t* y) {
  ServeStopRequest();
  bool drew = TerminalRefresh();
  if (!PumpInput(0) && !drew) PumpInput(10);  // the menus poll without pause
  ServeStopRequest();
  MouseState state = CurrentMouseState();
  *buttons = state.buttons;
  *x = state.x;
  *y = state.y;
}

void MouseGetPressInfo(uint16_t button, uint16_t* buttons, uint16_t* count, uint16_t* x,
                       uint16_t* y) {
  ServeStopRequest();
  TerminalRefresh();
  PumpInput(0);
  ServeStopRequest();
  MousePresses presses = TakeMousePresses(button);
  *buttons = CurrentMouseState().buttons;
  *count = presses.count;
  *x = presses.x;
  *y = presses.y;
}

void MouseSetPosition(uint16_t x, uint16_t y) { SetMousePosition(x, y); }

void MouseSetTextCursor(uint16_t, uint16_t, uint16_t) {}

void MouseGetTypeAndIrq(uint16_t* version, uint8_t* type, uint8_t* irq) {
  *version = 0x0800;
  *type = 4;  // PS/2, which reports interrupt line 0
  *irq = 0;
}

void MouseGetParameterTable(uint8_t*) {}
