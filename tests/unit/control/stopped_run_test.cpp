// Runs that stop at a wait for the user (a signal, a power cut, a closed terminal) leave
// the files as a finished run at that moment would: the record says where the run stands
// and SYSTEM.INI keeps whole settings. The test platform ends a run when its script of
// keys is used up, without any exit step, as such a stop does.
#include "installer_fixture.h"
#include "platform/testing/test_platform.h"

namespace {

std::string Ini(const std::string& text) {
  std::string bytes;
  for (char ch : text) {
    if (ch == '\n') bytes += '\r';
    bytes += ch;
  }
  return bytes;
}

const std::string SavedSection = Ini("[Tarvmouse]\nTYPE=2\nPORT=2\nBUTTONS=2\nORIENTATION=3\n") + "\x1a";

}  // namespace

class StoppedRun : public InstallerTest {
 public:
  // The next start begins with the record the program file holds now.
  bool NextStart() {
    SetRecord(RecordLetter(), RecordDirectory());
    return Run();
  }
  std::string Section() const {
    const std::string ini = Read(windows / "SYSTEM.INI");
    const size_t at = ini.find("[Tarvmouse]");
    return at == std::string::npos ? "" : ini.substr(at);
  }
  void InstallWithComTwoEast() {
    Choose(1, 1);
    Field("\r");
    Choose(6, 1);
    Choose(9, 1);
    Choose(12, 1);
    Choose(13, 2);  // Serial on COM2
    Choose(12, 2);
    Choose(14, 3);  // East
    Choose(12, 3);
    Choose(17, 1);  // two buttons
    Choose(12, 5);
    ASSERT_TRUE(Run());
    ASSERT_EQ(Section(), SavedSection);
  }
};

TEST_F(StoppedRun, StopInTheSettingsMenuKeepsTheSavedSettings) {
  InstallWithComTwoEast();
  // The next start, stopped at the settings menu, and again after a value was changed.
  EXPECT_FALSE(NextStart());
  EXPECT_TRUE(Shows(12, {17, 18, 19}));
  EXPECT_EQ(Section(), SavedSection);
  Choose(12, 4);  // the detected defaults, not saved yet
  EXPECT_FALSE(NextStart());
  EXPECT_EQ(Section(), SavedSection);
  EXPECT_EQ(RecordLetter(), 'I');
}

TEST_F(StoppedRun, StopAfterTheStepsFindsTheDriverInstalled) {
  Choose(1, 1);
  Field("\r");
  Choose(6, 1);
  EXPECT_FALSE(Run());  // stopped at "Installation completed"
  EXPECT_EQ(RecordLetter(), 'I');
  EXPECT_EQ(RecordDirectory(), "C:\\WINDOWS");
  // The section holds the values the settings menu would have proposed.
  EXPECT_EQ(Section(), Ini("[Tarvmouse]\nTYPE=4\nPORT=1\nBUTTONS=3\nORIENTATION=1\n") + "\x1a");
}

TEST_F(StoppedRun, TheRecordSaysPendingBeforeTheFirstChange) {
  // A record built for C:\WINDOWS; the user installs into another directory, and the run
  // stops at the failure screen of the copy: the next start resumes there, not in C:.
  SetRecord('I', "C:\\WINDOWS");
  fs::copy(windows, drive / "WIN31", fs::copy_options::recursive);
  fs::remove(diskette / "TMOUSE.DRV");
  SetRecord('F', "C:\\WINDOWS");
  Choose(1, 1);
  ClearField();
  Field("C:\\WIN31\r");
  Choose(6, 1);
  EXPECT_FALSE(Run());
  EXPECT_TRUE(Shows(15));
  EXPECT_EQ(RecordLetter(), 'P');
  EXPECT_EQ(RecordDirectory(), "C:\\WIN31");
}

// Finish that cannot save says why, and what it says of the next start holds: the settings
// menu of the directory, with the values SYSTEM.INI kept.
TEST_F(StoppedRun, FinishThatCannotSaveTellsTheUserWhy) {
  const struct {
    const char* what;
    void (*spoil)(const fs::path& windows);
    void (*mend)(const fs::path& windows);
    uint16_t screen;
  } cases[] = {
      {"SYSTEM.INI read-only",
       [](const fs::path& w) {
         fs::permissions(w / "SYSTEM.INI", fs::perms::owner_write, fs::perm_options::remove);
       },
       [](const fs::path& w) {
         fs::permissions(w / "SYSTEM.INI", fs::perms::owner_write, fs::perm_options::add);
       },
       26},
      // SYSTEM.INI can be read but no work file can be made beside it.
      {"no work file", [](const fs::path& w) { fs::create_directory(w / "SYSTEM.TVB"); },
       [](const fs::path& w) { fs::remove(w / "SYSTEM.TVB"); }, 27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    InstallWithComTwoEast();
    c.spoil(windows);
    Choose(12, 4);  // the detected defaults, which cannot be saved
    Choose(12, 5);
    EXPECT_FALSE(NextStart());
    EXPECT_TRUE(Shows(c.screen));
    EXPECT_NE(Row(8).find("C:\\WINDOWS"), std::string::npos) << "the screen names the directory";
    Choose(12, 4);
    Choose(12, 5);
    Choose(c.screen, 1);
    ASSERT_TRUE(NextStart());
    EXPECT_EQ(Section(), SavedSection);
    EXPECT_EQ(RecordLetter(), 'I');

    c.mend(windows);
    EXPECT_FALSE(NextStart());
    EXPECT_TRUE(Shows(12)) << "the next start opens the settings menu";
    EXPECT_EQ(Row(17).substr(20, 14), "Serial on COM2") << "with the values SYSTEM.INI kept";
  }
}

TEST_F(StoppedRun, ATrailingBackslashNamesTheSameDirectory) {
  Choose(1, 1);
  ClearField();
  Field("C:\\WINDOWS\\\r");
  EXPECT_FALSE(Run());
  EXPECT_TRUE(Shows(6));
}

TEST_F(StoppedRun, AScreenFileWithoutAnInstallerScreenIsNotOurs) {
  for (uint16_t missing : {6, 12, 20}) {
    SCOPED_TRACE(missing);
    TearDown();
    SetUp();
    // The missing screen's number is moved past the installer's screens.
    RewriteScreens([](uint16_t, std::string&) {},
                   [missing](uint16_t screen) -> uint16_t { return screen == missing ? 150 : screen; });
    EXPECT_FALSE(Run());
    EXPECT_EQ(Row(5).substr(0, 47), "ERROR REPORT - A binary file has been corrupted");
  }
}
