#pragma once
// The bytes a terminal sends, decoded into what a PC keyboard and mouse driver report:
// keys as DOS gives them (a character, or 0 and a scan code) and mouse reports (xterm SGR
// ESC [ < b ; x ; y M/m and the older ESC [ M b x y).
#include <stddef.h>
#include <stdint.h>

enum class DecodeResult : uint8_t {
  Done,      // *input holds what the first *used bytes mean
  NeedMore,  // the bytes so far begin a sequence; wait for more, or decode after a pause
  Nothing,   // the first *used bytes mean nothing to the PC and are dropped
};

enum class MouseAction : uint8_t { Press, Release, Motion };

struct MouseReport {
  MouseAction action;
  uint8_t button;   // 0 left, 1 middle, 2 right, 3 none (motion without a button held)
  uint16_t column;  // terminal cell, counted from 1
  uint16_t row;
};

struct DecodedInput {
  bool isMouse;
  uint8_t ch;    // a key: its character; 0 for an extended key
  uint8_t scan;  // the extended key's scan code
  MouseReport mouse;
};

// Sequences longer than this are not ones a terminal sends for a key or the mouse.
constexpr size_t LongestSequence = 32;

// Decodes the start of bytes[0..length); length 0 answers NeedMore. Escape and the byte after
// it, come together, are one key, since terminals send Alt+key so: Alt and a letter, digit,
// -, = or [ gives that key's DOS code (0 and its scan code, which the menus and the entry
// field ignore), Alt+Backspace, Tab and Enter too; Escape and another character is dropped.
// Escape and Escape is the Escape key twice.
DecodeResult DecodeInput(const uint8_t* bytes, size_t length, DecodedInput* input, size_t* used);

// The same, once no further byte has come for a while: a lone Escape is the Escape key, an
// unfinished sequence after it is taken as Escape and the bytes after it (but Escape and [ or
// O alone are Alt+[ and Alt+O); an unfinished UTF-8 character is dropped. Never answers
// NeedMore for length > 0.
DecodeResult DecodeInputAfterPause(const uint8_t* bytes, size_t length, DecodedInput* input,
                                   size_t* used);

// The mouse driver's state: buttons (bit 0 left, bit 1 right, bit 2 middle) and the pointer
// in virtual coordinates, 8 units to a cell, on the 80x25 screen.
struct MouseState {
  uint16_t buttons;
  uint16_t x;
  uint16_t y;
};

// Moves state by one report; cells beyond the 80x25 screen count as its edge. Answers TRUE
// when the buttons changed.
bool ApplyMouseReport(MouseState* state, const MouseReport& report);

// The presses of one button since the driver was last asked (function 5), and where the last
// one was.
struct MousePresses {
  uint16_t count;
  uint16_t x;
  uint16_t y;
};

// The driver: its state and the presses of each button by function 5's numbers (0 left,
// 1 right, 2 middle). Every report is applied as it comes, as a driver's interrupt handler
// would: a press and its release that came in one read leave the buttons up and the press
// counted.
struct MouseDriverState {
  MouseState state;
  MousePresses presses[3];
};

void TakeMouseReport(MouseDriverState* driver, const MouseReport& report);
