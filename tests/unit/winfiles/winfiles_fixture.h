#pragma once
// Real temporary folders behind the DOS drives, the command interpreter of the DOS
// personality, and a record of every command tail it is handed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/dos/fault_hook.h"

class WinFilesTest : public ::testing::Test {
 protected:
  // C: is a fresh temporary folder and the current drive; COMSPEC names Z:\COMMAND.COM;
  // the command module is started and the record of commands is empty.
  void SetUp() override;
  void TearDown() override;

  // Host path of a path relative to the folder behind C: (forward slashes).
  std::string Host(const std::string& relative) const;
  void Write(const std::string& relative, const std::string& bytes);
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void MakeFolder(const std::string& relative);
  // The DOS personality takes a missing owner write bit for the read-only attribute.
  void SetReadOnly(const std::string& relative, bool readOnly);
  // WINDOWS with WIN.INI, SYSTEM.INI and SYSTEM/SETUP.INF.
  void MakeWindowsDir(const std::string& relative = "WINDOWS");
  // A second temporary folder mapped as letter.
  std::string MapExtraDrive(char letter);

  // Tail texts (without count byte and CR) of the commands run since SetUp, in order.
  const std::vector<std::string>& Commands() const;
  void ForgetCommands();
  // Asked before every host operation, with the tail text of the command being run (empty
  // outside commands): an errno value makes the operation fail.
  void InjectFault(std::function<int(HostOperation, const std::string& tail)> fault);

  std::string root_;
  std::vector<std::string> extraFolders_;
};

// Text of the tail RunCommand built last.
std::string LastTailText();

// A DOS file handle can still be had: checks that leak handles exhaust the table.
bool HandleAvailable();
