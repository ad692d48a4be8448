/*
 * Gives a test its own folder under /tmp, with a, c and d in it mapped as drives A:, C: and D:,
 * and removes it afterwards. The member helpers take paths relative to that folder and use the
 * host's file system directly, so they show what the DOS calls left there. SetUp has to run first,
 * as it sets the root they build on.
 */
#include "hostdos_fixture.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos_services.h"
#include "platform/host/dos/drives.h"
#include "platform/host/dos/fault_hook.h"

namespace fs = std::filesystem;

void HostDosTest::SetUp() {
  UnmapAllDrives();
  // An array, because mkdtemp writes the final name over the X's.
  char pattern[] = "/tmp/hostdos-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  root_ = pattern;
  for (const char* drive : {"a", "c", "d"}) MakeFolder(drive);
  MapDrive('A', Host("a").c_str());
  MapDrive('C', Host("c").c_str());
  MapDrive('D', Host("d").c_str());
  SetCurrentDrive('C');
}

void HostDosTest::TearDown() {
  // Done here too, for tests that a failed ASSERT ended with their hook still installed.
  SetHostFaultHook(nullptr);
  UnmapAllDrives();
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string HostDosTest::Host(const std::string& relative) const { return root_ + "/" + relative; }

void HostDosTest::Write(const std::string& relative, const std::string& bytes, mode_t mode) {
  // The stream closes at the end of this statement; the mode comes afterwards, so even a 0444 file
  // can be filled.
  std::ofstream(Host(relative), std::ios::binary) << bytes;
  ASSERT_EQ(chmod(Host(relative).c_str(), mode), 0) << relative;
}

std::string HostDosTest::Read(const std::string& relative) const {
  std::ifstream in(Host(relative), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool HostDosTest::Exists(const std::string& relative) const {
  std::error_code ignored;
  return fs::exists(Host(relative), ignored);
}

void HostDosTest::MakeFolder(const std::string& relative) {
  fs::create_directories(Host(relative));
}

std::vector<std::string> HostDosTest::Listing(const std::string& relative) const {
  std::vector<std::string> names;
  // A missing folder gives an empty list.
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(Host(relative), ignored))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string HostDosTest::Snapshot() const {
  std::vector<std::string> lines;
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    // Leaves the leading slash, as in "/c/NOTES.TXT = notes"; Read gets the path without it.
    std::string line = entry.path().string().substr(root_.size());
    if (entry.is_regular_file()) line += " = " + Read(line.substr(1));
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

void HostDosTest::Reset(const std::string& relative) {
  std::error_code ignored;
  fs::remove_all(Host(relative), ignored);
  MakeFolder(relative);
}

std::string Resolved(const char* dosPath, unsigned* error) {
  char host[4096];
  unsigned result = ResolveDosPath(dosPath, host, sizeof host);
  if (error != nullptr) *error = result;
  return result == 0 ? host : "";
}

std::string CurrentDirectory(uint8_t drive) {
  char directory[64];
  return DosGetCurrentDirectory(drive, directory) == 0 ? directory : "<error>";
}

uint16_t RunInterpreter(const std::string& text, const char* program) {
  std::vector<uint8_t> tail;
  // The tail is a length byte, the text and a carriage return that is not counted: "/C dir" starts
  // with 6. Text must stay below 256 bytes.
  tail.push_back(static_cast<uint8_t>(text.size()));
  tail.insert(tail.end(), text.begin(), text.end());
  tail.push_back('\r');
  uint8_t fcb[32] = {};
  ExecParameterBlock block = {0, tail.data(), fcb, fcb};
  return DosLoadAndExecute(program, &block);
}
