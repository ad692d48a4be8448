#include "control/main_sequence.h"

#include "control/control_state.h"
#include "control/installation.h"
#include "control/settings_menu.h"
#include "control/state_record.h"
#include "platform/dos_services.h"
#include "platform/mouse_driver.h"
#include "screen/screen_display.h"
#include "screen/screen_file.h"
#include "screen/text_screen.h"
#include "winconfig/commands.h"
#include "winconfig/dir_checks.h"
#include "winconfig/driver_copy.h"
#include "winconfig/settings_section.h"
#include "winconfig/text.h"

namespace {

void WriteErrorReport(const char* headline) {
  NewLine();
  WriteString(headline);
  NewLine();
  WriteString("               Please use your backup copy");
  NewLine();
  WriteString("               Press any key to return to DOS");
}

void WaitForKey() {
  uint16_t ch, scan;
  ReadKey(ch, scan);
}

// The screen file lies beside the program under its name with ".SCR". The name is cut at
// the first '.' anywhere in the path, a directory's included, as DOS programs of the kind
// have always done.
void DeriveScreenFileName() {
  uint16_t dot = ProgramPathSize;
  for (uint16_t i = 0; i < ProgramPathSize; ++i) {
    if (programPath[i] == '.') {
      dot = i;
      break;
    }
  }
  programPath[dot < ProgramPathSize ? dot : ProgramPathSize - 1] = '\0';
  TextAppend(programPath, ProgramPathSize, ".SCR", TextNoLimit);
}

// The state record confirmed against the disk, then the branch it asks for. A commit that
// a power cut stopped half-way is finished first, so that the checks see Windows whole.
void RunRecordedState() {
  if (installState != Fresh) {
    RecoverWorkFiles(windowsDir);
  }
  switch (installState) {
    case Fresh:
      MainMenu();
      break;
    case Pending:
      if (CheckWindowsDir(windowsDir) == 0) {
        InstallDriver();
      } else {
        installState = Fresh;
        MainMenu();
      }
      break;
    case Installed:
      if (!DriverInstalled(windowsDir)) {
        installState = Fresh;
        MainMenu();
      } else {
        ReadSettings(windowsDir, settings);
        SettingsMenu();
      }
      break;
  }
}

void MainSequence() {
  PrepareScreen();
  ClearScreen();
  NewLine();
  WriteString("TARVSET - version 1.0");
  NewLine();
  WriteString("Setup of the Tarvicor Mouse driver for Windows 3.x");
  NewLine();
  Delay(500);

  if (!DosProgramPath(programPath, ProgramPathSize)) {
    programPath[0] = '\0';
  }
  DeriveScreenFileName();

  if (OpenFile(programFile, programPath, false) != FileDone) {
    WriteErrorReport("ERROR REPORT - Your floppy has been corrupted");
    WaitForKey();
    return;
  }
  StartReading(programFile);
  if (!LoadScreens(programFile)) {
    WriteErrorReport("ERROR REPORT - A binary file has been corrupted");
    NewLine();
    WaitForKey();
    CloseFile(programFile);
    return;
  }
  CloseFile(programFile);
  PrepareScreen();

  if (!MousePresent) {
    ShowAndSelect(16, 1);
    return;
  }

  ReadStateRecord();
  settingsShown = false;
  RunRecordedState();
  WriteStateRecord();
  if (settingsShown) {
    WriteSettings(windowsDir, settings);
  }
}

}  // namespace

void Delay(uint16_t milliseconds) {
  const uint16_t ticks = milliseconds / 10;
  uint8_t hours, minutes, seconds, hundredths;
  DosGetTime(&hours, &minutes, &seconds, &hundredths);
  const uint16_t start = seconds * 100 + hundredths;
  uint16_t now;
  do {
    DosGetTime(&hours, &minutes, &seconds, &hundredths);
    now = seconds * 100 + hundredths;
    if (now < start) {
      now += 6000;
    }
  } while (now - start < ticks);
}

void RunInstaller() {
  StartMouseInterface();
  StartTextScreen();
  StartCommandExecution();
  StartMouseDetection();
  StartScreenDisplay();
  MainSequence();
  ReleaseScreens();
  RestoreScreen();
}
