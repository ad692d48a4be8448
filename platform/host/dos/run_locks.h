#pragma once
// One run at a time: advisory locks (flock) that a run holds until it ends, on its program
// file and on every folder it works in. flock belongs to the open file description, not to
// a handle the core opens and closes, so the locks stay while the core's files come and go.
//
// A folder is locked at the first file service that touches a file in it (open, create,
// delete, rename, attributes); the Windows directory is first touched by the installer's
// own checks, which only read, so a second run on it is refused before it changes
// anything. The program's own folder is left to the program file's lock.
#include <string>

#include "platform/host/dos/host_calls.h"

// Ends a run that another run stands in the way of, with the message as one line on stderr.
// Each platform sets its own way out; without one the process ends with status 1.
using RunRefusal = void (*)(const char* message);
void SetRunRefusal(RunRefusal refusal);

// Locks the program file folder/name for this run and keeps its folder out of the folder
// locks. FALSE with a one-line message when another run holds it or it cannot be opened.
bool TakeProgramLock(const std::string& folder, const std::string& name, std::string* message);
// Removes the working copies ".~name.PID.N" in folder that no live run holds.
void RemoveStaleWorkCopies(const std::string& folder, const std::string& name);
void RemoveStaleWorkCopies(const HostPlace& folder, const std::string& name);

// Before a file service touches folder (dosText names it in a message): 0, or the DOS error
// when the lock could not be asked for. Another run holding it ends this run.
uint16_t LockFolder(const HostPlace& folder, const std::string& dosText);
// A working copy (its descriptor, already locked) has taken target's place: when target
// was the locked program file, the lock goes on with the copy.
void CarryProgramLock(int fd, const HostPlace& target);
// Something on the disk changed in this run (the refusal's message says so).
void NoteChange();
// Back to the start: no folder locked (the program file's lock stays).
void ReleaseFolderLocks();
