// The values the installation keeps and the removal that puts them back, on real files:
// install then remove gives the Windows files of before.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/test_platform.h"
#include "winconfig/boot_entries.h"
#include "winconfig/driver_copy.h"
#include "winconfig/removal.h"
#include "winconfig/saved_values.h"
#include "winconfig/settings_section.h"
#include "winconfig/setup_inf.h"
#include "winfiles_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* Dir = "C:\\WINDOWS";
const std::string Golden = TARVSET_SOURCE_DIR "/tests/golden/";

std::string ReadHost(const std::string& path) {
  std::string bytes;
  if (FILE* file = fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.append(buffer, n);
    fclose(file);
  }
  return bytes;
}

std::string Crlf(const std::string& text) {
  std::string bytes;
  for (char ch : text) {
    if (ch == '\n') bytes += '\r';
    bytes += ch;
  }
  return bytes;
}

// text with its first from replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The lines as the edits read them, without the two things a round trip may change: the
// final 1Ah, and the line end of the last line.
std::vector<std::string> Lines(std::string bytes) {
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
  if (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0) {
    bytes.resize(bytes.size() - 2);
  } else if (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n')) {
    bytes.pop_back();
  }
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      lines.push_back(line);
      line.clear();
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += bytes[i];
    }
  }
  lines.push_back(line);
  return lines;
}

class Removal : public WinFilesTest {
 protected:
  void SetUp() override {
    WinFilesTest::SetUp();
    fs::copy(TARVSET_SOURCE_DIR "/sample/WINDOWS", Host("WINDOWS"), fs::copy_options::recursive);
    const std::string diskette = MapExtraDrive('A');
    fs::copy(TARVSET_SOURCE_DIR "/driver/TMOUSE.DRV", diskette + "/TMOUSE.DRV");
    TestSetProgramPath("A:\\TARVSET.EXE");
  }

  // The settings section as the installation and every later start make it.
  static bool AddSettingsSection() {
    const MouseSettings settings = {SerialCom2, West, 2};
    return WriteSettings(Dir, settings);
  }

  // The installation's file steps in the installer's order.
  static bool Install() {
    return SaveReplacedValues(Dir) && CopyDriver(Dir) && UpdateSetupInf(Dir) &&
           UpdateBootEntries(Dir) && CommitWorkFiles(Dir, true) && AddSettingsSection();
  }

  std::string SystemIni() const { return Read("WINDOWS/SYSTEM.INI"); }
  std::string SetupInf() const { return Read("WINDOWS/SYSTEM/SETUP.INF"); }
  std::string Saved() const { return Read("WINDOWS/SYSTEM/TMOUSE.SAV"); }

  void ExpectNoWorkFiles() const {
    EXPECT_FALSE(Exists("WINDOWS/SYSTEM.TVB"));
    EXPECT_FALSE(Exists("WINDOWS/SYSTEM/SETUP.TVB"));
    EXPECT_FALSE(Exists("WINDOWS/SYSTEM/TMOUSE.TVB"));
  }

  // What the Windows folder holds, every file's bytes by name.
  std::map<std::string, std::string> Tree() const {
    std::map<std::string, std::string> files;
    for (auto& entry : fs::recursive_directory_iterator(Host("WINDOWS"))) {
      if (entry.is_regular_file()) {
        files[fs::relative(entry.path(), Host("WINDOWS")).string()] = ReadHost(entry.path());
      }
    }
    return files;
  }
};

TEST_F(Removal, TheSampleComesBackWithAnEndMarkOnly) {
  const std::string systemBefore = SystemIni();
  const std::string setupBefore = SetupInf();
  ASSERT_TRUE(Install());
  EXPECT_EQ(Saved(), ReadHost(Golden + "e2e/tmouse.sav"));
  EXPECT_NE(SystemIni(), systemBefore);

  EXPECT_EQ(RemoveDriver(Dir), OutcomeRemoved);
  // Both samples end with a line end: only the 1Ah is new.
  EXPECT_EQ(SystemIni(), systemBefore + "\x1a");
  EXPECT_EQ(SetupInf(), setupBefore + "\x1a");
  EXPECT_FALSE(Exists("WINDOWS/SYSTEM/TMOUSE.DRV"));
  EXPECT_FALSE(Exists("WINDOWS/SYSTEM/TMOUSE.OLD"));
  EXPECT_FALSE(Exists("WINDOWS/SYSTEM/TMOUSE.SAV"));
  ExpectNoWorkFiles();

  // Nothing is left to remove, and nothing changes.
  EXPECT_EQ(RemoveDriver(Dir), OutcomeNothingToRemove);
  EXPECT_EQ(SystemIni(), systemBefore + "\x1a");
}

