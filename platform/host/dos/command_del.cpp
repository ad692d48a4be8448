#include <errno.h>

#include "platform/dos_errors.h"
#include "platform/host/dos/command_interpreter.h"
#include "platform/host/dos/dos_names.h"
#include "platform/host/dos/dos_path.h"
#include "platform/host/dos/file_services.h"
#include "platform/host/dos/host_calls.h"

// DOS asks before it empties a folder; with no console to answer, the answer is no.
static void RefuseAll(const CommandOutput& output) {
  Say(output, "All files in directory will be deleted!");
  Say(output, "Are you sure (Y/N)?");
}

static void DeleteMatching(const DosLocation& folder, const std::string& folderText,
                           const std::string& fileName, const CommandOutput& output) {
  char pattern[DosPatternSize];
  if (!MakeDosPattern(fileName, pattern)) {
    Say(output, "File not found");
    return;
  }
  if (PatternTakesAll(pattern)) {
    RefuseAll(output);
    return;
  }
  std::vector<std::string> names;
  if (HostListDirectory(folder.file, &names) != 0) {
    Say(output, "Path not found");
    return;
  }
  bool matched = false, denied = false;
  for (const std::string& name : names) {
    if (!MatchesDosPattern(pattern, name)) continue;
    // Each name found again by the one lookup rule, so that del *.INI treats a name as
    // del SYSTEM.INI would.
    DosLocation file;
    if (LocateDosPath((folderText + name).c_str(), &file) != DosErrorNone || file.isDirectory ||
        (!file.exists && !file.ambiguous))
      continue;
    matched = true;
    if (DeleteDosFile(file) != DosErrorNone) denied = true;
  }
  if (!matched) Say(output, "File not found");
  if (denied) Say(output, "Access denied");
}

void RunDelete(const CommandArguments& arguments, const CommandOutput& output) {
  if (arguments.empty()) {
    Say(output, "Required parameter missing");
    return;
  }
  if (arguments.size() > 1) {
    Say(output, "Too many parameters - " + arguments[1]);
    return;
  }
  const std::string& fileName = arguments[0];
  std::string folderText, name;
  SplitFolder(fileName, &folderText, &name);
  DosLocation folder;
  uint16_t error = LocateDosPath(folderText.empty() ? "." : folderText.c_str(), &folder);
  if (error == DosErrorInvalidDrive) {
    Say(output, "Invalid drive");
    return;
  }
  if (error != DosErrorNone || !folder.isDirectory) {
    Say(output, "Path not found");
    return;
  }
  if (name.empty() || name == ".") {
    RefuseAll(output);
    return;
  }
  if (HasWildcards(name)) {
    DeleteMatching(folder, folderText, name, output);
    return;
  }
  DosLocation file;
  if (LocateDosPath(fileName.c_str(), &file) != DosErrorNone ||
      (!file.exists && !file.isDevice && !file.ambiguous)) {
    Say(output, "File not found");
  } else if (file.isDirectory) {
    RefuseAll(output);  // del of a folder is del of every file in it
  } else if (DeleteDosFile(file) != DosErrorNone) {
    Say(output, "Access denied");
  }
}
