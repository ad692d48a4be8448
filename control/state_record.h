#pragma once
// The state record inside the program file: the marker, the state letter, the directory.
#include <stdint.h>

constexpr uint16_t StateRecordSize = 77;

// The record as the program file holds it; the write-back rewrites these bytes on disk, so
// the next run starts with them. Volatile: every read must come from the loaded image, and
// the compiler may keep no folded or second copy of it.
extern volatile char StateRecord[StateRecordSize];

// Sets installState (and windowsDir for P and I) from the program's own record.
void ReadStateRecord();
// Rewrites the record in the program file from installState and windowsDir; silent.
void WriteStateRecord();
