#include "control/removal_dialog.h"

#include "control/control_state.h"
#include "control/state_record.h"
#include "screen/screen_display.h"
#include "winconfig/removal.h"
#include "winconfig/saved_values.h"

namespace {

constexpr uint16_t ConfirmScreen = 21;
constexpr uint16_t RemoveItem = 2;

uint16_t ResultScreen(RemovalOutcome outcome) {
  switch (outcome) {
    case RemovalOutcome::Removed:
      return 22;
    case RemovalOutcome::NothingToRemove:
      return 23;
    case RemovalOutcome::SavedValuesRefused:
    case RemovalOutcome::WouldBreakStart:
      return 25;
    case RemovalOutcome::NoWindows:
    case RemovalOutcome::FilesMissing:
    case RemovalOutcome::ReadOnly:
    case RemovalOutcome::NotUpdated:
      break;
  }
  return 24;
}

}  // namespace

bool OfferRemoval() {
  if (ShowAndSelect(ConfirmScreen, 1) != RemoveItem) {
    return false;
  }
  RemovalOutcome outcome = RemoveDriver(windowsDir);
  // The user asked for the removal, not to save: the section is left as the removal left it.
  settingsShown = false;
  if (outcome == RemovalOutcome::Removed) {
    // The record first: TMOUSE.SAV, deleted last, is what a stopped removal finishes from.
    RecordState(Fresh);
    if (!DeleteSavedValues(windowsDir)) {
      outcome = RemovalOutcome::NotUpdated;
    }
  }
  ShowAndSelect(ResultScreen(outcome), 1);
  return true;
}
