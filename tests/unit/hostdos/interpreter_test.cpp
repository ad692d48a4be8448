#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hostdos_fixture.h"
#include "platform/dos_services.h"

namespace {

using Interpreter = HostDosTest;
using Names = std::vector<std::string>;

TEST_F(Interpreter, OnlyCommandComIsLoaded) {
  struct Case {
    const char* program;
    uint16_t error;
  } cases[] = {
      {"Z:\\COMMAND.COM", 0},  {"c:\\dos\\command.com", 0},
      {"COMMAND.COM", 0},      {"Command.Com", 0},
      {"A:COMMAND.COM", 0},    {"C:\\GAME.EXE", 2},
      {"Z:\\COMMAND.COMX", 2}, {"Z:\\XCOMMAND.COM", 2},
      {"Z:\\COMMAND", 2},      {"Z:\\COMMAND.COM\\", 2},
      {"/bin/sh", 2},          {"", 2},
  };
  for (const Case& c : cases) {
    Write("c/victim.txt", "");
    EXPECT_EQ(RunInterpreter(" /C del C:\\VICTIM.TXT", c.program), c.error) << c.program;
    EXPECT_EQ(Exists("c/victim.txt"), c.error != 0) << c.program;
  }
  // The count byte, not the CR, ends the text.
  Write("c/victim.txt", "");
  Write("c/victim", "");
  std::string text = " /C del C:\\VICTIM.TXT";
  std::vector<uint8_t> tail = {uint8_t(text.size() - 4)};
  tail.insert(tail.end(), text.begin(), text.end());
  tail.push_back('\r');
  ExecParameterBlock block = {0, tail.data(), nullptr, nullptr};
  EXPECT_EQ(DosLoadAndExecute("Z:\\COMMAND.COM", &block), 0);
  EXPECT_EQ(Listing("c"), (Names{"victim.txt"}));
}

void MakeDriverTree(HostDosTest& test) {
  test.Reset("a");
  test.Reset("c");
  test.Write("a/TMOUSE.DRV", "new driver");
  test.MakeFolder("c/Windows/system");
  test.Write("c/Windows/system/tmouse.drv", "old driver");
}

TEST_F(Interpreter, CopyOntoAFileOrIntoAFolder) {
  struct Case {
    const char* text;
    const char* file;  // that holds the new driver afterwards
    Names system, windows;
  } cases[] = {
      {" /C copy A:\\TMOUSE.DRV C:\\WINDOWS\\system\\tmouse.drv  > nul",
       "c/Windows/system/tmouse.drv",
       {"tmouse.drv"},
       {"system"}},
      {" /C copy A:\\TMOUSE.DRV C:\\WINDOWS\\SYSTEM",
       "c/Windows/system/tmouse.drv",
       {"tmouse.drv"},
       {"system"}},
      {" /C copy A:\\TMOUSE.DRV C:\\WINDOWS",
       "c/Windows/TMOUSE.DRV",
       {"tmouse.drv"},
       {"TMOUSE.DRV", "system"}},
      {" /C COPY a:\\tmouse.drv c:\\windows\\",
       "c/Windows/TMOUSE.DRV",
       {"tmouse.drv"},
       {"TMOUSE.DRV", "system"}},
      {" /C copy a:\\tmouse.drv,c:\\windows\\new.drv",
       "c/Windows/NEW.DRV",
       {"tmouse.drv"},
       {"NEW.DRV", "system"}},
      {" /c copy A:\\TMOUSE.DRV", "c/TMOUSE.DRV", {"tmouse.drv"}, {"system"}},
  };
  for (const Case& c : cases) {
    MakeDriverTree(*this);
    EXPECT_EQ(RunInterpreter(c.text), 0) << c.text;
    EXPECT_EQ(Read(c.file), "new driver") << c.text;
    EXPECT_EQ(Listing("c/Windows/system"), c.system) << c.text;
    EXPECT_EQ(Listing("c/Windows"), c.windows) << c.text;
    EXPECT_EQ(Read("a/TMOUSE.DRV"), "new driver") << c.text;
  }
}

TEST_F(Interpreter, CopyMessagesAndRefusals) {
  struct Case {
    const char* text;
    const char* messages;
    const char* installed;  // content of SYSTEM\tmouse.drv afterwards
  } cases[] = {
      {" /C copy A:\\TMOUSE.DRV C:\\WINDOWS\\SYSTEM > C:\\OUT.TXT", "        1 file(s) copied\r\n",
       "new driver"},
      {" /C copy C:\\WINDOWS\\SYSTEM\\TMOUSE.DRV c:\\windows\\system >C:\\OUT.TXT",
       "File cannot be copied onto itself\r\n        0 file(s) copied\r\n", "old driver"},
      {" /C copy C:\\WINDOWS\\..\\windows\\system\\tmouse.drv C:\\WINDOWS\\SYSTEM\\TMOUSE.DRV > "
       "C:\\OUT.TXT",
       "File cannot be copied onto itself\r\n        0 file(s) copied\r\n", "old driver"},
      {" /C copy A:\\MISSING.DRV C:\\WINDOWS\\SYSTEM\\TMOUSE.DRV > C:\\OUT.TXT",
       "File not found - A:\\MISSING.DRV\r\n        0 file(s) copied\r\n", "old driver"},
      {" /C copy A:\\ C:\\WINDOWS\\SYSTEM > C:\\OUT.TXT",
       "File not found - A:\\\r\n        0 file(s) copied\r\n", "old driver"},
      {" /C copy A:\\TMOUSE.DRV C:\\NODIR\\TMOUSE.DRV > C:\\OUT.TXT",
       "File creation error\r\n        0 file(s) copied\r\n", "old driver"},
      {" /C copy A:\\TMOUSE.DRV Q:\\ > C:\\OUT.TXT",
       "Invalid drive\r\n        0 file(s) copied\r\n", "old driver"},
      {" /C copy > C:\\OUT.TXT", "Required parameter missing\r\n", "old driver"},
      {" /C copy A:\\TMOUSE.DRV C:\\WINDOWS\\SYSTEM C:\\X > C:\\OUT.TXT",
       "Too many parameters - C:\\X\r\n", "old driver"},
      {" /C copy /b A:\\TMOUSE.DRV C:\\WINDOWS\\SYSTEM > C:\\OUT.TXT", "Invalid switch - /b\r\n",
       "old driver"},
  };
  for (const Case& c : cases) {
    MakeDriverTree(*this);
    EXPECT_EQ(RunInterpreter(c.text), 0) << c.text;
    EXPECT_EQ(Read("c/OUT.TXT"), c.messages) << c.text;
    EXPECT_EQ(Read("c/Windows/system/tmouse.drv"), c.installed) << c.text;
  }
  MakeDriverTree(*this);
  chmod(Host("c/Windows/system/tmouse.drv").c_str(), 0444);
  RunInterpreter(" /C copy A:\\TMOUSE.DRV C:\\WINDOWS\\SYSTEM > C:\\OUT.TXT");
  EXPECT_EQ(Read("c/OUT.TXT"), "Access denied\r\n        0 file(s) copied\r\n");
  EXPECT_EQ(Read("c/Windows/system/tmouse.drv"), "old driver");
}

TEST_F(Interpreter, DeleteWithWildcards) {
  struct Case {
    const char* argument;
    Names remaining;
    const char* messages;
  } cases[] = {
      {"C:\\WINDOWS\\*.TVB",
       {"README", "SYSTEM", "SYSTEM.INI", "ro.tvb", "win.ini"},
       "Access denied\r\n"},
      {"c:\\windows\\s?stem.*", {"README", "SETUP.TVB", "SYSTEM", "ro.tvb", "win.ini"}, ""},
      {"C:\\WINDOWS\\*",
       {"SETUP.TVB", "SYSTEM", "SYSTEM.INI", "ro.tvb", "system.tvb", "win.ini"},
       ""},
      {"C:\\WINDOWS\\????.INI",
       {"README", "SETUP.TVB", "SYSTEM", "SYSTEM.INI", "ro.tvb", "system.tvb"},
       ""},
      {"C:\\WINDOWS\\WIN.INI",
       {"README", "SETUP.TVB", "SYSTEM", "SYSTEM.INI", "ro.tvb", "system.tvb"},
       ""},
      {"C:\\WINDOWS\\*.*",
       {"README", "SETUP.TVB", "SYSTEM", "SYSTEM.INI", "ro.tvb", "system.tvb", "win.ini"},
       "All files in directory will be deleted!\r\nAre you sure (Y/N)?\r\n"},
      {"C:\\WINDOWS",
       {"README", "SETUP.TVB", "SYSTEM", "SYSTEM.INI", "ro.tvb", "system.tvb", "win.ini"},
       "All files in directory will be deleted!\r\nAre you sure (Y/N)?\r\n"},
      {"C:\\WINDOWS\\S*",
       {"README", "SETUP.TVB", "SYSTEM", "SYSTEM.INI", "ro.tvb", "system.tvb", "win.ini"},
       "File not found\r\n"},
      {"C:\\WINDOWS\\NOSUCH.*",
       {"README", "SETUP.TVB", "SYSTEM", "SYSTEM.INI", "ro.tvb", "system.tvb", "win.ini"},
       "File not found\r\n"},
      {"C:\\WINDOWS\\RO.TVB",
       {"README", "SETUP.TVB", "SYSTEM", "SYSTEM.INI", "ro.tvb", "system.tvb", "win.ini"},
       "Access denied\r\n"},
      {"C:\\NODIR\\*.TVB",
       {"README", "SETUP.TVB", "SYSTEM", "SYSTEM.INI", "ro.tvb", "system.tvb", "win.ini"},
       "Path not found\r\n"},
      {"C:\\WINDOWS\\*.TVB C:\\WIN.INI",
       {"README", "SETUP.TVB", "SYSTEM", "SYSTEM.INI", "ro.tvb", "system.tvb", "win.ini"},
       "Too many parameters - C:\\WIN.INI\r\n"},
  };
  for (const Case& c : cases) {
    Reset("c");
    MakeFolder("c/Windows/SYSTEM");
    for (const char* name : {"SETUP.TVB", "system.tvb", "SYSTEM.INI", "win.ini", "README"})
      Write(std::string("c/Windows/") + name, name);
    Write("c/Windows/ro.tvb", "", 0444);
    Write("c/Windows/SYSTEM/inside.tvb", "");
    EXPECT_EQ(RunInterpreter(std::string(" /C del ") + c.argument + " > C:\\OUT.TXT"), 0);
    EXPECT_EQ(Listing("c/Windows"), c.remaining) << c.argument;
    EXPECT_EQ(Read("c/OUT.TXT"), c.messages) << c.argument;
    EXPECT_EQ(Listing("c/Windows/SYSTEM"), (Names{"inside.tvb"})) << c.argument;
  }
}

TEST_F(Interpreter, RenameWithinTheFolderAndNeverOverAName) {
  struct Case {
    const char* text;
    Names system;
    const char* messages;
  } cases[] = {
      {" /C ren C:\\WINDOWS\\system\\tmouse.drv  tmouse.old > C:\\OUT.TXT",
       {"TMOUSE.OLD", "x.tvb"},
       ""},
      {" /C rename c:\\windows\\SYSTEM\\X.TVB setup.inf > C:\\OUT.TXT",
       {"SETUP.INF", "tmouse.drv"},
       ""},
      {" /C ren C:\\WINDOWS\\SYSTEM\\X.TVB TMOUSE.DRV > C:\\OUT.TXT",
       {"tmouse.drv", "x.tvb"},
       "Duplicate file name or file not found\r\n"},
      {" /C ren C:\\WINDOWS\\SYSTEM\\MISSING.DRV NEW.DRV > C:\\OUT.TXT",
       {"tmouse.drv", "x.tvb"},
       "Duplicate file name or file not found\r\n"},
      {" /C ren C:\\WINDOWS\\SYSTEM\\X.TVB C:\\X.INI > C:\\OUT.TXT",
       {"tmouse.drv", "x.tvb"},
       "Invalid parameter\r\n"},
      {" /C ren C:\\WINDOWS\\SYSTEM\\X.TVB ..\\X.INI > C:\\OUT.TXT",
       {"tmouse.drv", "x.tvb"},
       "Invalid parameter\r\n"},
      {" /C ren C:\\WINDOWS\\SYSTEM\\X.TVB NUL > C:\\OUT.TXT",
       {"tmouse.drv", "x.tvb"},
       "Duplicate file name or file not found\r\n"},
      {" /C ren C:\\WINDOWS\\SYSTEM\\*.TVB *.INI > C:\\OUT.TXT",
       {"tmouse.drv", "x.tvb"},
       "Duplicate file name or file not found\r\n"},
      {" /C ren C:\\WINDOWS\\SYSTEM\\X.TVB > C:\\OUT.TXT",
       {"tmouse.drv", "x.tvb"},
       "Required parameter missing\r\n"},
  };
  for (const Case& c : cases) {
    Reset("c");
    MakeFolder("c/Windows/system");
    Write("c/Windows/system/tmouse.drv", "driver");
    Write("c/Windows/system/x.tvb", "work");
    EXPECT_EQ(RunInterpreter(c.text), 0) << c.text;
    EXPECT_EQ(Listing("c/Windows/system"), c.system) << c.text;
    EXPECT_EQ(Read("c/OUT.TXT"), c.messages) << c.text;
    EXPECT_EQ(Listing("c/Windows"), (Names{"system"})) << c.text;
    EXPECT_EQ(Listing("c"), (Names{"OUT.TXT", "Windows"})) << c.text;
  }
}

TEST_F(Interpreter, MessagesGoWhereTheRedirectionSays) {
  struct Case {
    const char* text;
    Names created;  // in C:\ besides VICTIM.TXT
    const char* file;
    const char* messages;
  } cases[] = {
      {" /C del C:\\NOSUCH.TXT > nul", {}, nullptr, nullptr},
      {" /C del C:\\NOSUCH.TXT >nul", {}, nullptr, nullptr},
      {" /C del C:\\NOSUCH.TXT  > NUL", {}, nullptr, nullptr},
      {" /C del C:\\NOSUCH.TXT >Nul.txt", {}, nullptr, nullptr},
      {" /C del C:\\NOSUCH.TXT > C:\\WINDOWS\\NUL", {}, nullptr, nullptr},
      {" /C del C:\\NOSUCH.TXT", {}, nullptr, nullptr},
      {" /C del C:\\NOSUCH.TXT > C:\\OUT.TXT", {"OUT.TXT"}, "c/OUT.TXT", "File not found\r\n"},
      {" /C del C:\\NOSUCH.TXT>out.txt", {"OUT.TXT"}, "c/OUT.TXT", "File not found\r\n"},
      {" /C > C:\\OUT.TXT del C:\\NOSUCH.TXT", {"OUT.TXT"}, "c/OUT.TXT", "File not found\r\n"},
      {" /C del C:\\NOSUCH.TXT > D:\\FIRST.TXT > C:\\OUT.TXT",
       {"OUT.TXT"},
       "c/OUT.TXT",
       "File not found\r\n"},
      {" /C del C:\\NOSUCH.TXT >> C:\\LOG.TXT",
       {"LOG.TXT"},
       "c/LOG.TXT",
       "earlier\r\nFile not found\r\n"},
      {" /C del C:\\NOSUCH.TXT > C:\\LOG.TXT", {"LOG.TXT"}, "c/LOG.TXT", "File not found\r\n"},
      {" /C dir > C:\\OUT.TXT", {"OUT.TXT"}, "c/OUT.TXT", "Bad command or file name\r\n"},
      // Without a place for the output nothing runs.
      {" /C del C:\\VICTIM.TXT >", {}, nullptr, nullptr},
      {" /C del C:\\VICTIM.TXT > C:\\NODIR\\OUT.TXT", {}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    Reset("c");
    Reset("d");
    MakeFolder("c/Windows");
    Write("c/victim.txt", "");
    if (std::string(c.text).find("LOG.TXT") != std::string::npos) Write("c/LOG.TXT", "earlier\r\n");
    EXPECT_EQ(RunInterpreter(c.text), 0) << c.text;
    Names expected = c.created;
    expected.push_back("Windows");
    expected.push_back("victim.txt");
    EXPECT_EQ(Listing("c"), expected) << c.text;
    EXPECT_TRUE(Listing("c/Windows").empty()) << c.text;
    EXPECT_TRUE(Listing("d").empty()) << c.text;
    if (c.file != nullptr) {
      EXPECT_EQ(Read(c.file), c.messages) << c.text;
    }
  }
}

TEST_F(Interpreter, AnythingElseIsABadCommand) {
  const char* const lines[] = {
      "dir",
      "format c:",
      "C:\\GAME.EXE",
      "copyC:\\A C:\\B",
      "echo hello",
      "type C:\\VICTIM.TXT",
      "c:",
      "cd \\",
      "del C:\\VICTIM.TXT | sort",
      "del C:\\VICTIM.TXT < C:\\VICTIM.TXT",
  };
  for (const char* line : lines) {
    Reset("c");
    Write("c/victim.txt", "keep");
    EXPECT_EQ(RunInterpreter(std::string(" /C ") + line + " > C:\\OUT.TXT"), 0) << line;
    EXPECT_EQ(Listing("c"), (Names{"OUT.TXT", "victim.txt"})) << line;
    EXPECT_EQ(Read("c/OUT.TXT"), "Bad command or file name\r\n") << line;
  }
  // Without /C the interpreter would wait for a console; nothing runs.
  for (const char* text : {" del C:\\VICTIM.TXT", "", " /C ", " /K del C:\\VICTIM.TXT"}) {
    Reset("c");
    Write("c/victim.txt", "keep");
    EXPECT_EQ(RunInterpreter(text), 0) << text;
    EXPECT_EQ(Listing("c"), (Names{"victim.txt"})) << text;
  }
}

TEST_F(Interpreter, ShellMetacharactersDoNothingButFail) {
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(Host("c").c_str()), 0);  // where a shell would leave its traces
  const char* const texts[] = {
      " /C del $(touch PWNED)",
      " /C del `touch PWNED`",
      " /C del C:\\VICTIM.TXT; touch PWNED",
      " /C del C:\\VICTIM.TXT & touch PWNED",
      " /C del C:\\VICTIM.TXT && touch PWNED",
      " /C (touch PWNED)",
      " /C touch PWNED",
      " /C del C:\\VICTIM.TXT | touch PWNED",
      " /C copy C:\\VICTIM.TXT C:\\X;touch PWNED",
      " /C ren C:\\VICTIM.TXT `touch PWNED`",
      " /C copy C:\\VICTIM.TXT /tmp/PWNED",
      " /C del C:\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd",
      " /C del ../../VICTIM.TXT",
  };
  Write("c/victim.txt", "keep");
  MakeFolder("c/sub");
  const std::string before = Snapshot();
  for (const char* text : texts) {
    EXPECT_EQ(RunInterpreter(text), 0) << text;
    EXPECT_EQ(Snapshot(), before) << text;
    EXPECT_FALSE(Exists("c/PWNED")) << text;
  }
  EXPECT_EQ(access("/tmp/PWNED", F_OK), -1);
  EXPECT_EQ(chdir(saved), 0);
}

}  // namespace