// Every golden input of the edits that an installation completes on, as SYSTEM.INI or
// SETUP.INF beside the sample's other file. Where the input holds no trace of the driver
// the lines come back; where it does, what the installation replaced for good is in a
// golden file of its own: an older entry of the driver stays as the new one, at the head
// of its section; a settings section that stood before, and every run of empty lines the
// section pass folds, stay as the installation left them.
TEST_F(Removal, RoundTripsOnTheGoldenInputs) {
  const struct {
    const char* input;
    bool isSetupInf;
    bool linesComeBack;
  } cases[] = {
      {"boot_entries/case_and_blanks.ini", false, true},
      {"boot_entries/description_first.ini", false, true},
      {"boot_entries/later_entries_kept.ini", false, true},
      {"boot_entries/long_lines.ini", false, true},
      {"boot_entries/standard.ini", false, true},
      {"settings_section/last_line_unended.ini", false, true},
      {"settings_section/empty_runs.ini", false, false},
      {"settings_section/followed_by_section.ini", false, false},
      {"settings_section/header_forms.ini", false, false},
      {"settings_section/long_lines.ini", false, false},
      {"settings_section/middle.ini", false, false},
      {"settings_section/tab_header.ini", false, true},
      {"settings_section/twice.ini", false, false},
      {"settings_section/written_before.ini", false, false},
      {"setup_inf/mixed_line_ends.inf", true, false},
      {"setup_inf/header_lower_indented.inf", true, false},
      {"setup_inf/long_header.inf", true, false},
      {"setup_inf/long_lines.inf", true, false},
      {"setup_inf/older_entry.inf", true, false},
      {"setup_inf/second_header.inf", true, true},
      {"setup_inf/section_last.inf", true, false},
      {"setup_inf/section_last_entry_unended.inf", true, false},
  };
  const std::string sampleSystem = SystemIni();
  const std::string sampleSetup = SetupInf();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::string input = ReadHost(Golden + c.input);
    // The settings inputs name no boot entries of their own.
    if (!c.isSetupInf && input.find("mouse.drv") == std::string::npos) {
      input = Crlf("[boot]\nmouse.drv=mouse.drv\n[boot.description]\nmouse.drv=Serial\n") + input;
    }
    Write("WINDOWS/SYSTEM.INI", c.isSetupInf ? sampleSystem : input);
    Write("WINDOWS/SYSTEM/SETUP.INF", c.isSetupInf ? input : sampleSetup);
    fs::remove(Host("WINDOWS/SYSTEM/TMOUSE.DRV"));
    ASSERT_TRUE(Install());
    ASSERT_EQ(RemoveDriver(Dir), OutcomeRemoved);
    ExpectNoWorkFiles();
    EXPECT_FALSE(Exists("WINDOWS/SYSTEM/TMOUSE.DRV"));
    const std::string edited = c.isSetupInf ? SetupInf() : SystemIni();
    const std::string other = c.isSetupInf ? SystemIni() : SetupInf();
    EXPECT_EQ(Lines(other), Lines(c.isSetupInf ? sampleSystem : sampleSetup));
    if (c.linesComeBack) {
      EXPECT_EQ(Lines(edited), Lines(input));
    } else {
      EXPECT_EQ(edited, ReadHost(Golden + "removal/" + c.input));
      EXPECT_NE(Lines(edited), Lines(input));
    }
  }
}

TEST_F(Removal, LinesAddedAfterTheInstallationStay) {
  const std::string before = SystemIni();
  ASSERT_TRUE(Install());
  // A line in a section of Windows', and a section of the user's behind the settings.
  std::string ini = SystemIni();
  const size_t enh = ini.find("[386Enh]\r\n") + 10;
  ini.insert(enh, "device=*added\r\n");
  ini.insert(ini.size() - 1, "[User]\r\nkey=1\r\n");
  Write("WINDOWS/SYSTEM.INI", ini);

  ASSERT_EQ(RemoveDriver(Dir), OutcomeRemoved);
  std::string expected = before;
  expected.insert(before.find("[386Enh]\r\n") + 10, "device=*added\r\n");
  // The user's section followed the empty line the installation put before the settings.
  expected += "\r\n[User]\r\nkey=1\r\n\x1a";
  EXPECT_EQ(SystemIni(), expected);
}

