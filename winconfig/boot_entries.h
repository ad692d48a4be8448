#pragma once
// The mouse.drv= entries of the [boot] and [boot.description] sections of SYSTEM.INI.

// Writes SYSTEM.TVB with both entries naming the driver. TRUE when both were replaced;
// FALSE: SYSTEM.INI unchanged and no work file left.
bool UpdateBootEntries(const char* windowsDir);
