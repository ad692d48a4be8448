#pragma once
// The 80x25 text screen, the layer's own cursor and the keyboard. Coordinates count from
// 1: column 1..80, row 1..25. Nothing here reports an error: coordinates off the screen
// are quietly ignored.
#include <stdint.h>

extern bool MousePresent;   // a mouse driver answered its reset with 0FFFFh
extern bool ColourDisplay;  // decided from the start-up video mode

// Video mode, cursor shape, displayed page 0, MousePresent; cursor hidden at (1, 1).
void StartTextScreen();

void ClearScreen();   // blanks every character, keeps the attributes, cursor to (1, 1)
void ResetScreen();   // blank and attribute 07h in every cell, cursor to (1, 1)
void SelectBuffer(uint16_t page);  // 0: page 0 buffer, other: page 1 buffer
void ShowPage(uint16_t page);
void GotoXY(uint16_t column, uint16_t row);
void WriteCell(char ch, uint8_t attribute);
void WriteChar(char ch);
void ReadScreenChar(char& ch);
void NewLine();
// Writes text up to its first NUL or its capacity-th character.
void WriteString(const char* text, uint16_t capacity = 0xFFFF);
void WriteNumber(uint16_t value, uint16_t width);
void PaintAttribute(uint16_t row, uint16_t column, uint16_t height, uint16_t width, uint8_t attribute);
void ReadKey(uint16_t& ch, uint16_t& scan);
bool KeyPressed();
void HideCursor();
void ShowCursor(uint16_t shape);  // 1 block, other underline
void RestoreScreen();

// The layer's cursor, for callers that place text relative to it.
uint16_t CursorColumn();
uint16_t CursorRow();

// Extended key codes (ReadKey's scan with ch 0).
constexpr uint16_t ScanHome = 0x47, ScanUp = 0x48, ScanLeft = 0x4B, ScanRight = 0x4D,
                   ScanEnd = 0x4F, ScanDown = 0x50, ScanIns = 0x52, ScanDel = 0x53;