TEST_F(Removal, AfterASecondInstallationTheStateBeforeTheFirst) {
  const struct {
    const char* what;
    const char* drv;  // the SYSTEM folder's TMOUSE.DRV and TMOUSE.OLD before, "" for none
    const char* old;
  } cases[] = {
      {"no driver before", "", ""},
      {"an older driver before", "older driver", ""},
      {"an older driver and its backup before", "older driver", "oldest driver"},
      {"a backup alone before", "", "oldest driver"},
  };
  const std::string systemBefore = SystemIni();
  const std::string setupBefore = SetupInf();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("WINDOWS/SYSTEM.INI", systemBefore);
    Write("WINDOWS/SYSTEM/SETUP.INF", setupBefore);
    fs::remove(Host("WINDOWS/SYSTEM/TMOUSE.DRV"));
    fs::remove(Host("WINDOWS/SYSTEM/TMOUSE.OLD"));
    if (*c.drv) Write("WINDOWS/SYSTEM/TMOUSE.DRV", c.drv);
    if (*c.old) Write("WINDOWS/SYSTEM/TMOUSE.OLD", c.old);
    const auto before = Tree();

    ASSERT_TRUE(Install());
    const std::string saved = Saved();
    ASSERT_TRUE(Install());
    EXPECT_EQ(Saved(), saved) << "the second installation keeps the first one's values";
    ASSERT_EQ(RemoveDriver(Dir), OutcomeRemoved);

    auto after = Tree();
    after["SYSTEM.INI"] = Lines(after["SYSTEM.INI"]) == Lines(before.at("SYSTEM.INI"))
                              ? before.at("SYSTEM.INI") : after["SYSTEM.INI"];
    after["SYSTEM/SETUP.INF"] =
        Lines(after["SYSTEM/SETUP.INF"]) == Lines(before.at("SYSTEM/SETUP.INF"))
            ? before.at("SYSTEM/SETUP.INF") : after["SYSTEM/SETUP.INF"];
    auto expected = before;
    // A driver that both a backup and the copy stood beside is overwritten for good.
    if (*c.drv && *c.old) expected.erase("SYSTEM/TMOUSE.DRV");
    EXPECT_EQ(after, expected);
  }
}

