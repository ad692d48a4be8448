#pragma once
// The installation's checks and steps, apart from how they are shown.
#include <stdint.h>

#include "control/run_outcome.h"
#include "winconfig/mouse_settings.h"

enum InstallStep : uint8_t { StepCopy, StepSetupInf, StepSystemIni, StepSettings };

// The progress text of a step, 30 characters: what the user sees while it runs.
const char* StepText(InstallStep step);

// Where the steps are shown: the progress screen, or lines on standard output.
struct StepReport {
  void (*started)(InstallStep step);
  void (*ended)(InstallStep step, bool done);
};

// A directory is held without a trailing backslash, except for a drive's root (C:\ or \),
// so that the names joined to it stay DOS names.
void DropTrailingBackslash(char* directory, uint16_t capacity);

// The checks that come before the confirmation: SYSTEM.INI and SETUP.INF there and
// writable. OutcomeDone when the installation may go on.
RunOutcome CheckInstallable(const char* windowsDir);

// Writes the settings section with settings into SYSTEM.INI of windowsDir, through a work
// file, so that the section on disk always holds whole values. TRUE when it is there.
bool SaveSettings(const MouseSettings& settings);

// Copies the driver into windowsDir, updates SETUP.INF and SYSTEM.INI and writes the
// settings section with settings in it, each step reported. Before the first change the
// state record says Pending with windowsDir, and after the last it says Installed
// (installState too), so that a run stopped at any moment resumes where it stood. On a
// failure the steps stop there, and the record stays Pending.
RunOutcome RunInstallSteps(const MouseSettings& settings, const StepReport& report);
