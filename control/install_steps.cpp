#include "control/install_steps.h"

#include "control/control_state.h"
#include "control/driver_step.h"
#include "control/state_record.h"
#include "winconfig/boot_entries.h"
#include "winconfig/dir_checks.h"
#include "winconfig/driver_copy.h"
#include "winconfig/settings_section.h"
#include "winconfig/setup_inf.h"
#include "winconfig/text.h"

namespace {

bool RunStep(InstallStep step, const StepReport& report, bool (*operation)(const char*),
             const char* windowsDir) {
  report.started(step);
  const bool done = operation(windowsDir);
  report.ended(step, done);
  return done;
}

}  // namespace

const char* StepText(InstallStep step) {
  switch (step) {
    case StepCopy:
      return "Copying files.................";
    case StepSetupInf:
      return "Updating SETUP.INF............";
    case StepSystemIni:
      return "Updating SYSTEM.INI file......";
    case StepSettings:
      break;
  }
  return "Creating [TARVMOUSE] keyword..";
}

void DropTrailingBackslash(char* directory, uint16_t capacity) {
  uint16_t length = TextLength(directory, capacity);
  const uint16_t root = length >= 2 && directory[1] == ':' ? 3 : 1;
  while (length > root && directory[length - 1] == '\\') {
    directory[--length] = 0;
  }
}

RunOutcome CheckInstallable(const char* windowsDir) {
  switch (CheckFilesWritable(windowsDir)) {
    case 0:
      return OutcomeDone;
    case 2:
      return OutcomeReadOnly;
    default:
      return OutcomeFilesMissing;
  }
}

bool SaveSettings(const MouseSettings& settings) { return WriteSettings(windowsDir, settings); }

RunOutcome RunInstallSteps(const MouseSettings& settings, const StepReport& report) {
  RecordState(Pending);
  // What the installation replaces is kept first, for a removal.
  report.started(StepCopy);
  const DriverStepResult driver = CopyDriverKeepingValues(windowsDir);
  report.ended(StepCopy, driver == DriverCopied || driver == DriverValuesStale);
  switch (driver) {
    case DriverCopied:
      break;
    case DriverNotCopied:
      return OutcomeNotCopied;
    case DriverLinesNotKept:
    case DriverValuesStale:
      return OutcomeNotUpdated;
  }
  if (!RunStep(StepSetupInf, report, UpdateSetupInf, windowsDir)) {
    return OutcomeNotUpdated;
  }
  if (!RunStep(StepSystemIni, report, UpdateBootEntries, windowsDir)) {
    // The SETUP.INF update waits for this one: without it, its work file is never to be put
    // in place.
    DiscardWorkFile(windowsDir, SetupInfFiles);
    return OutcomeNotUpdated;
  }
  // Windows would be left with a file that does not name the driver while the run says it
  // is installed: a replacement that did not happen fails like its update.
  if (!CommitWorkFiles(windowsDir, true)) {
    return OutcomeNotUpdated;
  }
  report.started(StepSettings);
  const bool sectionWritten = SaveSettings(settings);
  report.ended(StepSettings, sectionWritten);
  if (!sectionWritten) {
    return OutcomeNotUpdated;
  }
  RecordState(Installed);
  return OutcomeDone;
}
