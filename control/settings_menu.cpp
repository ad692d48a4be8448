#include "control/settings_menu.h"

#include "control/control_state.h"
#include "control/removal_dialog.h"
#include "screen/screen_display.h"
#include "screen/text_screen.h"
#include "winconfig/settings_section.h"

namespace {

enum SettingField { FieldMouseType, FieldOrientation, FieldButtons };

constexpr uint16_t ValueRow = 17;
constexpr uint16_t FinishItem = 5;
constexpr uint16_t RemoveItem = 6;

const char* MouseTypeText(MouseType type) {
  switch (type) {
    case SerialCom1:
      return "Serial on COM1";
    case SerialCom2:
      return "Serial on COM2";
    case BusMouse:
      return "Tarvicor Bus Mouse";
    case InportMouse:
      return "Microsoft Inport Mouse";
    case Ps2Mouse:
      return "PS/2 Mouse";
  }
  return "";
}

const char* OrientationText(Orientation orientation) {
  switch (orientation) {
    case South:
      return "South";
    case North:
      return "North";
    case West:
      return "West";
    case East:
      return "East";
  }
  return "";
}

// Two columns right of the first ':' on row 17, or 0 when the row has none: the values are
// then not written, rather than written at a guessed place.
uint16_t FindValueColumn() {
  GotoXY(1, ValueRow);
  for (uint16_t count = 1; count <= 80; ++count) {
    char ch;
    ReadScreenChar(ch);
    if (ch == ':') {
      return count + 2 <= 80 ? count + 2 : 0;
    }
  }
  return 0;
}

void ShowSettingValues(SettingField last) {
  const uint16_t column = FindValueColumn();
  if (column == 0) {
    return;
  }
  GotoXY(column, ValueRow);
  WriteString(MouseTypeText(settings.type));
  if (last == FieldMouseType) {
    return;
  }
  GotoXY(column, ValueRow + 1);
  WriteString(OrientationText(settings.orientation));
  if (last == FieldOrientation) {
    return;
  }
  GotoXY(column, ValueRow + 2);
  WriteNumber(settings.buttons, 1);
}

}  // namespace

void SettingsMenu() {
  settingsShown = true;
  uint16_t choice = FinishItem;
  for (;;) {
    ShowScreen(12);
    ShowSettingValues(FieldButtons);
    choice = SelectFromMenu(12, choice);
    AllowEscape(true);
    switch (choice) {
      case 1:
        ChooseMouseType();
        break;
      case 2:
        ChooseOrientation();
        break;
      case 3:
        ChooseButtons();
        break;
      case 4:
        SetDefaultSettings(settings);
        break;
      case FinishItem:
        return;
      case RemoveItem:
        if (OfferRemoval()) {
          return;
        }
        break;
      default:
        // A screen with more items than the menu knows: nothing to do, ask again.
        break;
    }
    AllowEscape(false);
  }
}

void ChooseMouseType() {
  const uint16_t choice = ShowAndSelect(13, 1);
  if (choice >= 1 && choice <= 5) {
    settings.type = static_cast<MouseType>(choice - 1);
  }
}

void ChooseOrientation() {
  ShowScreen(14);
  ShowSettingValues(FieldMouseType);
  switch (SelectFromMenu(14, 1)) {
    case 1:
      settings.orientation = North;
      break;
    case 2:
      settings.orientation = South;
      break;
    case 3:
      settings.orientation = East;
      break;
    case 4:
      settings.orientation = West;
      break;
    default:
      break;
  }
}

void ChooseButtons() {
  ShowScreen(17);
  ShowSettingValues(FieldOrientation);
  switch (SelectFromMenu(17, 1)) {
    case 1:
      settings.buttons = 2;
      break;
    case 2:
      settings.buttons = 3;
      break;
    default:
      break;
  }
}
