#pragma once
// Two direct DOS file services.
#include <stdint.h>

// 0 writable, 1 read-only, 2 the attributes cannot be had (missing file or path).
uint16_t CheckReadOnly(const char* fileName);
// Renames oldName to newName: 0 done, 1 failed.
uint16_t RenameFile(const char* newName, const char* oldName);
