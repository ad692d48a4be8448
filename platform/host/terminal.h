#pragma once
// The terminal session behind the seam: it shows the displayed page of the video memory and
// turns what the terminal sends into keys and mouse reports.
#include <stdint.h>

#include "platform/host/key_decode.h"

// Takes the terminal over: ncursesw on standard input and output, the alternate screen,
// mouse reporting where the terminal has it, and handlers that give the terminal back on
// SIGINT, SIGTERM, SIGHUP and SIGQUIT. Answers FALSE, with a line on stderr, when ncurses
// cannot drive the terminal.
bool StartTerminal();
// Gives the terminal back as it was; does nothing when it is not taken.
void StopTerminal();

// TRUE when the terminal describes mouse reports (its terminfo has kmous).
bool TerminalReportsMouse();

// Draws the cells of the displayed page that differ from what the terminal shows, and the
// hardware cursor. Answers TRUE when anything was drawn: the program is not idle then, and
// a key the user gives in answer to the new screen must not be waited past.
bool TerminalRefresh();

// Reads what the terminal sends within milliseconds (0: only what is there), and returns as
// soon as it brought a key or a mouse report.
void PumpInput(int milliseconds);

bool KeyWaiting();
// The next byte of the keyboard buffer (an extended key is 0, then its scan code); 0 when
// the buffer is empty.
uint8_t TakeKeyByte();

// The mouse driver's state after the queued reports up to and including the next change of
// the buttons, so that a press and a release that came together are both seen.
MouseState TakeMouseState();
bool MouseReportWaiting();
// Resets the state (pointer at the centre, no button), drops queued reports; or moves it.
void ResetMouseState();
void SetMousePosition(uint16_t x, uint16_t y);
