#pragma once
// Output for the small DOS test programs: what they print is read by the tests.
#include <stdint.h>

// Writes text to standard output.
void Print(const char* text);

// Writes value in decimal to standard output.
void PrintNumber(uint32_t value);

// Writes value in decimal, with its terminator, into the end of digits and returns where
// the number begins.
const char* Decimal(uint32_t value, char (&digits)[12]);
