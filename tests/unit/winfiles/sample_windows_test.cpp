#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/test_platform.h"
#include "winconfig/boot_entries.h"
#include "winconfig/dir_checks.h"
#include "winconfig/driver_copy.h"
#include "winconfig/setup_inf.h"
#include "winfiles_fixture.h"

namespace {

// The sample Windows folder and the stand-in driver go through every step that works on
// whole files, as an installation from A: into C:\WINDOWS does.
class SampleWindows : public WinFilesTest {
 protected:
  void SetUp() override {
    WinFilesTest::SetUp();
    std::filesystem::copy(TARVSET_SOURCE_DIR "/sample/WINDOWS", Host("WINDOWS"),
                          std::filesystem::copy_options::recursive);
    std::string diskette = MapExtraDrive('A');
    std::filesystem::copy(TARVSET_SOURCE_DIR "/driver/TMOUSE.DRV", diskette + "/TMOUSE.DRV");
    TestSetProgramPath("A:\\TARVSET.EXE");
  }
};

TEST_F(SampleWindows, FilesAreStoredAsWindowsWritesThem) {
  for (const char* name : {"WINDOWS/WIN.INI", "WINDOWS/SYSTEM.INI", "WINDOWS/SYSTEM/SETUP.INF"}) {
    std::string bytes = Read(name);
    ASSERT_FALSE(bytes.empty()) << name;
    for (size_t at = 0; at < bytes.size(); ++at) {
      if (bytes[at] == '\n') {
        ASSERT_TRUE(at > 0 && bytes[at - 1] == '\r') << name << " offset " << at;
      }
    }
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name;
  }
}

TEST_F(SampleWindows, InstallsTheStandInDriver) {
  EXPECT_EQ(CheckWindowsDir("C:\\WINDOWS"), 0);
  EXPECT_EQ(CheckFilesWritable("C:\\WINDOWS"), 0);
  EXPECT_FALSE(DriverInstalled("C:\\WINDOWS"));

  EXPECT_TRUE(CopyDriver("C:\\WINDOWS"));
  EXPECT_TRUE(DriverInstalled("C:\\WINDOWS"));
  EXPECT_FALSE(Exists("WINDOWS/SYSTEM/TMOUSE.OLD"));

  ASSERT_TRUE(UpdateSetupInf("C:\\WINDOWS"));
  ASSERT_TRUE(UpdateBootEntries("C:\\WINDOWS"));
  CommitWorkFiles("C:\\WINDOWS", true);
  EXPECT_FALSE(Exists("WINDOWS/SYSTEM/SETUP.TVB"));
  EXPECT_FALSE(Exists("WINDOWS/SYSTEM.TVB"));
  std::string system = Read("WINDOWS/SYSTEM.INI");
  EXPECT_NE(system.find("\r\nmouse.drv=tmouse.drv\r\n"), std::string::npos) << system;
  EXPECT_NE(system.find("\r\nmouse.drv=Tarvicor +\r\n"), std::string::npos) << system;
  std::string setup = Read("WINDOWS/SYSTEM/SETUP.INF");
  EXPECT_NE(setup.find("[pointing.device]\r\ntmouse   = tmouse.drv,"), std::string::npos) << setup;

  // A second installation finds the driver of the first and keeps it as the backup.
  std::string installed = Read("WINDOWS/SYSTEM/TMOUSE.DRV");
  EXPECT_TRUE(CopyDriver("C:\\WINDOWS"));
  EXPECT_EQ(Read("WINDOWS/SYSTEM/TMOUSE.OLD"), installed);
  EXPECT_TRUE(DriverInstalled("C:\\WINDOWS"));
}

}  // namespace
