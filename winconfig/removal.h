#pragma once
// Taking the driver out of a Windows directory again, with what the first installation
// saved (winconfig/saved_values.h) put back.
#include <stdint.h>

#include "winconfig/run_outcome.h"

// Restores both mouse.drv= lines of SYSTEM.INI to their saved values, takes the driver's
// entry out of SETUP.INF's pointing device section when the installation added it, drops
// every "[Tarvmouse]" section of SYSTEM.INI and gives both files the run of empty lines
// they ended with; every other line stays. Both files are written as work files and
// committed together first; only then is SYSTEM\TMOUSE.DRV deleted, or replaced by the
// tmouse.old the installation made, and last TMOUSE.SAV is deleted.
// TMOUSE.DRV (and a tmouse.old beside it) stays whenever the restored [boot] line names
// it; a tmouse.old that stood before the installation stays, one that a later
// installation made goes.
// Answers OutcomeRemoved (both files restored, the driver file dealt with, TMOUSE.SAV
// deleted); OutcomeNothingToRemove (no TMOUSE.SAV, or one that cannot be read whole:
// nothing changed); what WindowsDirOutcome or FilesWritableOutcome answer when the
// directory or its files are refused (nothing changed); or OutcomeNotRemoved. That one from
// an edit pass: nothing changed, no work file left. From the commit or a later step: each
// Windows file stands whole in its old or its new version, SYSTEM.INI names no driver file
// that is missing, and TMOUSE.SAV still stands, so that another call finishes the removal
// (each step may be repeated). A commit stopped by a power cut is finished first
// (RecoverWorkFiles).
RunOutcome RemoveDriver(const char* windowsDir);
