#pragma once
// The test platform: scripted keys, mouse and clock, an in-memory display, and the real
// file services of the DOS personality (map drives with MapDrive from
// platform/host/dos/drives.h).
#include <stdint.h>

// Back to the start: no input queued, no mouse driver, mode 3, clock at 0, the host
// environment replaced by an empty one, program path empty, video memory zero.
void TestPlatformReset();

// Input script, consumed in order. A key is waiting while the next event is a key; a mouse
// state event is taken by the next MouseGetState, and the last state taken persists.
void TestPushKey(uint8_t ch, uint8_t scan = 0);  // ch 0: extended key, scan its code
void TestPushText(const char* text);             // each character as a key
void TestPushMouse(uint16_t buttons, uint16_t column, uint16_t row);  // cell coordinates

// Runs procedure until it returns, the program ends (DosExit, RuntimeError), or the core
// waits for input after the script is used up. Answers TRUE when it returned normally.
bool TestRun(void (*procedure)());
// What ended the last TestRun: 0 returned, 1 exit, 2 run-time error, 3 input exhausted.
int TestLastRunEnding();
uint8_t TestLastExitCode();
const char* TestLastRuntimeError();

// The mouse driver: installed or not, the reset status, function 24h type, the table.
void TestSetMouse(bool installed, uint16_t resetStatus = 0xFFFF, uint8_t type = 4,
                  const uint8_t* parameterTable = nullptr);
bool TestMousePointerShown();

void TestSetVideoMode(uint8_t mode);
uint8_t TestVideoMode();
uint16_t TestCursorShape();
// Cells of the displayed page (or a given page): character and attribute.
char TestScreenChar(uint16_t column, uint16_t row, uint16_t page = 0);
uint8_t TestScreenAttr(uint16_t column, uint16_t row, uint16_t page = 0);
// One row of the page as text (80 characters, NUL-terminated, static buffer).
const char* TestScreenRow(uint16_t row, uint16_t page = 0);

// Environment strings (ended by nullptr) for the environment block, and the program path.
void TestSetEnvironment(const char* const* strings);
void TestSetProgramPath(const char* dosPath);
// Hundredths the clock moves on at each DosGetTime call.
void TestSetClockStep(uint16_t hundredths);