TEST_F(Removal, TheSavedLinesComeBackAsTheyWere) {
  const struct {
    std::string boot;
    std::string description;
  } cases[] = {
      {"  MOUSE.DRV = mouse.drv  ", "Mouse.Drv=Generic, \"serial\"; comment"},
      {"mouse.drv=", "mouse.drv="},
      {"mouse.drv=" + std::string(246, 'x'), "mouse.drv=d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.boot);
    const std::string ini = Crlf("[boot]\n" + c.boot + "\nshell=progman.exe\n" +
                                 "[boot.description]\n" + c.description + "\n");
    Write("WINDOWS/SYSTEM.INI", ini);
    fs::remove(Host("WINDOWS/SYSTEM/TMOUSE.DRV"));
    ASSERT_TRUE(Install());
    ASSERT_EQ(RemoveDriver(Dir), OutcomeRemoved);
    EXPECT_EQ(SystemIni(), ini + "\x1a");
  }
}

// A driver that names itself (installed by hand or by a program that kept nothing), or a
// SYSTEM.INI the boot step will refuse, has nothing worth keeping: no file, and the
// installation goes on.
TEST_F(Removal, NothingIsSavedWhereNothingIsWorthKeeping) {
  const char* cases[] = {
      "[boot]\nmouse.drv=tmouse.drv\n[boot.description]\nmouse.drv=Tarvicor +\n",
      "[boot]\nmouse.drv = C:\\WINDOWS\\SYSTEM\\TMOUSE.DRV\n[boot.description]\nmouse.drv=x\n",
      "[boot]\nmouse.drv=mouse.drv\n",
      "[boot]\nshell=progman.exe\n[boot.description]\nmouse.drv=x\n",
      "",
  };
  for (const char* ini : cases) {
    SCOPED_TRACE(ini);
    Write("WINDOWS/SYSTEM.INI", Crlf(ini));
    EXPECT_TRUE(SaveReplacedValues(Dir));
    EXPECT_FALSE(Exists("WINDOWS/SYSTEM/TMOUSE.SAV"));
    ExpectNoWorkFiles();
    EXPECT_EQ(RemoveDriver(Dir), OutcomeNothingToRemove);
    EXPECT_EQ(SystemIni(), Crlf(ini));
  }
}

TEST(NamesDriverFile, TheValuesFileNameInAnyFormAndOnlyThat) {
  const struct {
    const char* line;
    bool names;
  } cases[] = {
      {"mouse.drv=tmouse.drv\x1e", true},
      {"  MOUSE.DRV = TMOUSE.DRV  \x1e", true},
      {"mouse.drv=C:\\WINDOWS\\SYSTEM\\tmouse.drv\x1e", true},
      {"mouse.drv=A:tmouse.drv", true},
      {"mouse.drv=mouse.drv\x1e", false},
      {"mouse.drv=xtmouse.drv\x1e", false},
      {"mouse.drv=tmouse.drv2\x1e", false},
      {"mouse.drv=tmouse.drv ; old\x1e", false},
      {"mouse.drv=Tarvicor +\x1e", false},
      {"mouse.drv\x1e", false},
      {"mouse.drvs=tmouse.drv\x1e", false},
      {"display.drv=tmouse.drv\x1e", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesDriverFile(c.line), c.names) << c.line;
}

TEST_F(Removal, ALineTooLongToKeepStopsTheInstallationBeforeAnyChange) {
  const std::string ini = Crlf("[boot]\nmouse.drv=" + std::string(247, 'x') +
                               "\n[boot.description]\nmouse.drv=d\n");
  Write("WINDOWS/SYSTEM.INI", ini);
  EXPECT_FALSE(SaveReplacedValues(Dir));
  EXPECT_FALSE(Exists("WINDOWS/SYSTEM/TMOUSE.SAV"));
  ExpectNoWorkFiles();
}

// Saved values whose [boot] line names the driver file (the installation itself keeps
// none such, but the file is plain text): TMOUSE.DRV stays, and so does a tmouse.old that
// may be the one it was, whatever the saved values say became of it.
TEST_F(Removal, AFileThatSystemIniNamesStays) {
  const struct {
    const char* old;
    bool oldStays;
  } cases[] = {{"made", true}, {"there", true}, {"none", false}};
  ASSERT_TRUE(Install());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old);
    Write("WINDOWS/SYSTEM/TMOUSE.SAV",
          Crlf(std::string("boot=mouse.drv=tmouse.drv\ndescription=mouse.drv=x\nentry=1\nold=") +
               c.old + "\nsystemend=1\nsetupend=1\n"));
    Write("WINDOWS/SYSTEM/TMOUSE.DRV", "the driver");
    Write("WINDOWS/SYSTEM/TMOUSE.OLD", "a backup");
    ASSERT_EQ(RemoveDriver(Dir), OutcomeRemoved);
    EXPECT_EQ(Read("WINDOWS/SYSTEM/TMOUSE.DRV"), "the driver");
    EXPECT_EQ(Exists("WINDOWS/SYSTEM/TMOUSE.OLD"), c.oldStays);
    EXPECT_NE(SystemIni().find("\r\nmouse.drv=tmouse.drv\r\n"), std::string::npos);
  }
}

// The older driver comes back by a rename of DOS's own: two paths into a deep directory
// would not fit one command tail.
TEST_F(Removal, AnOlderDriverComesBackIntoADeepDirectory) {
  const std::string deep = "WINDOWS/SYSTEM/DEEPER/FOLDERS/OFWINDOW/FORTESTS/WINDOWS";
  const std::string dir = "C:\\WINDOWS\\SYSTEM\\DEEPER\\FOLDERS\\OFWINDOW\\FORTESTS\\WINDOWS";
  ASSERT_GT(dir.size(), 50u);
  fs::create_directories(Host(deep));
  fs::copy(TARVSET_SOURCE_DIR "/sample/WINDOWS", Host(deep), fs::copy_options::recursive);
  Write(deep + "/SYSTEM/TMOUSE.DRV", "older driver");
  const std::string system = Read(deep + "/SYSTEM.INI");
  ASSERT_TRUE(SaveReplacedValues(dir.c_str()) && CopyDriver(dir.c_str()) &&
              UpdateSetupInf(dir.c_str()) && UpdateBootEntries(dir.c_str()) &&
              CommitWorkFiles(dir.c_str(), true));
  EXPECT_EQ(Read(deep + "/SYSTEM/TMOUSE.OLD"), "older driver");
  ASSERT_EQ(RemoveDriver(dir.c_str()), OutcomeRemoved);
  EXPECT_EQ(Read(deep + "/SYSTEM/TMOUSE.DRV"), "older driver");
  EXPECT_FALSE(Exists(deep + "/SYSTEM/TMOUSE.OLD"));
  EXPECT_FALSE(Exists(deep + "/SYSTEM/TMOUSE.SAV"));
  EXPECT_EQ(Read(deep + "/SYSTEM.INI"), system + "\x1a");
}

