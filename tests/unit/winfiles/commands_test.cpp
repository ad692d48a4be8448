#include <cstdio>
#include <string>
#include <vector>

#include "platform/testing/test_platform.h"
#include "winconfig/commands.h"
#include "winfiles_fixture.h"

namespace {

using CommandExecution = WinFilesTest;

std::string InterpreterFor(const std::vector<const char*>& strings) {
  std::vector<const char*> terminated(strings);
  terminated.push_back(nullptr);
  TestSetEnvironment(terminated.data());
  StartCommandExecution();
  return CommandInterpreterPath;
}

TEST_F(CommandExecution, InterpreterPathFromEnvironment) {
  const std::string longest(127, 'P');
  const std::string tooLong(128, 'P');
  const std::string tooLongEntry = "COMSPEC=" + tooLong;
  const std::string longestEntry = "COMSPEC=" + longest;
  struct Case {
    std::vector<const char*> environment;
    std::string interpreter;
  } cases[] = {
      {{"PATH=C:\\DOS", "COMSPEC=C:\\DOS\\COMMAND.COM", "PROMPT=$P$G"}, "C:\\DOS\\COMMAND.COM"},
      {{"comspec=C:\\COMMAND.COM"}, "C:\\COMMAND.COM"},
      {{"ComSpec=   C:\\COMMAND.COM"}, "C:\\COMMAND.COM"},
      {{"COMSPECIAL=D:\\FIRST.COM", "COMSPEC=C:\\COMMAND.COM"}, "D:\\FIRST.COM"},
      {{"COMSPEC", "COMSPEC=C:\\COMMAND.COM"}, "C:\\COMMAND.COM"},
      {{"COMSPE=C:\\NOT.COM", "XCOMSPEC=C:\\NOT.COM"}, "COMMAND.COM"},
      {{"PATH=C:\\"}, "COMMAND.COM"},
      {{}, "COMMAND.COM"},
      {{"", "COMSPEC=C:\\AFTER.COM"}, "COMMAND.COM"},
      {{"COMSPEC=C:\\A=B.COM"}, "C:\\A=B.COM"},
      {{longestEntry.c_str()}, longest},
      // Not cut into some other path: nothing to load.
      {{tooLongEntry.c_str(), "COMSPEC=C:\\COMMAND.COM"}, ""},
  };
  for (const Case& c : cases) {
    std::string list;
    for (const char* s : c.environment) list += std::string("[") + s + "] ";
    EXPECT_EQ(InterpreterFor(c.environment), c.interpreter) << list;
  }
}

// The tail as the interpreter receives it: count byte, text, CR.
void ExpectTail(const std::string& text) {
  const uint8_t* tail = LastCommandTail();
  ASSERT_EQ(tail[0], text.size()) << text;
  EXPECT_EQ(LastTailText(), text);
  EXPECT_EQ(tail[1 + tail[0]], '\r') << text;
}

TEST_F(CommandExecution, TailFromCommandAndArguments) {
  struct Case {
    const char* command;
    std::string arguments;
    std::string text;
  } cases[] = {
      {"del", "C:\\WINDOWS\\system.ini > nul", " /C del C:\\WINDOWS\\system.ini > nul"},
      {"del", "", " /C del "},
      {"", "", " /C  "},
      {"copy", "A:\\X  B:\\Y", " /C copy A:\\X  B:\\Y"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(RunCommand(c.command, c.arguments.c_str())) << c.text;
    ExpectTail(c.text);
  }
  EXPECT_EQ(std::string(" /C del C:\\WINDOWS\\system.ini > nul").size(), 35u);
}

// Padding blanks between the name and the redirection bring the tail to a given length.
std::string DeleteArguments(size_t tailLength) {
  const std::string name = "C:\\VICTIM.TXT";
  const std::string redirection = " > nul";
  size_t fixed = std::string(" /C del ").size() + name.size() + redirection.size();
  return name + std::string(tailLength - fixed, ' ') + redirection;
}

TEST_F(CommandExecution, TailOfAtMost126CharactersRuns) {
  Write("VICTIM.TXT", "x");
  EXPECT_TRUE(RunCommand("del", DeleteArguments(126).c_str()));
  ExpectTail(" /C del " + DeleteArguments(126));
  EXPECT_FALSE(Exists("VICTIM.TXT"));
}

TEST_F(CommandExecution, TailOver126CharactersIsRefusedAndNothingRuns) {
  Write("VICTIM.TXT", "x");
  for (size_t length : {127u, 200u, 400u}) {
    EXPECT_FALSE(RunCommand("del", DeleteArguments(length).c_str())) << length;
    EXPECT_EQ(LastCommandTail()[0], 0) << length;
    EXPECT_TRUE(Exists("VICTIM.TXT")) << length;
  }
  EXPECT_TRUE(Commands().empty());
}

// The first 127 characters of the over-long value would name an interpreter that runs.
TEST_F(CommandExecution, OverlongInterpreterPathIsNotLoaded) {
  Write("VICTIM.TXT", "x");
  std::string fits = "Z:\\" + std::string(112, 'D') + "\\COMMAND.COM";
  ASSERT_EQ(fits.size(), 127u);
  InterpreterFor({("COMSPEC=" + fits + "X").c_str()});
  EXPECT_FALSE(RunCommand("del", "C:\\VICTIM.TXT > nul"));
  EXPECT_TRUE(Exists("VICTIM.TXT"));

  InterpreterFor({("COMSPEC=" + fits).c_str()});
  EXPECT_TRUE(RunCommand("del", "C:\\VICTIM.TXT > nul"));
  EXPECT_FALSE(Exists("VICTIM.TXT"));
}

TEST_F(CommandExecution, InterpreterThatDosCannotLoadAnswersFalseEachTime) {
  Write("VICTIM.TXT", "x");
  InterpreterFor({"COMSPEC=C:\\SHELL.EXE"});
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(RunCommand("del", "C:\\VICTIM.TXT > nul"));
    ExpectTail(" /C del C:\\VICTIM.TXT > nul");
  }
  EXPECT_TRUE(Exists("VICTIM.TXT"));
}

// The command's own failure is not the interpreter's: DOS still loaded and ran it.
TEST_F(CommandExecution, FailedCommandStillCountsAsStarted) {
  EXPECT_TRUE(RunCommand("del", "C:\\MISSING.TXT > C:\\OUT.TXT"));
  EXPECT_NE(Read("OUT.TXT").find("File not found"), std::string::npos) << Read("OUT.TXT");
}

// What the interpreter needs, from its file: of an MZ (or ZM) file everything after the header
// (the image and what follows it) and the minimum allocation, else the whole file and a
// stack; the program segment prefix and 16 KB for the command's work with both.
TEST_F(CommandExecution, InterpreterMemoryNeedFromItsFile) {
  auto header = [](char a, char b, uint16_t lastPage, uint16_t pages, uint16_t headerParagraphs,
                   uint16_t minimum) {
    std::string bytes = {a, b};
    for (uint16_t field : {lastPage, pages, uint16_t(0), headerParagraphs, minimum}) {
      bytes += char(field & 0xFF);
      bytes += char(field >> 8);
    }
    return bytes + std::string(100, 'x');
  };
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    uint32_t need;
  } cases[] = {
      {"a .COM", std::string(20000, 'c'), 20000 + 512 + 16384},
      {"a .COM shorter than a header", "MZ", 2 + 512 + 16384},
      {"an .EXE with data after its image", header('M', 'Z', 0x13B, 0x50, 2, 0x9B4) + std::string(66090 - 112, 'd'),
       66090 - 32 + 0x9B40 + 256 + 16384},
      {"a ZM .EXE", header('Z', 'M', 0, 4, 2, 0x100), 112 - 32 + 0x1000 + 256 + 16384},
      {"no file", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(Host("SHELL.COM").c_str());
    if (!c.bytes.empty()) Write("SHELL.COM", c.bytes);
    InterpreterFor({"COMSPEC=C:\\SHELL.COM"});
    EXPECT_EQ(InterpreterMemoryNeed(), c.need);
  }
}

}  // namespace
