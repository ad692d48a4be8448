/*
 * Carries out ren: it checks the two parameters, takes the folder from the old path and hands both
 * full names to DosRenameFile, answering a refusal with a message through Say.
 */
#include "platform/dos_errors.h"
#include "platform/dos_services.h"
#include "platform/host/dos/command_interpreter.h"
#include "platform/host/dos/dos_path.h"

void RunRename(const CommandArguments& arguments, const CommandOutput& output) {
  if (arguments.size() < 2) {
    Say(output, "Required parameter missing");
    return;
  }
  if (arguments.size() > 2) {
    Say(output, "Too many parameters - " + arguments[2]);
    return;
  }
  const std::string& oldPath = arguments[0];
  const std::string& newName = arguments[1];
  // The new name stays in the old one's folder: it carries no drive and no path.
  if (newName.find_first_of("\\:") != std::string::npos) {
    Say(output, "Invalid parameter");
    return;
  }
  DosLocation from;
  uint16_t error = LocateDosPath(oldPath.c_str(), &from);
  if (error == DosErrorInvalidDrive) {
    Say(output, "Invalid drive");
    return;
  }
  std::string folder, oldName;
  SplitFolder(oldPath, &folder, &oldName);
  // Directories are refused here because DosRenameFile itself would rename one in place. With
  // "C:\DIR\OLD.TXT" and "NEW.TXT" the target becomes "C:\DIR\NEW.TXT".
  if (error != DosErrorNone || !from.exists || from.isDirectory ||
      DosRenameFile(oldPath.c_str(), (folder + newName).c_str()) != DosErrorNone)
    Say(output, "Duplicate file name or file not found");
}
