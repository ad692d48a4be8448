#include "control/unattended.h"

#include "control/control_state.h"
#include "control/install_steps.h"
#include "control/memory_check.h"
#include "control/state_record.h"
#include "platform/dos_services.h"
#include "winconfig/boot_entries.h"
#include "winconfig/dir_checks.h"
#include "winconfig/driver_copy.h"
#include "winconfig/file_layer.h"
#include "winconfig/removal.h"
#include "winconfig/saved_values.h"
#include "winconfig/settings_section.h"
#include "winconfig/text.h"

namespace {

constexpr uint16_t StandardOutput = 1;
constexpr uint16_t StandardError = 2;
constexpr char LineEnd[] = "\r\n";

// A write to standard output that did not take all its bytes: a full disk under
// "> LOG.TXT", a full device, a pipe whose reader has gone.
bool outputLost = false;

void WriteLine(const char* text) {
  WriteOutput(text);
  WriteOutput(LineEnd);
}

void ReportStarted(InstallStep step) { WriteOutput(StepText(step)); }

void ReportEnded(InstallStep, bool done) { WriteLine(done ? "Done" : ""); }

constexpr StepReport ConsoleReport = {ReportStarted, ReportEnded};

// The last line: what happened, in the words of the screen that would have told it.
void WriteOutcome(RunOutcome outcome) {
  switch (outcome) {
    case OutcomeDone:
      WriteLine("Installation completed");
      return;
    case OutcomeNoDirectory:
      WriteOutput("Directory Not Found: Setup cannot change to the directory ");
      WriteOutput(windowsDir);
      WriteLine(". Nothing has been changed.");
      return;
    case OutcomeNoWinIni:
      WriteOutput("Not a Windows Directory: Setup found no WIN.INI in the directory ");
      WriteOutput(windowsDir);
      WriteLine(". Nothing has been changed.");
      return;
    case OutcomeNoSetupInf:
      WriteLine("SETUP.INF Not Found: the directory holds WIN.INI but not SYSTEM\\SETUP.INF. "
                "Nothing has been changed.");
      return;
    case OutcomeReadOnly:
      WriteLine("Windows Files Are Read-Only: SYSTEM.INI or SYSTEM\\SETUP.INF is marked "
                "read-only. Nothing has been changed.");
      return;
    case OutcomeFilesMissing:
      WriteLine("Windows Files Not Found: Setup cannot find SYSTEM.INI or SYSTEM\\SETUP.INF. "
                "Nothing has been changed.");
      return;
    case OutcomeNotCopied:
      WriteLine("Driver Not Copied: Setup could not copy TMOUSE.DRV into the SYSTEM directory "
                "of Windows. SETUP.INF and SYSTEM.INI have not been changed.");
      return;
    case OutcomeNotUpdated:
      WriteLine("Windows Files Not Updated: Setup could not finish updating SETUP.INF and "
                "SYSTEM.INI; each file is whole, either as it was or updated.");
      return;
    case OutcomeNothingToRemove:
      WriteLine("Nothing to Remove: Setup finds no record of what it replaced when it "
                "installed the driver in this directory. Nothing has been changed.");
      return;
    case OutcomeRemoved:
      WriteLine("Driver Removed: SYSTEM.INI and SETUP.INF name the drivers they named "
                "before the installation.");
      return;
    case OutcomeNotRemoved:
      WriteOutput("Driver Not Removed: Setup could not finish taking the driver out of "
                  "Windows; SYSTEM.INI and SETUP.INF are each whole, as they were or restored.");
      // Said only where it is so: [boot] may have named no driver that is there before.
      WriteLine(WindowsStarts(windowsDir) ? " Windows starts with a mouse driver that is there."
                                          : "");
      return;
    case OutcomeRemovalRefused:
      if (RefusedDriverName()[0] == 0) {
        WriteLine("Removal Refused: putting back the lines saved at the installation would "
                  "leave no mouse.drv= line in the [boot] section of SYSTEM.INI, and Windows "
                  "would not start. Nothing has been changed.");
        return;
      }
      WriteOutput("Removal Refused: putting back the lines saved at the installation would "
                  "make SYSTEM.INI name the mouse driver ");
      WriteOutput(RefusedDriverName());
      WriteLine(", which is not there, and Windows would not start. Nothing has been changed.");
      return;
    case OutcomeSavedRefused:
      WriteLine("Removal Refused: SYSTEM\\TMOUSE.SAV cannot be trusted: it was changed since "
                "the installation, is damaged, or was written by an earlier version of Setup. "
                "Nothing has been changed.");
      return;
  }
}

RunOutcome CheckDirectory() {
  switch (CheckWindowsDir(windowsDir)) {
    case 0:
      return OutcomeDone;
    case 1:
      return OutcomeNoDirectory;
    case 2:
      return OutcomeNoWinIni;
    default:
      return OutcomeNoSetupInf;
  }
}

// The program must know its own file: DOS 3.1 and later name it, and it must be there to
// be read (the record of this run is written into it).
bool ProgramFileKnown() {
  if (!DosProgramPath(programPath, ProgramPathSize)) {
    WriteLine("TARVSET cannot run here: it needs DOS 3.1 or later.");
    return false;
  }
  if (OpenFileForReading(programFile, programPath) != FileDone) {
    WriteOutput("TARVSET cannot read its own program file ");
    WriteOutput(programPath);
    WriteLine(".");
    return false;
  }
  CloseFile(programFile);
  return true;
}

RunOutcome Install(const CommandRequest& request) {
  RecoverWorkFiles(windowsDir);
  RunOutcome outcome = CheckDirectory();
  if (outcome != OutcomeDone) {
    return outcome;
  }
  outcome = CheckInstallable(windowsDir);
  if (outcome != OutcomeDone) {
    RecordState(Pending);
    return outcome;
  }
  SetDefaultSettings(settings);
  ApplyChosenSettings(request, settings);
  return RunInstallSteps(settings, ConsoleReport);
}

// The record forgets an installation only where it was made (the command line and the entry
// field both hold directories in upper case): one recorded for another directory stays.
void ForgetRecordedInstallation() {
  char removedFrom[WindowsDirSize];
  TextCopy(removedFrom, WindowsDirSize, windowsDir, WindowsDirSize);
  ReadStateRecord();
  const bool here = installState != Fresh &&
                    TextEqual(windowsDir, WindowsDirSize, removedFrom, WindowsDirSize);
  TextCopy(windowsDir, WindowsDirSize, removedFrom, WindowsDirSize);
  if (here) {
    RecordState(Fresh);
  }
}

RunOutcome Remove() {
  RecoverWorkFiles(windowsDir);
  switch (RemoveDriver(windowsDir)) {
    case RemovalOutcome::Removed:
      // The record first, TMOUSE.SAV last: a removal stopped in between leaves what the next
      // one finishes from. A record that cannot be written (a write-protected diskette)
      // stays as it is: the next start with menus finds no driver and starts afresh.
      ForgetRecordedInstallation();
      return DeleteSavedValues(windowsDir) ? OutcomeRemoved : OutcomeNotRemoved;
    case RemovalOutcome::NothingToRemove:
      return OutcomeNothingToRemove;
    case RemovalOutcome::SavedValuesRefused:
      return OutcomeSavedRefused;
    case RemovalOutcome::WouldBreakStart:
      return OutcomeRemovalRefused;
    case RemovalOutcome::NoWindows:
      return CheckDirectory();
    case RemovalOutcome::FilesMissing:
      return OutcomeFilesMissing;
    case RemovalOutcome::ReadOnly:
      return OutcomeReadOnly;
    case RemovalOutcome::NotUpdated:
      break;
  }
  return OutcomeNotRemoved;
}

}  // namespace

