#pragma once
// What the first installation into a Windows directory replaces, kept in SYSTEM\TMOUSE.SAV
// so that a removal can put it back. The file is plain text, one "key=value" a line:
//   boot=        the whole mouse.drv= line of [boot] as it was
//   description= the whole mouse.drv= line of [boot.description] as it was
//   entry=       1 when the pointing device section of SETUP.INF held the driver's entry
//   old=         what became of an older driver: "made" when the installation was to keep
//                TMOUSE.DRV as tmouse.old, "there" when a tmouse.old stood already (the
//                driver copy then overwrites TMOUSE.DRV), "none" when neither stood
//   systemend=   how many empty lines SYSTEM.INI ended with (the one after its last line
//   setupend=    end counted), and SETUP.INF: the edits add one and fold runs
#include <stdint.h>

// Room for a saved mouse.drv= line: its characters, EOL and NUL.
constexpr uint16_t SavedLineSize = 258;

enum OldDriver : uint8_t { NoOldDriver, OldDriverMade, OldDriverThere };

struct SavedValues {
  char bootLine[SavedLineSize];  // as ReadLine gives it: characters, EOL, NUL
  char descriptionLine[SavedLineSize];
  bool setupEntryHeld;
  OldDriver oldDriver;
  uint16_t systemEmptyEnd;
  uint16_t setupEmptyEnd;
};

// Keeps what the installation is about to replace; the installation calls it before the
// driver copy. TMOUSE.SAV is written as the work file SYSTEM\TMSAV.TVB and renamed into
// place only when complete. An existing TMOUSE.SAV is left as it is, so that a later
// installation keeps the values of the first. Nothing is saved (TRUE) where there is
// nothing worth keeping: the [boot] line already names the driver (an installation that
// did not save), or SYSTEM.INI lacks one of the two lines (the boot step will refuse).
// FALSE when a Windows file cannot be read, a mouse.drv= line does not fit SavedLineSize,
// or TMOUSE.SAV could not be written whole; then no TMOUSE.SAV of this call stands.
bool SaveReplacedValues(const char* windowsDir);

// Whether the last SaveReplacedValues wrote TMOUSE.SAV itself (none stood before).
bool ReplacedValuesSavedNow();

// TRUE when TMOUSE.SAV stands: an earlier installation kept its values.
bool SavedValuesKept(const char* windowsDir);

// After a driver copy that failed, takes back the TMOUSE.SAV this installation wrote, so
// that a failed installation leaves the directory as it found it, but only when the driver
// files stand as they did before the copy: no TMOUSE.DRV where there was none, no
// tmouse.old where the copy was to make one. TRUE when no TMOUSE.SAV stands.
bool ForgetSavedValuesOfFailedCopy(const char* windowsDir);

// The driver copy kept the driver it found as tmouse.old: TMOUSE.SAV must say so, whatever
// the look before the copy saw. Rewrites it when it says that no older driver stood. TRUE
// when TMOUSE.SAV says so now, or when none stands (nothing was saved).
bool NoteDriverBackupMade(const char* windowsDir);

enum DriverStepResult : uint8_t {
  DriverCopied,       // the values kept (where there were any to keep), the driver copied
  DriverNotCopied,    // no driver to copy, the values could not be kept, or the copy failed
  DriverValuesStale,  // copied, but TMOUSE.SAV could not be told of the driver it kept
};

// The installation's first step, in one call: with a driver beside the program, keeps what
// the installation replaces (SaveReplacedValues), copies the driver (CopyDriver), and
// makes the values this call saved say what the copy did with an older driver. When the
// copy fails, the values this call saved go again if the driver files stand as before.
DriverStepResult CopyDriverKeepingValues(const char* windowsDir);

// Fills values from TMOUSE.SAV. FALSE when it is not there, cannot be read, or lacks a key.
bool ReadSavedValues(const char* windowsDir, SavedValues& values);

// Deletes TMOUSE.SAV; TRUE when it is gone.
bool DeleteSavedValues(const char* windowsDir);

// TRUE when line is a mouse.drv= entry whose value names TMOUSE.DRV, with or without a
// path, in any case.
bool NamesDriverFile(const char* line);