TEST_F(Removal, ASavedFileNotWholeRemovesNothing) {
  const std::string whole = ReadHost(Golden + "e2e/tmouse.sav");
  const struct {
    const char* what;
    std::string saved;
  } cases[] = {
      {"a key missing", Replaced(whole, "entry=0\r\n", "")},
      {"an unknown old driver", Replaced(whole, "old=none", "old=gone")},
      {"a flag that is no flag", Replaced(whole, "entry=0", "entry=yes")},
      {"a count that is no count", Replaced(whole, "setupend=1", "setupend=")},
      {"a count too large", Replaced(whole, "setupend=1", "setupend=99999")},
      {"cut short", whole.substr(0, whole.find("old="))},
      {"a saved line too long", "boot=mouse.drv=" + std::string(250, 'x') + "\r\n" +
                                    whole.substr(whole.find("description="))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("WINDOWS/SYSTEM/TMOUSE.SAV", c.saved);
    const auto before = Tree();
    EXPECT_EQ(RemoveDriver(Dir), OutcomeNothingToRemove);
    EXPECT_EQ(Tree(), before);
  }
}

TEST_F(Removal, RefusalsChangeNothing) {
  ASSERT_TRUE(Install());
  const struct {
    const char* what;
    std::function<void()> spoil, mend;
    RunOutcome outcome;
  } cases[] = {
      {"SYSTEM.INI read-only", [&] { SetReadOnly("WINDOWS/SYSTEM.INI", true); },
       [&] { SetReadOnly("WINDOWS/SYSTEM.INI", false); }, OutcomeReadOnly},
      {"SETUP.INF read-only", [&] { SetReadOnly("WINDOWS/SYSTEM/SETUP.INF", true); },
       [&] { SetReadOnly("WINDOWS/SYSTEM/SETUP.INF", false); }, OutcomeReadOnly},
      {"no WIN.INI", [&] { fs::rename(Host("WINDOWS/WIN.INI"), Host("WIN.INI")); },
       [&] { fs::rename(Host("WIN.INI"), Host("WINDOWS/WIN.INI")); }, OutcomeNoWinIni},
      {"no SYSTEM.INI", [&] { fs::rename(Host("WINDOWS/SYSTEM.INI"), Host("SYSTEM.INI")); },
       [&] { fs::rename(Host("SYSTEM.INI"), Host("WINDOWS/SYSTEM.INI")); }, OutcomeFilesMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    const auto before = Tree();
    EXPECT_EQ(RemoveDriver(Dir), c.outcome);
    EXPECT_EQ(Tree(), before);
    c.mend();
  }
  EXPECT_EQ(RemoveDriver("C:\\NOWHERE"), OutcomeNoDirectory);
  EXPECT_EQ(RemoveDriver(Dir), OutcomeRemoved);
}

// A removal whose work file does not reach the disk, or cannot be made at all, leaves the
// files as they were, and a repeat finishes it.
TEST_F(Removal, AWorkFileNotWrittenLeavesTheFilesAndARepeatFinishes) {
  ASSERT_TRUE(Install());
  const auto installed = Tree();
  InjectFault([](HostOperation operation, const std::string&) {
    return operation == HostOperation::Write ? ENOSPC : 0;
  });
  EXPECT_EQ(RemoveDriver(Dir), OutcomeNotRemoved);
  InjectFault(nullptr);
  EXPECT_EQ(Tree(), installed);
  for (const char* work : {"WINDOWS/SYSTEM/SETUP.TVB", "WINDOWS/SYSTEM.TVB"}) {
    SCOPED_TRACE(work);
    MakeFolder(work);
    EXPECT_EQ(RemoveDriver(Dir), OutcomeNotRemoved);
    EXPECT_EQ(Tree(), installed);
    fs::remove(Host(work));
  }
  ExpectNoWorkFiles();
  EXPECT_EQ(RemoveDriver(Dir), OutcomeRemoved);
}

TEST_F(Removal, AFullDiskKeepsNoSavedFile) {
  InjectFault([](HostOperation operation, const std::string&) {
    return operation == HostOperation::Write ? ENOSPC : 0;
  });
  EXPECT_FALSE(SaveReplacedValues(Dir));
  InjectFault(nullptr);
  EXPECT_FALSE(Exists("WINDOWS/SYSTEM/TMOUSE.SAV"));
  ExpectNoWorkFiles();
}

}  // namespace
