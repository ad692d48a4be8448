#pragma once
// Our own command interpreter, run where DOS would load COMMAND.COM: it knows the built-in
// commands copy, del and ren and nothing else, and never starts a host program.
#include <stdint.h>

#include <string>
#include <vector>

// Where a command's messages go: a DOS handle (a file or a device), or nowhere.
struct CommandOutput {
  bool open = false;
  uint16_t handle = 0;
};
// Writes message and CR LF.
void Say(const CommandOutput& output, const std::string& message);

// The command line after "/C": redirection, then the command.
void RunCommandLine(const std::string& line);

// The built-in commands, given their parameters (switches already refused).
using CommandArguments = std::vector<std::string>;
void RunCopy(const CommandArguments& arguments, const CommandOutput& output);
void RunDelete(const CommandArguments& arguments, const CommandOutput& output);
void RunRename(const CommandArguments& arguments, const CommandOutput& output);

// "C:\DIR\NAME" into the folder part "C:\DIR\" and the name "NAME".
void SplitFolder(const std::string& path, std::string* folder, std::string* name);
