#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos_services.h"
#include "winconfig/dir_checks.h"
#include "winconfig/dos_files.h"
#include "winconfig/file_layer.h"
#include "winfiles_fixture.h"

namespace {

using DosFiles = WinFilesTest;
using DirChecks = WinFilesTest;

TEST_F(DosFiles, CheckReadOnly) {
  Write("RW.TXT", "x");
  Write("RO.TXT", "x");
  SetReadOnly("RO.TXT", true);
  struct Case {
    const char* name;
    uint16_t code;
  } cases[] = {
      {"C:\\RW.TXT", 0}, {"c:\\rw.txt", 0},          {"C:\\RO.TXT", 1},
      {"C:\\NONE.TXT", 2}, {"C:\\NODIR\\RW.TXT", 2}, {"Q:\\RW.TXT", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckReadOnly(c.name), c.code) << c.name;
}

TEST_F(DosFiles, RenameFileTakesTheNewNameFirst) {
  Write("OLD.TXT", "old");
  Write("TAKEN.TXT", "taken");
  EXPECT_EQ(RenameFile("C:\\NEW.TXT", "C:\\OLD.TXT"), 0);
  EXPECT_EQ(Read("NEW.TXT"), "old");
  EXPECT_FALSE(Exists("OLD.TXT"));
  EXPECT_EQ(RenameFile("C:\\OTHER.TXT", "C:\\OLD.TXT"), 1);
  EXPECT_EQ(RenameFile("C:\\TAKEN.TXT", "C:\\NEW.TXT"), 1);
  EXPECT_EQ(Read("TAKEN.TXT"), "taken");
}

TEST_F(DirChecks, CheckWindowsDirCodes) {
  MakeWindowsDir("WINDOWS");
  MakeWindowsDir("RO");
  SetReadOnly("RO/WIN.INI", true);
  MakeWindowsDir("NOWIN");
  std::filesystem::remove(Host("NOWIN/WIN.INI"));
  MakeWindowsDir("NOSETUP");
  std::filesystem::remove(Host("NOSETUP/SYSTEM/SETUP.INF"));
  MakeFolder("EMPTY");
  Write("PLAIN.TXT", "not a folder");
  struct Case {
    const char* directory;
    uint16_t code;
  } cases[] = {
      {"C:\\WINDOWS", 0}, {"c:\\windows", 0},  {"C:\\RO", 0},      {"C:\\MISSING", 1},
      {"C:\\PLAIN.TXT", 1}, {"Q:\\WINDOWS", 1}, {"", 1},            {"C:\\NOWIN", 2},
      {"C:\\EMPTY", 2},     {"C:\\NOSETUP", 3}, {"WINDOWS", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckWindowsDir(c.directory), c.code) << c.directory;
}

std::string CurrentDirectory(uint8_t drive) {
  char directory[64] = {};
  EXPECT_EQ(DosGetCurrentDirectory(drive, directory), 0);
  return directory;
}

TEST_F(DirChecks, CheckWindowsDirLeavesTheCurrentDirectories) {
  MakeWindowsDir("WINDOWS");
  MakeFolder("WORK");
  std::string d = MapExtraDrive('D');
  std::filesystem::create_directories(d + "/KEEP");
  std::filesystem::create_directories(d + "/WINDOWS");
  ASSERT_EQ(DosChangeDirectory("C:\\WORK"), 0);
  ASSERT_EQ(DosChangeDirectory("D:\\KEEP"), 0);
  for (const char* directory : {"C:\\WINDOWS", "C:\\MISSING", "\\WINDOWS", "D:\\WINDOWS",
                                "D:\\NONE"}) {
    CheckWindowsDir(directory);
    EXPECT_EQ(DosGetCurrentDrive(), 2) << directory;
    EXPECT_EQ(CurrentDirectory(0), "WORK") << directory;
    EXPECT_EQ(CurrentDirectory(4), "KEEP") << directory;
  }
}

// A drive-relative text names the same folder before the test and after it.
TEST_F(DirChecks, DriveRelativeDirectoryOnAnotherDrive) {
  std::string d = MapExtraDrive('D');
  std::filesystem::create_directories(d + "/WINDOWS/SYSTEM");
  for (const char* name : {"/WINDOWS/WIN.INI", "/WINDOWS/SYSTEM/SETUP.INF"}) {
    std::ofstream(d + name) << "x";
  }
  EXPECT_EQ(CheckWindowsDir("D:WINDOWS"), 0);
  EXPECT_EQ(CurrentDirectory(4), "");
}

TEST_F(DirChecks, CheckFilesWritableCodes) {
  struct Case {
    const char* name;
    bool systemIniMissing, systemIniReadOnly, setupInfMissing, setupInfReadOnly, winIniReadOnly;
    uint16_t code;
  } cases[] = {
      {"both writable", false, false, false, false, false, 0},
      {"WIN.INI is not its concern", false, false, false, false, true, 0},
      {"SYSTEM.INI missing", true, false, false, false, false, 1},
      {"SETUP.INF missing", false, false, true, false, false, 1},
      {"SYSTEM.INI read-only", false, true, false, false, false, 2},
      {"SETUP.INF read-only", false, false, false, true, false, 2},
      {"SYSTEM.INI missing is tested first", true, false, false, true, false, 1},
      {"SYSTEM.INI read-only is tested first", false, true, true, false, false, 2},
  };
  for (const Case& c : cases) {
    std::string folder = std::string("W") + std::to_string(&c - cases);
    MakeWindowsDir(folder);
    if (c.systemIniMissing) std::filesystem::remove(Host(folder + "/SYSTEM.INI"));
    if (c.systemIniReadOnly) SetReadOnly(folder + "/SYSTEM.INI", true);
    if (c.setupInfMissing) std::filesystem::remove(Host(folder + "/SYSTEM/SETUP.INF"));
    if (c.setupInfReadOnly) SetReadOnly(folder + "/SYSTEM/SETUP.INF", true);
    if (c.winIniReadOnly) SetReadOnly(folder + "/WIN.INI", true);
    EXPECT_EQ(CheckFilesWritable(("C:\\" + folder).c_str()), c.code) << c.name;
  }
}

TEST_F(DirChecks, DriverInstalledFindsTheSignature) {
  const std::string padding(FileBufferSize + 188, 'x');  // beyond one buffer
  struct Case {
    std::string bytes;
    bool installed;
  } cases[] = {
      {"Tarvicor+", true},
      {"driver by TARVICOR+ 1.0", true},
      {"tArViCoR+", true},
      {padding + "Tarvicor+", true},
      {std::string("\0\0Tarvicor+\0", 12), true},
      {"TTarvicor+", true},
      {"TarvTarvicor+", true},
      {"TarvicoTarvicor+", true},
      {"Tarvicor++", true},
      {"Tarvicor +", false},
      {"Tarvicor", false},
      {"Tarvico", false},
      {"Tarvicor=", false},
      {"", false},
      {padding, false},
  };
  MakeWindowsDir();
  for (const Case& c : cases) {
    Write("WINDOWS/SYSTEM/TMOUSE.DRV", c.bytes);
    EXPECT_EQ(DriverInstalled("C:\\WINDOWS"), c.installed) << c.bytes;
  }
}

TEST_F(DirChecks, DriverInstalledNeedsADriverThatOpens) {
  MakeWindowsDir();
  EXPECT_FALSE(DriverInstalled("C:\\WINDOWS"));
  Write("WINDOWS/SYSTEM/TMOUSE.DRV", "Tarvicor+");
  EXPECT_TRUE(DriverInstalled("c:\\windows"));
  // Only read: a read-only driver is there all the same.
  SetReadOnly("WINDOWS/SYSTEM/TMOUSE.DRV", true);
  EXPECT_TRUE(DriverInstalled("C:\\WINDOWS"));
  EXPECT_FALSE(DriverInstalled("C:\\MISSING"));
}

TEST_F(DirChecks, TheStandInDriverCarriesTheSignature) {
  MakeWindowsDir();
  std::ifstream in(TARVSET_SOURCE_DIR "/driver/TMOUSE.DRV", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 200u);
  Write("WINDOWS/SYSTEM/TMOUSE.DRV", bytes);
  EXPECT_TRUE(DriverInstalled("C:\\WINDOWS"));
}

TEST_F(DirChecks, ChecksLeaveNoFileOpen) {
  MakeWindowsDir("WINDOWS");
  Write("WINDOWS/SYSTEM/TMOUSE.DRV", "no signature here");
  MakeWindowsDir("OTHER");
  Write("OTHER/SYSTEM/TMOUSE.DRV", "Tarvicor+");
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(CheckWindowsDir("C:\\WINDOWS"), 0);
    EXPECT_EQ(CheckWindowsDir("C:\\MISSING"), 1);
    EXPECT_EQ(CheckFilesWritable("C:\\WINDOWS"), 0);
    EXPECT_FALSE(DriverInstalled("C:\\WINDOWS"));
    EXPECT_TRUE(DriverInstalled("C:\\OTHER"));
  }
  EXPECT_TRUE(HandleAvailable());
}

}  // namespace
