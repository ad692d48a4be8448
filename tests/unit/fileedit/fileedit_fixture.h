#pragma once
// A temporary folder behind drive C: holding C:\WINDOWS\SYSTEM, the DOS personality's
// command interpreter for the discard commands, and host-side access to the files.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

#include "platform/host/dos/fault_hook.h"

class FileEditTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Host path of a path relative to the folder behind C: (forward slashes).
  std::string Host(const std::string& relative) const;
  void Write(const std::string& relative, const std::string& bytes);
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  // The DOS personality takes a missing owner write bit for the read-only attribute.
  void SetReadOnly(const std::string& relative);

  std::string root_;
};

// Fails the given host operations from the count-th of them on (1 the next one), with
// error; the rest run. Stopped by CountHostOperations and by TearDown.
void FailHostOperations(HostOperation operation, int error, uint32_t count = 1);
// Stops any failing; host operations of each kind are counted from here on.
void CountHostOperations();
uint32_t HostOperationsSeen(HostOperation operation);

// Bytes shown with escapes, so that a failing comparison tells where CR, LF and 1Ah stand.
std::string Shown(const std::string& bytes);
// The contents of a file under tests/golden/.
std::string Golden(const std::string& relative);

constexpr char WindowsDir[] = "C:\\WINDOWS";
