#pragma once
// How DOS replaces a file: its rename (56h) never takes a name that is in use, so the old
// file steps aside first. Built on the seam's DOS services and the delete below alone, so
// that the same order also runs on the host's DOS personality, where the fault injection
// stops it at each of its steps.
#include <stdint.h>

// 41h: delete a file; each platform has its own.
uint16_t DosDeleteFile(const char* path);

// DosReplaceFile of platform/dos_services.h in DOS's order: currentName renamed to
// asideName, workName renamed to currentName, DOS's buffers written out, asideName
// deleted. Only the two renames' directory updates lie in the moment without a file at
// currentName. A stale asideName makes the first rename fail, with nothing changed.
uint16_t ReplaceInDosOrder(const char* workName, const char* currentName, const char* asideName);
