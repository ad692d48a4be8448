#pragma once
// What the Linux program's entry tells the platform, and its one way out.

// The start-up video mode: 7 (monochrome) or 3; video memory blank with attribute 07h.
void StartVideoMemory(bool monochrome);

// The program file's name without folder; DosProgramPath gives it on drive A:.
void SetProgramFileName(const char* name);

// The arguments after the program's name, as the command tail DosCommandTail gives. FALSE
// when they do not fit into the 126 characters of a DOS command tail.
bool SetCommandLine(int argc, char** argv);

// The mouse driver's exit hook, when StartMouseInterface installed it: hide and reset.
void RunMouseExitHook();

// Runs the exit hook, gives the terminal back, writes message (if any) as one line on
// stderr and ends the process with status.
[[noreturn]] void EndProgram(int status, const char* message);

// Ends the run that another run's lock refuses (run_locks.h): one line on stderr, status 1.
[[noreturn]] void RefuseRun(const char* message);
