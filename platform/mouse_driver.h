#pragma once
// The DOS mouse driver (INT 33h). Positions are virtual coordinates, 8 units to a text cell.
#include <stdint.h>

// Installs the exit hook that hides the pointer and resets the mouse however the program
// ends, and finds out whether a driver is there (INT 33h vector set, not an IRET).
// Called once, first of all start-ups.
void StartMouseInterface();
bool MouseDriverInstalled();

// 0: reset; answers the status (0FFFFh when a mouse is there) and the button count.
uint16_t MouseReset(uint16_t* buttons);
// 1, 2: show and hide the pointer.
void MouseShowPointer();
void MouseHidePointer();
// 3: button state (bit 0 left, bit 1 right, bit 2 middle) and position.
void MouseGetState(uint16_t* buttons, uint16_t* x, uint16_t* y);
// 5: current button state, presses of button (0 left, 1 right, 2 middle) since the last
// call (the driver resets the count), and the position of the last press.
void MouseGetPressInfo(uint16_t button, uint16_t* buttons, uint16_t* count, uint16_t* x, uint16_t* y);
// 4: move the pointer.
void MouseSetPosition(uint16_t x, uint16_t y);
// 0Ah: text cursor; type 0 is the software cursor with screen mask start and cursor mask
// end, type 1 the hardware cursor with scan lines start to end.
void MouseSetTextCursor(uint16_t type, uint16_t start, uint16_t end);
// 24h: driver version, mouse type (1 bus, 2 serial, 3 InPort, 4 PS/2) and interrupt line.
void MouseGetTypeAndIrq(uint16_t* version, uint8_t* type, uint8_t* irq);
// 246Ch: fills the driver's 16-byte parameter table; a driver that does not know the
// function leaves it as it was.
void MouseGetParameterTable(uint8_t table[16]);
