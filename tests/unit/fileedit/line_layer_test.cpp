// Lines over the file layer, over-long lines kept or consumed whole, the key test and the
// text helpers.
#include <string>
#include <vector>

#include "fileedit_fixture.h"
#include "winconfig/file_layer.h"
#include "winconfig/line_layer.h"
#include "winconfig/text.h"

namespace {

constexpr char Sentinel = '\x5A';

struct LongLineCase {
  const char* name;
  std::string bytes;
  uint16_t capacity;
  std::vector<std::pair<std::string, bool>> lines;  // what ReadLine holds, and its answer
  std::string copy;                                  // kept line by line
};

class LineLayerTest : public FileEditTest {};

TEST_F(LineLayerTest, ALineThatDoesNotFitIsReportedAndCopiedWhole) {
  const LongLineCase cases[] = {
      {"fits exactly, then longer ones", "abcd\r\nabcde\r\nabcdefghij\nab", 6,
       {{"abcd", true}, {"abcd", false}, {"abcd", false}, {"ab", true}},
       "abcd\r\nabcde\r\nabcdefghij\r\nab\r\n\x1a"},
      {"fits exactly before a lone CR, LF, 1Eh", "abcd\rabcd\nabcd\x1e" "abcd", 6,
       {{"abcd", true}, {"abcd", true}, {"abcd", true}, {"abcd", true}},
       "abcd\r\nabcd\r\nabcd\r\nabcd\r\n\x1a"},
      {"fits exactly before the end mark", "abcd\x1a" "efgh", 6, {{"abcd", true}},
       "abcd\r\n\x1a"},
      {"over-long last line without a line end", "abcdefg", 6, {{"abcd", false}},
       "abcdefg\r\n\x1a"},
      {"over-long line ending in CR at the end", "abcdef\r", 6, {{"abcd", false}, {"", true}},
       "abcdef\r\n\r\n\x1a"},
      {"over-long line cut by the end mark", "abcdef\x1azz", 6, {{"abcd", false}},
       "abcdef\r\n\x1a"},
      {"over-long across a buffer", std::string(700, 'q') + "\r\nz", 102,
       {{std::string(100, 'q'), false}, {"z", true}},
       std::string(700, 'q') + "\r\nz\r\n\x1a"},
      {"capacity 2 holds empty lines only", "\r\nx\r\n", 2,
       {{"", true}, {"", false}, {"", true}}, "\r\nx\r\n\r\n\x1a"},
  };
  for (const LongLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    Write("IN.TXT", c.bytes);
    FileHandle input;
    FileHandle output;
    ASSERT_EQ(OpenFile(input, "C:\\IN.TXT", false), FileDone);
    ASSERT_EQ(OpenFile(output, "C:\\OUT.TVB", true), FileDone);
    std::vector<char> line(c.capacity + 1);
    std::vector<std::pair<std::string, bool>> lines;
    do {
      line[c.capacity] = Sentinel;
      bool fitted = ReadLine(input, line.data(), c.capacity);
      ASSERT_EQ(line[c.capacity], Sentinel);
      size_t length = 0;
      while (line[length] != EOL) ++length;
      ASSERT_LE(length + 2, c.capacity);
      ASSERT_EQ(line[length + 1], 0);
      lines.emplace_back(std::string(line.data(), length), fitted);
      KeepLine(input, output, line.data(), fitted);
    } while (!input.endOfFile && lines.size() < 20);
    CloseFile(input);
    CloseFile(output);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(Shown(Read("OUT.TVB")), Shown(c.copy));
  }
}

TEST_F(LineLayerTest, DroppingAnOverLongLineConsumesItWhole) {
  Write("IN.TXT", "abcdefgh[x]\r\nXY\r\nlongline");
  FileHandle input;
  ASSERT_EQ(OpenFile(input, "C:\\IN.TXT", false), FileDone);
  char line[7];
  line[6] = Sentinel;
  EXPECT_FALSE(ReadLine(input, line, 6));
  DropLine(input, false);
  EXPECT_TRUE(ReadLine(input, line, 6));
  EXPECT_EQ(std::string(line), "XY\x1e");
  DropLine(input, true);
  EXPECT_FALSE(input.endOfFile);
  EXPECT_FALSE(ReadLine(input, line, 6));
  DropLine(input, false);
  EXPECT_TRUE(input.endOfFile);
  EXPECT_EQ(line[6], Sentinel);
  CloseFile(input);
}

TEST_F(LineLayerTest, WriteLineStopsAtItsFirstLineEnd) {
  FileHandle output;
  ASSERT_EQ(OpenFile(output, "C:\\OUT.TVB", true), FileDone);
  WriteLine(output, "ab\x1e" "cd\x1e");
  WriteLineHead(output, "head\x1e" "tail");
  WriteLine(output, "\x1e");
  CloseFile(output);
  EXPECT_EQ(Shown(Read("OUT.TVB")), Shown("ab\r\nhead\r\n\x1a"));
}

TEST(KeyTest, PrefixTestAfterBlanks) {
  struct {
    const char* line;
    const char* key;
    bool matches;
  } const cases[] = {
      {"[boot]\x1e", "[BOOT]", true},
      {"   [Boot] ; comment\x1e", "[BOOT]", true},
      {"[BOOT]x\x1e", "[BOOT]", true},
      {"[boot.description]\x1e", "[BOOT]", false},
      {"[boo\x1e", "[BOOT]", false},
      {"[boo", "[BOOT]", false},
      {"\t[boot]\x1e", "[BOOT]", false},
      {"\x1e", "[BOOT]", false},
      {"[BOOT.DESCRIPTION]\x1e", "[BOOT.DESCRIPTION]", true},
      {"  Mouse.Drv = x\x1e", "MOUSE.DRV", true},
      {"mouse.drvx=x\x1e", "MOUSE.DRV", true},
      {"mouse_drv=x\x1e", "MOUSE.DRV", false},
      {"tmouse2 = x\x1e", "TMOUSE", true},
      {"tmous\x1e", "TMOUSE", false},
      {"{tarvmouse]\x1e", "[TARVMOUSE]", false},  // '{' is no lower-case '['
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(StartsWithKey(c.line, SkipBlanks(c.line), c.key), c.matches);
  }
}

TEST(KeyTest, SkipBlanksAndUpperCase) {
  EXPECT_EQ(SkipBlanks("   x"), 3);
  EXPECT_EQ(SkipBlanks("\t x"), 0);
  EXPECT_EQ(SkipBlanks("  \x1e"), 2);
  EXPECT_EQ(SkipBlanks(""), 0);

  char text[] = "azAZ09[]{}`~\x1e\0zz";
  UpperCase(text);
  EXPECT_EQ(std::string(text, sizeof text), std::string("AZAZ09[]{}`~\x1e\0zz", sizeof text));
}

TEST(TextTest, CopyAndAppendNeverPassTheCapacity) {
  struct {
    const char* name;
    const char* start;  // target before, for TextAppend; nullptr: TextCopy
    const char* source;
    uint16_t sourceLimit;
    uint16_t capacity;
    const char* result;
    bool whole;
  } const cases[] = {
      {"copy fits", nullptr, "abc", TextNoLimit, 4, "abc", true},
      {"copy cut", nullptr, "abcd", TextNoLimit, 4, "abc", false},
      {"copy by source limit", nullptr, "abcdef", 2, 8, "ab", true},
      {"copy of nothing into one place", nullptr, "", TextNoLimit, 1, "", true},
      {"append fits", "ab", "cd", TextNoLimit, 5, "abcd", true},
      {"append cut", "ab", "cde", TextNoLimit, 5, "abcd", false},
      {"append to a full target", "abcd", "", TextNoLimit, 5, "abcd", true},
      {"append by source limit", "C:\\", "WINDOWSXYZ", 7, 20, "C:\\WINDOWS", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char target[32];
    for (char& ch : target) ch = Sentinel;
    bool whole;
    if (c.start == nullptr) {
      whole = TextCopy(target, c.capacity, c.source, c.sourceLimit);
    } else {
      TextCopy(target, sizeof target, c.start, TextNoLimit);
      for (size_t i = std::string(c.start).size() + 1; i < sizeof target; ++i) target[i] = Sentinel;
      whole = TextAppend(target, c.capacity, c.source, c.sourceLimit);
    }
    EXPECT_EQ(whole, c.whole);
    EXPECT_EQ(std::string(target), c.result);
    for (size_t i = c.capacity; i < sizeof target; ++i) ASSERT_EQ(target[i], Sentinel) << i;
  }

  // A target whose text fills its array gives up its last place to the NUL.
  struct {
    char text[4];
    char after;
  } full = {{'a', 'b', 'c', 'd'}, Sentinel};
  EXPECT_FALSE(TextAppend(full.text, 4, "", TextNoLimit));
  EXPECT_EQ(std::string(full.text), "abc");
  EXPECT_EQ(full.after, Sentinel);
}

TEST(TextTest, LengthAndEquality) {
  const char unended[3] = {'a', 'b', 'c'};
  EXPECT_EQ(TextLength("abc", TextNoLimit), 3);
  EXPECT_EQ(TextLength(unended, 3), 3);
  EXPECT_EQ(TextLength("abc", 2), 2);
  EXPECT_TRUE(TextEqual(unended, 3, "abc", TextNoLimit));
  EXPECT_TRUE(TextEqual("abcX", 3, "abc", TextNoLimit));
  EXPECT_FALSE(TextEqual("abc", TextNoLimit, "abcd", TextNoLimit));
  EXPECT_FALSE(TextEqual("abd", TextNoLimit, "abc", TextNoLimit));
  EXPECT_TRUE(TextEqual("", TextNoLimit, "", 0));
  EXPECT_EQ(UpperCaseChar('q'), 'Q');
  EXPECT_EQ(UpperCaseChar('{'), '{');
  EXPECT_EQ(UpperCaseChar('\xE4'), '\xE4');
}

}  // namespace
