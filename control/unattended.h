#pragma once
// A run without menus, screen or keys, for batch files and scripts: the command line says
// what to do, each step is one line on standard output, and the exit code tells the outcome.
#include <stdint.h>

#include "control/command_line.h"
#include "winconfig/run_outcome.h"

// Carries out request (ActionUsage, ActionRefused, ActionInstall or ActionRemove) and
// answers the exit code. Standard output that does not take the log changes neither the
// work nor the exit code; a line on standard error (DOS handle 2) then says so.
uint8_t RunUnattended(const CommandRequest& request);

// Writes text to standard output (DOS handle 1) as it stands: a batch file's "> LOG.TXT"
// takes it. WriteLine adds CR LF.
void WriteOutput(const char* text);
void WriteLine(const char* text);
// Writes text with name in place of each "%s", without a line end.
void WriteTextAbout(const char* text, const char* name);
// The catalogue's line of outcome about directory, with its line end.
void WriteOutcomeLine(RunOutcome outcome, const char* directory);
