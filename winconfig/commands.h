#pragma once
// DOS commands run through the command interpreter named by COMSPEC.
#include <stdint.h>

// COMSPEC's value, or "COMMAND.COM" (current directory) when the environment has none.
// Empty when the value does not fit: a cut path could name another program, so nothing is
// loaded then and RunCommand answers FALSE.
extern char CommandInterpreterPath[128];

// Finds the command interpreter in the environment; builds the default control blocks.
void StartCommandExecution();

// The tail that RunCommand built last: count byte, text, CR. Count 0 after a refused
// command. For diagnostics and tests; it changes with every call.
const uint8_t* LastCommandTail();

// Runs " /C " command " " arguments through the interpreter and waits for it. TRUE when
// DOS loaded and ran the interpreter; FALSE when it refused, or when the tail would pass
// 126 characters (then nothing is run). The command's own outcome is not known.
bool RunCommand(const char* command, const char* arguments);

// The memory the command interpreter needs beside the program: when it is an .EXE (by its
// "MZ", whatever its name) all of its file after the header and the minimum allocation the
// header asks for, when it is a .COM the whole file with room for its stack; either way the
// program segment prefix and 16 KB for the command's own work (a copy's buffer). 0 when
// its file cannot be read.
uint32_t InterpreterMemoryNeed();
