#include "control/installation.h"

#include "control/control_state.h"
#include "control/settings_menu.h"
#include "screen/entry_field.h"
#include "screen/screen_display.h"
#include "screen/text_screen.h"
#include "winconfig/boot_entries.h"
#include "winconfig/dir_checks.h"
#include "winconfig/driver_copy.h"
#include "winconfig/saved_values.h"
#include "winconfig/settings_section.h"
#include "winconfig/setup_inf.h"
#include "winconfig/text.h"

namespace {

constexpr uint16_t FrameLine = 0xBA;  // the double vertical line of the progress frame
constexpr uint16_t ProgressRow = 8;
// Where the progress lines stand when screen 9 has no frame line on row 8.
constexpr uint16_t FallbackProgressColumn = 5;
constexpr uint16_t ProgressTextLength = 30;

enum InstallStep { StepCopy, StepSetupInf, StepSystemIni };

void ShowStepError(InstallStep step) {
  ShowAndSelect(step == StepCopy ? 15 : 20, 1);
}

// Two columns right of the frame line on row 8, found on the drawn screen so that the
// screen's author may move the frame.
uint16_t FindProgressColumn() {
  GotoXY(1, ProgressRow);
  for (uint16_t count = 1; count <= 80; ++count) {
    char ch;
    ReadScreenChar(ch);
    if (static_cast<uint8_t>(ch) == FrameLine) {
      const uint16_t column = count + 2;
      return column + ProgressTextLength + 4 - 1 <= 80 ? column : FallbackProgressColumn;
    }
  }
  return FallbackProgressColumn;
}

void ShowProgress(uint16_t column, uint16_t row, const char* text) {
  GotoXY(column, row);
  WriteString(text);
}

// Screens 18 and 19 show the typed directory and offer to type it again (TRUE) or to stop.
bool OfferRetype(uint16_t screen) {
  ShowScreen(screen);
  GotoXY(4, 9);
  WriteString(windowsDir, WindowsDirSize);
  return SelectFromMenu(screen, 1) != 2;
}

}  // namespace

void ShowSetupInfMissing() {
  ShowAndSelect(DetectedMouseKind == 4 ? 7 : 8, 1);
}

void MainMenu() {
  for (;;) {
    if (ShowAndSelect(1, 1) != 1) {
      uint16_t leaving = 4;
      if (DetectedMouseKind == 4) {
        leaving = 2;
      } else if (DetectedMouseKind == 2) {
        leaving = 3;
      }
      ShowAndSelect(leaving, 1);
      return;
    }
    if (EnterDirectory()) {
      return;
    }
  }
}

bool EnterDirectory() {
  TextCopy(windowsDir, WindowsDirSize, "C:\\WINDOWS", TextNoLimit);
  for (;;) {
    ShowScreen(5);
    if (!EditField(FieldPath, 21, 9, 64, windowsDir)) {
      return false;
    }
    RecoverWorkFiles(windowsDir);
    switch (CheckWindowsDir(windowsDir)) {
      case 0:
        installState = Pending;
        InstallDriver();
        return true;
      case 1:
        if (!OfferRetype(18)) {
          return true;
        }
        break;
      case 2:
        if (!OfferRetype(19)) {
          return true;
        }
        break;
      default:
        ShowSetupInfMissing();
        return true;
    }
  }
}

void InstallDriver() {
  switch (CheckFilesWritable(windowsDir)) {
    case 2:
      ShowAndSelect(10, 1);
      return;
    case 1:
      ShowAndSelect(11, 1);
      return;
    default:
      break;
  }
  if (ShowAndSelect(6, 1) == 2) {
    return;
  }

  ShowScreen(9);
  const uint16_t column = FindProgressColumn();

  ShowProgress(column, 8, "Copying files.................");
  if (!SaveReplacedValues(windowsDir)) {
    ShowStepError(StepSystemIni);
    return;
  }
  if (!CopyDriver(windowsDir)) {
    ShowStepError(StepCopy);
    return;
  }
  WriteString("Done");

  ShowProgress(column, 10, "Updating SETUP.INF............");
  if (!UpdateSetupInf(windowsDir)) {
    ShowStepError(StepSetupInf);
    return;
  }
  WriteString("Done");

  ShowProgress(column, 12, "Updating SYSTEM.INI file......");
  if (!UpdateBootEntries(windowsDir)) {
    ShowStepError(StepSystemIni);
    return;
  }
  WriteString("Done");

  // Windows would be left with a file that does not name the driver while the screen says
  // it is installed: a replacement that did not happen fails like its update.
  if (!CommitWorkFiles(windowsDir, true)) {
    ShowStepError(StepSystemIni);
    return;
  }

  ShowProgress(column, 14, "Creating [TARVMOUSE] keyword..");
  const bool sectionCreated = CreateSettingsSection(windowsDir);
  WriteString("Done");
  if (sectionCreated) {
    CommitWorkFiles(windowsDir, false);
  }

  ShowProgress(column, 16, "Installation completed");
  installState = Installed;
  SelectFromMenu(9, 1);

  SetDefaultSettings(settings);
  SettingsMenu();
}
