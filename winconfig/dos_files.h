#pragma once
// Direct DOS file services, and whether a file is there.
#include <stdint.h>

// 0 writable, 1 read-only, 2 the attributes cannot be had (missing file or path).
uint16_t CheckReadOnly(const char* fileName);
// Renames oldName to newName: 0 done, 1 failed.
uint16_t RenameFile(const char* newName, const char* oldName);
// A file counts as there unless the file layer finds nothing at its name: one that opens
// for reading, or one that is there but refused.
bool FileExists(const char* path);
// TRUE only when it opens for reading.
bool FileOpens(const char* path);
