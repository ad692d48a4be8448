#pragma once
// How the work of a run ended. The checks of a Windows directory, an installation and a
// removal all answer with one of these codes; the control's catalogue (control/catalogue.h)
// says which screen each one shows, which exit code it ends with and which line a run
// without menus prints for it.
#include <stdint.h>

enum RunOutcome : uint8_t {
  OutcomeDone,              // installed
  OutcomeNoDirectory,       // the directory cannot be entered
  OutcomeNoWinIni,          // no WIN.INI in it
  OutcomeNoSetupInf,        // no SYSTEM\SETUP.INF in it
  OutcomeReadOnly,          // SYSTEM.INI or SETUP.INF read-only
  OutcomeFilesMissing,      // SYSTEM.INI or SETUP.INF cannot be examined
  OutcomeNotCopied,         // the driver could not be copied
  OutcomeNotUpdated,        // SETUP.INF or SYSTEM.INI could not be updated
  OutcomeNothingToRemove,   // no saved values of an installation to put back
  OutcomeRemoved,           // the driver is out of Windows again
  OutcomeNotRemoved,        // the removal could not be completed
  OutcomeSettingsReadOnly,  // the settings menu's values not saved: SYSTEM.INI read-only
  OutcomeSettingsNotSaved,  // the settings menu's values not saved for another cause
  OutcomeRemovalRefused,    // the lines put back would name a mouse driver that is not there
  OutcomeSavedRefused,      // TMOUSE.SAV is not to be believed
  OutcomeCount,             // not an outcome: how many there are
};
