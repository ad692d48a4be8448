#include "control/run_outcome.h"

uint8_t OutcomeExitCode(RunOutcome outcome) {
  switch (outcome) {
    case OutcomeDone:
    case OutcomeRemoved:
      return 0;
    case OutcomeNoDirectory:
    case OutcomeNoWinIni:
      return 2;
    case OutcomeReadOnly:
      return 3;
    case OutcomeNoSetupInf:
    case OutcomeFilesMissing:
      return 4;
    case OutcomeNotCopied:
      return 5;
    case OutcomeNotUpdated:
    case OutcomeNotRemoved:
      return 6;
    case OutcomeNothingToRemove:
      return 8;
    case OutcomeRemovalRefused:
    case OutcomeSavedRefused:
      return 9;
  }
  return 6;
}
