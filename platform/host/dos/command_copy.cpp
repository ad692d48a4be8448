#include <stdio.h>

#include "platform/dos_errors.h"
#include "platform/dos_services.h"
#include "platform/host/dos/command_interpreter.h"
#include "platform/host/dos/dos_names.h"
#include "platform/host/dos/dos_path.h"
#include "platform/host/dos/file_services.h"

static void SayCopied(const CommandOutput& output, unsigned files) {
  char line[40];
  snprintf(line, sizeof line, "%9u file(s) copied", files);
  Say(output, line);
}

// The target's DOS path: a folder (or a drive, or nothing: the current directory) takes
// the source's name.
static bool TargetPath(const std::string& target, const DosLocation& source, std::string* path,
                       const CommandOutput& output) {
  std::string name = CanonicalDosName(source.name);
  if (target.empty()) {
    *path = name;
    return true;
  }
  DosLocation location;
  uint16_t error = LocateDosPath(target.c_str(), &location);
  if (error == DosErrorInvalidDrive) {
    Say(output, "Invalid drive");
    return false;
  }
  *path = target;
  if (error == DosErrorNone && location.isDirectory) {
    char last = target.back();
    if (last != '\\' && last != ':') *path += '\\';
    *path += name;
  }
  return true;
}

static bool SameFile(const DosLocation& a, const DosLocation& b) {
  return a.exists && b.exists && a.status.st_dev == b.status.st_dev &&
         a.status.st_ino == b.status.st_ino;
}

// Copies one file; a failed copy leaves no half-written target behind.
static bool CopyOne(const std::string& sourcePath, const std::string& targetPath,
                    const CommandOutput& output) {
  uint16_t from, to;
  uint16_t error = DosOpenWithAccess(sourcePath.c_str(), DosAccess::Read, &from);
  if (error != DosErrorNone) {
    Say(output, error == DosErrorTooManyOpenFiles ? "Too many open files"
                                                  : "File not found - " + sourcePath);
    return false;
  }
  error = DosCreateFile(targetPath.c_str(), &to);
  if (error != DosErrorNone) {
    DosCloseFile(from);
    Say(output, error == DosErrorAccessDenied ? "Access denied" : "File creation error");
    return false;
  }
  static char buffer[32768];
  const char* failure = nullptr;
  for (;;) {
    uint16_t got, put;
    if (DosReadFile(from, buffer, sizeof buffer, &got) != DosErrorNone) {
      failure = "Read fault";
      break;
    }
    if (got == 0) break;
    if (DosWriteFile(to, buffer, got, &put) != DosErrorNone || put != got) {
      failure = "Insufficient disk space";
      break;
    }
  }
  DosCloseFile(from);
  if (failure != nullptr) {
    DosDiscardFile(to);
  } else if (DosCloseFile(to) != DosErrorNone) {
    failure = "File creation error";
  }
  if (failure != nullptr) Say(output, failure);
  return failure == nullptr;
}

void RunCopy(const CommandArguments& arguments, const CommandOutput& output) {
  if (arguments.empty()) {
    Say(output, "Required parameter missing");
    return;
  }
  if (arguments.size() > 2) {
    Say(output, "Too many parameters - " + arguments[2]);
    return;
  }
  const std::string& sourcePath = arguments[0];
  DosLocation source;
  uint16_t error = LocateDosPath(sourcePath.c_str(), &source);
  if (error == DosErrorInvalidDrive) {
    Say(output, "Invalid drive");
    SayCopied(output, 0);
    return;
  }
  if (error != DosErrorNone || !source.exists || source.isDirectory || source.isDevice) {
    Say(output, "File not found - " + sourcePath);
    SayCopied(output, 0);
    return;
  }
  std::string targetPath;
  if (!TargetPath(arguments.size() == 2 ? arguments[1] : std::string(), source, &targetPath,
                  output)) {
    SayCopied(output, 0);
    return;
  }
  // Creating the target would empty the source first.
  DosLocation target;
  if (LocateDosPath(targetPath.c_str(), &target) == DosErrorNone && SameFile(source, target)) {
    Say(output, "File cannot be copied onto itself");
    SayCopied(output, 0);
    return;
  }
  SayCopied(output, CopyOne(sourcePath, targetPath, output) ? 1 : 0);
}
