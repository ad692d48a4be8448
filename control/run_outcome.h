#pragma once
// How a run's work ended: the dialogue turns it into a screen, the command line into an
// exit code.
#include <stdint.h>

enum RunOutcome : uint8_t {
  OutcomeDone,
  OutcomeNoDirectory,     // the directory cannot be entered
  OutcomeNoWinIni,        // no WIN.INI in it
  OutcomeNoSetupInf,      // no SYSTEM\SETUP.INF in it
  OutcomeReadOnly,        // SYSTEM.INI or SETUP.INF read-only
  OutcomeFilesMissing,    // SYSTEM.INI or SETUP.INF cannot be examined
  OutcomeNotCopied,       // the driver could not be copied
  OutcomeNotUpdated,      // SETUP.INF or SYSTEM.INI could not be updated
  OutcomeNothingToRemove, // no saved values of an installation to put back
  OutcomeRemoved,         // the driver is out of Windows again
  OutcomeNotRemoved,      // the removal could not be completed
  OutcomeRemovalRefused,  // the lines put back would name a mouse driver that is not there
  OutcomeSavedRefused,    // TMOUSE.SAV is not to be believed
};

// The exit code (ERRORLEVEL) of a run without menus that ended so.
uint8_t OutcomeExitCode(RunOutcome outcome);

// The exit codes that are not outcomes of the work.
constexpr uint8_t ExitBadCommandLine = 1;
constexpr uint8_t ExitCannotRunHere = 7;
