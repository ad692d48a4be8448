#pragma once
// Real temporary folders behind drives A:, C: and D: of the DOS personality.
#include <gtest/gtest.h>
#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <vector>

class HostDosTest : public ::testing::Test {
 protected:
  // A: is root/a, C: is root/c (current, at its root), D: is root/d; all empty.
  void SetUp() override;
  void TearDown() override;

 public:
  // Host path of a path relative to the temporary root (forward slashes).
  std::string Host(const std::string& relative) const;
  void Write(const std::string& relative, const std::string& bytes, mode_t mode = 0644);
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void MakeFolder(const std::string& relative);
  // The names in a folder, sorted.
  std::vector<std::string> Listing(const std::string& relative) const;
  // Every path below the root with its content, to show that nothing changed.
  std::string Snapshot() const;
  void Reset(const std::string& relative);

  std::string root_;
};

// The text the DOS services fill in, or "" on failure.
std::string Resolved(const char* dosPath, unsigned* error = nullptr);
std::string CurrentDirectory(uint8_t drive = 0);
// Runs COMMAND.COM with the tail text (count byte and CR added); answers the DOS result.
uint16_t RunInterpreter(const std::string& text, const char* program = "Z:\\COMMAND.COM");
