#include "winfiles_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos_services.h"
#include "platform/host/dos/drives.h"
#include "platform/host/dos/fault_hook.h"
#include "platform/testing/test_platform.h"
#include "winconfig/commands.h"

namespace {

std::vector<std::string> recordedCommands;
std::string lastSeenTail;
std::function<int(HostOperation, const std::string&)> injectedFault;

std::string CurrentTailText() {
  const uint8_t* tail = LastCommandTail();
  return std::string(reinterpret_cast<const char*>(tail + 1), tail[0]);
}

// The interpreter runs inside this process and works on files through the personality,
// so every command it runs passes here with its tail still in place.
int RecordCommand(HostOperation operation, uint32_t, const char*) {
  std::string text = CurrentTailText();
  if (!text.empty() && text != lastSeenTail) recordedCommands.push_back(text);
  lastSeenTail = text;
  return injectedFault ? injectedFault(operation, text) : 0;
}

std::string MakeTempFolder() {
  char pattern[] = "/tmp/winfiles-XXXXXX";
  const char* folder = mkdtemp(pattern);
  EXPECT_NE(folder, nullptr);
  return folder != nullptr ? folder : "";
}

// Read-only files and folders must not stop the clean-up when the tests do not run as root.
void RemoveFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  for (auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

void WinFilesTest::SetUp() {
  TestPlatformReset();
  UnmapAllDrives();
  root_ = MakeTempFolder();
  MapDrive('C', root_.c_str());
  SetCurrentDrive('C');
  static const char* const environment[] = {"PATH=C:\\", "COMSPEC=Z:\\COMMAND.COM", nullptr};
  TestSetEnvironment(environment);
  StartCommandExecution();
  ForgetCommands();
  SetHostFaultHook(RecordCommand);
}

void WinFilesTest::TearDown() {
  SetHostFaultHook(nullptr);
  injectedFault = nullptr;
  UnmapAllDrives();
  RemoveFolder(root_);
  for (const std::string& folder : extraFolders_) RemoveFolder(folder);
}

std::string WinFilesTest::Host(const std::string& relative) const {
  return root_ + "/" + relative;
}

void WinFilesTest::Write(const std::string& relative, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(Host(relative)).parent_path());
  std::ofstream out(Host(relative), std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << relative;
}

std::string WinFilesTest::Read(const std::string& relative) const {
  std::ifstream in(Host(relative), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool WinFilesTest::Exists(const std::string& relative) const {
  return std::filesystem::exists(Host(relative));
}

void WinFilesTest::MakeFolder(const std::string& relative) {
  std::filesystem::create_directories(Host(relative));
}

void WinFilesTest::SetReadOnly(const std::string& relative, bool readOnly) {
  std::filesystem::permissions(
      Host(relative), std::filesystem::perms::owner_write,
      readOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}

void WinFilesTest::MakeWindowsDir(const std::string& relative) {
  Write(relative + "/WIN.INI", "[windows]\r\nload=\r\n");
  Write(relative + "/SYSTEM.INI", "[boot]\r\nmouse.drv=mouse.drv\r\n");
  Write(relative + "/SYSTEM/SETUP.INF", "[pointing.device]\r\nps2mouse = mouse.drv\r\n");
}

std::string WinFilesTest::MapExtraDrive(char letter) {
  std::string folder = MakeTempFolder();
  extraFolders_.push_back(folder);
  MapDrive(letter, folder.c_str());
  return folder;
}

const std::vector<std::string>& WinFilesTest::Commands() const {
  return recordedCommands;
}

void WinFilesTest::ForgetCommands() {
  // A refused command leaves an empty tail, so the last one run is not taken again.
  RunCommand("del", std::string(130, 'x').c_str());
  recordedCommands.clear();
  lastSeenTail.clear();
}

void WinFilesTest::InjectFault(std::function<int(HostOperation, const std::string&)> fault) {
  injectedFault = std::move(fault);
}

std::string LastTailText() {
  return CurrentTailText();
}

bool HandleAvailable() {
  uint16_t handle = 0;
  if (DosCreateFile("C:\\PROBE.TMP", &handle) != 0) return false;
  DosCloseFile(handle);
  return true;
}