void WriteOutput(const char* text) {
  const uint16_t length = TextLength(text, TextNoLimit);
  uint16_t written = 0;
  if (DosWriteFile(StandardOutput, text, length, &written) != 0 || written != length) {
    outputLost = true;
  }
}

namespace {

uint8_t Run(const CommandRequest& request) {
  if (request.action == ActionUsage) {
    WriteOutput(UsageText());
    return 0;
  }
  if (request.action == ActionRefused) {
    WriteLine(request.problem);
    WriteOutput(LineEnd);
    WriteOutput(UsageText());
    return ExitBadCommandLine;
  }
  if (!ProgramFileKnown()) {
    return ExitCannotRunHere;
  }
  if (const uint32_t missing = MissingMemory(); missing != 0) {
    WriteMissingMemory(missing);
    return ExitCannotRunHere;
  }
  TextCopy(windowsDir, WindowsDirSize, request.directory, WindowsDirSize);
  DropTrailingBackslash(windowsDir, WindowsDirSize);

  const RunOutcome outcome = request.action == ActionRemove ? Remove() : Install(request);
  WriteOutcome(outcome);
  if (!StateRecordWritten()) {
    WriteLine(StateRecordLostText());
  }
  return OutcomeExitCode(outcome);
}

}  // namespace

// The work never depends on its log; a log that was lost is said where it can still be
// read, the error handle, which DOS leaves on the console under "> LOG.TXT".
uint8_t RunUnattended(const CommandRequest& request) {
  outputLost = false;
  const uint8_t exitCode = Run(request);
  if (outputLost) {
    const char* notice =
        "TARVSET could not write its log to standard output (a full disk or device, or a "
        "closed pipe); the work went on, and the exit code tells how it ended.\r\n";
    uint16_t written = 0;
    DosWriteFile(StandardError, notice, TextLength(notice, TextNoLimit), &written);
  }
  return exitCode;
}
