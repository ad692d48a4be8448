#pragma once
// The program's one pass from start to exit.
#include <stdint.h>

// Runs every module's start-up and the main sequence; the platform's entry calls it and
// then ends the program with exit code 0.
void RunInstaller();

// Busy-waits until the DOS clock has moved on by milliseconds DIV 10 hundredths.
void Delay(uint16_t milliseconds);
