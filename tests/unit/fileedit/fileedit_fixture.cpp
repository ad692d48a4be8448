/*
 * Gives each test a fresh temporary folder mapped as drive C: and a hook that counts host file
 * operations and can make one kind of them fail. SetUp installs the hook last and TearDown removes
 * it first, so neither the preparation nor the cleanup is counted or failed. Counters and failure
 * state are shared by the whole process, and arming a failure also clears the counts. The file
 * helpers go through host paths and the standard library, past the drive layer and so past the
 * hook.
 */
#include "fileedit_fixture.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/dos/drives.h"
#include "platform/testing/test_platform.h"
#include "winconfig/commands.h"

namespace {

HostOperation watched = HostOperation::Open;
bool failing = false;
int failError = 0;
// Calls of the watched kind up to and including the first that fails. It stops at 1, so later ones
// fail too.
uint32_t untilFailure = 0;
uint32_t seen[16];

int Hook(HostOperation operation, uint32_t, const char*) {
  ++seen[static_cast<uint8_t>(operation) & 15];
  if (failing && operation == watched) {
    // With a count of 3, two calls pass (3 to 2 to 1) and the third returns failError; 0 and 1
    // both fail at once.
    if (untilFailure > 1) {
      --untilFailure;
      return 0;
    }
    return failError;
  }
  return 0;
}

void RemoveFolder(const std::string& folder) {
  std::error_code ignored;
  for (auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
    // Done before the iterator descends into the entry, since a folder without owner permissions
    // could not be emptied.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

void FileEditTest::SetUp() {
  TestPlatformReset();
  UnmapAllDrives();
  // A writable array, because mkdtemp puts the name in place of the X's.
  char pattern[] = "/tmp/fileedit-XXXXXX";
  const char* folder = mkdtemp(pattern);
  ASSERT_NE(folder, nullptr);
  root_ = folder;
  std::filesystem::create_directories(Host("WINDOWS/SYSTEM"));
  MapDrive('C', root_.c_str());
  SetCurrentDrive('C');
  static const char* const environment[] = {"COMSPEC=Z:\\COMMAND.COM", nullptr};
  TestSetEnvironment(environment);
  StartCommandExecution();
  CountHostOperations();
}

void FileEditTest::TearDown() {
  SetHostFaultHook(nullptr);
  failing = false;
  UnmapAllDrives();
  RemoveFolder(root_);
}

std::string FileEditTest::Host(const std::string& relative) const {
  return root_ + "/" + relative;
}

void FileEditTest::Write(const std::string& relative, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(Host(relative)).parent_path());
  std::ofstream out(Host(relative), std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << relative;
}

std::string FileEditTest::Read(const std::string& relative) const {
  // A file that is missing reads as an empty string, just like an empty one; Exists tells them
  // apart.
  std::ifstream in(Host(relative), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool FileEditTest::Exists(const std::string& relative) const {
  return std::filesystem::exists(Host(relative));
}

void FileEditTest::SetReadOnly(const std::string& relative) {
  std::filesystem::permissions(Host(relative), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
}

void FailHostOperations(HostOperation operation, int error, uint32_t count) {
  // Comes first because it turns failing off, which the last line turns on again.
  CountHostOperations();
  watched = operation;
  failError = error;
  untilFailure = count;
  failing = true;
}

void CountHostOperations() {
  failing = false;
  for (uint32_t& n : seen) n = 0;
  SetHostFaultHook(Hook);
}

uint32_t HostOperationsSeen(HostOperation operation) {
  return seen[static_cast<uint8_t>(operation) & 15];
}

std::string Shown(const std::string& bytes) {
  std::string text;
  // Unsigned, so that bytes from 80h up are not negative and print as two digits.
  for (unsigned char c : bytes) {
    if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      // The real line break after the escape lets a failed comparison be read line by line.
      text += "\\n\n";
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\x%02X", c);
      text += escape;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

std::string Golden(const std::string& relative) {
  std::string path = std::string(TARVSET_SOURCE_DIR) + "/tests/golden/" + relative;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
