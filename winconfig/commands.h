#pragma once
// DOS commands run through the command interpreter named by COMSPEC.
#include <stdint.h>

extern char CommandInterpreterPath[128];

// Finds the command interpreter in the environment; builds the default control blocks.
void StartCommandExecution();

// Runs " /C " command " " arguments through the interpreter and waits for it. TRUE when
// DOS loaded and ran the interpreter; FALSE when it refused, or when the tail would pass
// 126 characters (then nothing is run). The command's own outcome is not known.
bool RunCommand(const char* command, const char* arguments);
