#include "control/removal_dialog.h"

#include "control/catalogue.h"
#include "control/control_state.h"
#include "control/screen_fields.h"
#include "control/state_record.h"
#include "winconfig/removal.h"
#include "winconfig/saved_values.h"

bool OfferRemoval() {
  if (ShowAndSelectAbout(ScreenConfirmRemoval, windowsDir) != RemovalRemove) {
    return false;
  }
  RunOutcome outcome = RemoveDriver(windowsDir);
  // The user asked for the removal, not to save: the section is left as the removal left it.
  settingsShown = false;
  if (outcome == OutcomeRemoved) {
    // The record first: TMOUSE.SAV, deleted last, is what a stopped removal finishes from.
    RecordState(Fresh);
    if (!DeleteSavedValues(windowsDir)) {
      outcome = OutcomeNotRemoved;
    }
  }
  const uint16_t screen = OutcomeEntryOf(outcome).removalScreen;
  ShowAndSelectAbout(screen != 0 ? screen : static_cast<uint16_t>(ScreenNotRemoved), windowsDir);
  return true;
}
