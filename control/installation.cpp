#include "control/installation.h"

#include "control/control_state.h"
#include "control/install_steps.h"
#include "control/settings_menu.h"
#include "screen/entry_field.h"
#include "screen/screen_display.h"
#include "screen/text_screen.h"
#include "winconfig/dir_checks.h"
#include "winconfig/driver_copy.h"
#include "winconfig/settings_section.h"
#include "winconfig/text.h"

namespace {

constexpr uint16_t FrameLine = 0xBA;  // the double vertical line of the progress frame
constexpr uint16_t ProgressRow = 8;
// Where the progress lines stand when screen 9 has no frame line on row 8.
constexpr uint16_t FallbackProgressColumn = 5;
constexpr uint16_t ProgressTextLength = 30;
constexpr uint16_t CompletedRow = 16;

uint16_t progressColumn = FallbackProgressColumn;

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

uint16_t StepRow(InstallStep step) { return static_cast<uint16_t>(ProgressRow + 2 * step); }

void ShowStepStarted(InstallStep step) {
  GotoXY(progressColumn, StepRow(step));
  WriteString(StepText(step));
}

// A failed step keeps its dots until the failure screen replaces the display.
void ShowStepEnded(InstallStep, bool done) {
  if (done) {
    WriteString("Done");
  }
}

constexpr StepReport ProgressScreen = {ShowStepStarted, ShowStepEnded};

// Screens 18 and 19 show the typed directory and offer to type it again (TRUE) or to stop.
bool OfferRetype(uint16_t screen) {
  ShowScreen(screen);
  GotoXY(4, 9);
  WriteString(windowsDir, WindowsDirSize);
  return SelectFromMenu(screen, 1) != 2;
}

// The screen of an outcome that ends the run.
void ShowOutcome(RunOutcome outcome) {
  switch (outcome) {
    case OutcomeReadOnly:
      ShowAndSelect(10, 1);
      break;
    case OutcomeFilesMissing:
      ShowAndSelect(11, 1);
      break;
    case OutcomeNotCopied:
      ShowAndSelect(15, 1);
      break;
    case OutcomeNoSetupInf:
      ShowSetupInfMissing();
      break;
    default:
      ShowAndSelect(20, 1);
      break;
  }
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
    DropTrailingBackslash(windowsDir, WindowsDirSize);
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
  const RunOutcome installable = CheckInstallable(windowsDir);
  if (installable != OutcomeDone) {
    ShowOutcome(installable);
    return;
  }
  // Only the item that says so installs: a menu that could not be run answers 0.
  const uint16_t choice = ShowAndSelect(6, 1);
  if (choice == 2 || choice == 0) {
    return;
  }

  ShowScreen(9);
  progressColumn = FindProgressColumn();
  SetDefaultSettings(settings);
  const RunOutcome outcome = RunInstallSteps(settings, ProgressScreen);
  if (outcome != OutcomeDone) {
    ShowOutcome(outcome);
    return;
  }
  GotoXY(progressColumn, CompletedRow);
  WriteString("Installation completed");
  SelectFromMenu(9, 1);
  SettingsMenu();
}
