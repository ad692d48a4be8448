// Lines over the file layer, over-long lines kept or consumed whole, the key test and the
// text helpers.
#include <string>
#include <tuple>
#include <vector>

#include "fileedit_fixture.h"
#include "winconfig/file_layer.h"
#include "winconfig/line_layer.h"
#include "winconfig/text.h"

namespace {

// Stands just behind the places a function may use; if it has changed, something was written past
// the capacity.
constexpr char Sentinel = '\x5A';

struct LongLineCase {
  const char* name;
  std::string bytes;
  // Includes the places for the EOL and the NUL behind it, so a capacity of 6 holds four
  // characters.
  uint16_t capacity;
  std::vector<std::pair<std::string, bool>> lines;  // what ReadLine holds, and its answer
  std::string copy;                                  // kept line by line
};

using Lines = std::vector<std::pair<std::string, bool>>;  // what ReadLine held, its answer

class LineLayerTest : public FileEditTest {
 protected:
  // An edit pass that keeps every line of bytes, read with the given capacity: the lines as
  // ReadLine gave them, and the copy in copy.
  Lines ReadAndKeep(const std::string& bytes, uint16_t capacity, std::string* copy) {
    Write("IN.TXT", bytes);
    FileHandle input;
    FileHandle output;
    EXPECT_EQ(OpenFile(input, "C:\\IN.TXT", false), FileDone);
    EXPECT_EQ(OpenFile(output, "C:\\OUT.TVB", true), FileDone);
    // One place more than ReadLine is told of, for the sentinel.
    std::vector<char> line(capacity + 1);
    Lines lines;
    // Runs at least once, as an empty file also gives one empty line. The end is tested after
    // KeepLine, because consuming the rest of an over-long last line is what reaches it. The bound
    // of 20 lines ends the loop if the end is never reported.
    do {
      line[capacity] = Sentinel;
      bool fitted = ReadLine(input, line.data(), capacity);
      EXPECT_EQ(line[capacity], Sentinel);
      // The search stops at the capacity, so a line without an EOL is found out instead of being
      // read beyond its array.
      size_t length = 0;
      while (length < capacity && line[length] != EOL) ++length;
      EXPECT_LE(length + 2, capacity);
      // EXPECT_LE only records the failure; without this break the next index could lie outside
      // the vector.
      if (length + 2 > capacity) break;
      EXPECT_EQ(line[length + 1], 0);
      lines.emplace_back(std::string(line.data(), length), fitted);
      // KeepLine needs the answer of ReadLine: for a line that did not fit, it must still fetch
      // the rest from input.
      KeepLine(input, output, line.data(), fitted);
    } while (!input.endOfFile && lines.size() < 20);
    // Both are closed before the copy is read, because the end mark 1Ah and the text still
    // buffered get into the file at the close.
    CloseFile(input);
    CloseFile(output);
    *copy = Read("OUT.TVB");
    return lines;
  }
};

// In the first case "abcde" has one character too many for capacity 6: the line holds "abcd", the
// answer is false, and the "e" reaches the copy only through KeepLine. Whatever ended a line in
// the input, the copy has CR LF there.
TEST_F(LineLayerTest, ALineThatDoesNotFitIsReportedAndCopiedWhole) {
  // The cases with blanks, in numbers: capacity 6 leaves 4 characters, of which 2 may be leading
  // blanks. Six blanks and "ab" give two blanks held, four counted, and "ab" still fits. With
  // "[x]" behind 500 blanks, only "[x" finds room, so the answer is false. Capacity 3 leaves 1
  // character and half of that is 0, so no blank is held.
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
       "abcdef\r\n\x1a"},
      {"over-long line cut by the end mark", "abcdef\x1azz", 6, {{"abcd", false}},
       "abcdef\r\n\x1a"},
      {"over-long across a buffer", std::string(FileBufferSize + 188, 'q') + "\r\nz", 102,
       {{std::string(100, 'q'), false}, {"z", true}},
       std::string(FileBufferSize + 188, 'q') + "\r\nz\r\n\x1a"},
      {"capacity 2 holds empty lines only", "\r\nx\r\n", 2,
       {{"", true}, {"", false}, {"", true}}, "\r\nx\r\n\x1a"},
      // Of the blanks in front, the line holds half its places; the rest are counted, so
      // that what follows them comes into the line, and they are all kept.
      {"blanks beyond half the line", "      ab\r\n" + std::string(500, ' ') + "[x]", 6,
       {{"  ab", true}, {"  [x", false}}, "      ab\r\n" + std::string(500, ' ') + "[x]\r\n\x1a"},
      {"a line of blanks alone", std::string(9, ' ') + "\r\nz\r\n", 6,
       {{"  ", true}, {"z", true}, {"", true}}, std::string(9, ' ') + "\r\nz\r\n\x1a"},
      {"blanks up to the end mark", "a\r\n   \x1a" "zz", 6, {{"a", true}, {"  ", true}},
       "a\r\n   \r\n\x1a"},
      {"capacity 3 holds no blank", "   x\r\n", 3, {{"x", true}, {"", true}}, "   x\r\n\x1a"},
  };
  for (const LongLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string copy;
    EXPECT_EQ(ReadAndKeep(c.bytes, c.capacity, &copy), c.lines);
    // Shown on both sides makes a wrong line end or end mark visible in the failure message.
    EXPECT_EQ(Shown(copy), Shown(c.copy));
  }
}

// The lines of bytes by the text rules, and their copy, for a capacity of capacity.
std::pair<Lines, std::string> Expected(const std::string& bytes, uint16_t capacity) {
  // Nothing from the first 1Ah on counts. Without one, find gives npos and substr takes the whole
  // string.
  const std::string text = bytes.substr(0, bytes.find('\x1a'));
  // Starts with one empty line and gets another at each line end, so "a\r\n" becomes "a" and an
  // empty line, which is what ReadLine reports too.
  std::vector<std::string> whole(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\r' || ch == '\n' || ch == EOL) {
      // CR LF is one line end; without this step the LF would add an empty line.
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      whole.emplace_back();
    } else {
      whole.back() += ch;
    }
  }
  Lines lines;
  std::string copy;
  for (const std::string& line : whole) {
    // Two places go to EOL and NUL. Leading blanks are not treated specially here, so this model
    // holds only for lines that do not begin with more blanks than ReadLine keeps.
    lines.emplace_back(line.substr(0, capacity - 2), line.size() + 2 <= capacity);
    copy += line + "\r\n";
  }
  // The last line end is followed by no line.
  if (whole.back().empty()) copy.resize(copy.size() - 2);
  return {lines, copy + "\x1a"};
}

// Lines are read and written in runs that end at a line end, a buffer's end or the line's
// capacity, and are looked at a word at a time: each of the bytes that end a run, and some
// below 1Fh that do not, at every place around a buffer's end, with the line fitting with
// room, exactly, and by one character not.
TEST_F(LineLayerTest, EveryPlaceAroundABufferEnd) {
  // The NUL needs the counted constructor, since a plain literal would end at it and give an empty
  // string.
  const std::string breaks[] = {"\r\n", "\r", "\n", "\x1e", "\x1a",
                                "\t",   "\x1f", std::string(1, '\0'), "\x80\xff"};
  for (const std::string& end : breaks) {
    // The break begins at each of 13 places, from ten bytes before the end of the first buffer to
    // two bytes after it, so that CR and LF also come to lie in different buffers.
    for (uint16_t at = FileBufferSize - 10; at <= FileBufferSize + 2; ++at) {
      std::string bytes;
      for (uint16_t i = 0; i < at; ++i) {
        // Every seventh character is a byte above 7Fh, which must pass like a letter and not be
        // taken for the end of a run.
        bytes += static_cast<char>(i % 7 == 3 ? 0xE9 : 'a' + i % 26);
      }
      bytes += end + "tail\r\nlast";
      const uint16_t wide = FileBufferSize + 100;
      // Where the bytes do not end the line, as with a tab or 1Fh, it runs on through "tail", and
      // both narrow capacities cut it; the wide one still has room for all of it.
      for (uint16_t capacity : {wide, uint16_t(at + 2), uint16_t(at + 1)}) {
        SCOPED_TRACE(testing::Message() << Shown(end) << " at " << at << ", capacity " << capacity);
        const auto [lines, copy] = Expected(bytes, capacity);
        std::string copied;
        EXPECT_EQ(ReadAndKeep(bytes, capacity, &copied), lines);
        EXPECT_EQ(copied, copy);
      }
    }
  }
}

// The rest of the first line contains "[x]", which must never turn up as a line of its own.
// DropLine has to be given the answer of the ReadLine before it.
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
  // A line that fitted was read with its line end, so there is nothing left to drop; reading on
  // here would swallow "longline".
  DropLine(input, true);
  EXPECT_FALSE(input.endOfFile);
  EXPECT_FALSE(ReadLine(input, line, 6));
  DropLine(input, false);
  // The last line has no line end, so dropping its rest runs into the end of the file.
  EXPECT_TRUE(input.endOfFile);
  EXPECT_EQ(line[6], Sentinel);
  CloseFile(input);
}

TEST_F(LineLayerTest, WriteLineStopsAtItsFirstLineEnd) {
  FileHandle output;
  ASSERT_EQ(OpenFile(output, "C:\\OUT.TVB", true), FileDone);
  // The literal is split because c and d are hex digits and would otherwise become part of the
  // escape.
  WriteLine(output, "ab\x1e" "cd\x1e");
  // WriteLineHead writes no line end, so the bare EOL written next finishes this line instead of
  // adding an empty one.
  WriteLineHead(output, "head\x1e" "tail");
  WriteLine(output, "\x1e");
  CloseFile(output);
  EXPECT_EQ(Shown(Read("OUT.TVB")), Shown("ab\r\nhead\r\n\x1a"));
}

// ReadLine, KeepLine and DropLine as the description has them, one character at a time with
// ReadTextChar and WriteTextChar: the line layer takes whole runs, with the same effect.
// Of the blanks in front, half the places are filled and the others counted in *blanks.
bool ReadLineByCharacters(FileHandle& file, char* line, uint16_t capacity, uint32_t* blanks) {
  // Capacity must be at least 2, or this wraps to a huge limit. The limit keeps two places free,
  // so the EOL and NUL written at the end always fit.
  const uint16_t limit = static_cast<uint16_t>(capacity - 2);
  uint16_t length = 0;
  bool fitted = true;
  *blanks = 0;
  // Only looks at the byte, so that the first one that is no blank stays in the file for the loop
  // below.
  while (!file.endOfFile && PeekFileByte(file) == ' ') {
    ReadTextChar(file);
    if (length < limit / 2) {
      line[length++] = ' ';
    } else {
      ++*blanks;
    }
  }
  for (;;) {
    if (length == limit) {
      // The line is full, and only the next byte tells whether it also ends here. A line end, or
      // the end of the text, is consumed and the line fitted; anything else stays unread for
      // RestByCharacters.
      const int16_t next = PeekFileByte(file);
      fitted = next < 0 || next == '\r' || next == '\n' || next == 0x1A || next == EOL;
      if (fitted) ReadTextChar(file);
      break;
    }
    const char ch = ReadTextChar(file);
    // The end of the file is tested as well, because the character returned together with it is
    // not text.
    if (file.endOfFile || ch == EOL) break;
    line[length++] = ch;
  }
  line[length] = EOL;
  line[length + 1] = 0;
  return fitted;
}

// Consumes the input through the next line end or the end of the file. With a null output the text
// is dropped.
void RestByCharacters(FileHandle& input, FileHandle* output) {
  for (;;) {
    const char ch = ReadTextChar(input);
    const bool ends = input.endOfFile || ch == EOL;
    // Text that stops at the end of the file without a line end gets one in the copy.
    if (output != nullptr) WriteTextChar(*output, ends ? EOL : ch);
    if (ends) return;
  }
}

// The empty line that comes with the end is not kept: it follows the last line end.
void KeepOrDropByCharacters(FileHandle& input, FileHandle& output, const char* line,
                            bool fitted, bool keep, uint32_t blanks) {
  // The count of blanks matters where the capacity is too small to hold any: the line is then
  // empty although the file has blanks there, and these must be kept.
  if (keep && fitted && input.endOfFile && line[0] == EOL && blanks == 0) return;
  if (keep) {
    // The omitted blanks can go first, as they are the same as the ones at the front of the line.
    for (uint32_t n = 0; n < blanks; ++n) WriteTextChar(output, ' ');
    for (uint16_t i = 0; line[i] != EOL; ++i) WriteTextChar(output, line[i]);
    // For a line that did not fit, the line end must wait until RestByCharacters has written the
    // remaining text.
    if (fitted) WriteTextChar(output, EOL);
  }
  if (!fitted) RestByCharacters(input, keep ? &output : nullptr);
}

// What a caller can see of a handle.
std::string State(FileHandle& file) {
  uint16_t high = 0;
  uint16_t low = 0;
  // The position is part of the comparison, so both ways of reading must have consumed exactly the
  // same bytes, not just returned the same text.
  GetFilePosition(file, &high, &low);
  return testing::PrintToString(std::make_tuple(file.isOpen, int(file.mode), file.endOfFile,
                                                int(file.result), file.lastWasTextWrite,
                                                file.extendedByText, file.writeFailed,
                                                file.readFailed, high, low));
}

// Random files go through the line layer and through the functions above in step, and lines,
// handles and finally the copies must agree. The fixed seed makes a failing round repeat.
TEST_F(LineLayerTest, RunsHaveTheEffectOfOneCharacterAtATime) {
  uint32_t seed = 2024;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a short period, so the lowest eight are left
    // out.
    return (seed >> 8) % range;
  };
  const char special[] = {'\r', '\n', EOL, '\t', 0, '\x1f', '\x80', ' '};
  const uint16_t capacities[] = {2, 3, 10, 84, 132, 401, FileBufferSize};
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::string bytes;
    const uint32_t size = next(4 * FileBufferSize);
    // Small values give many short lines; large ones give lines that exceed the smaller
    // capacities.
    const uint32_t density = 2 + next(200);
    while (bytes.size() < size) {
      // Now and then a run of blanks that can be longer than a buffer, to exercise the counting of
      // omitted blanks.
      if (next(density) == 0 && next(4) == 0) {
        bytes += std::string(next(2 * FileBufferSize), ' ');
      } else {
        bytes += next(density) == 0 ? special[next(sizeof special)] : char('a' + next(26));
      }
    }
    // The loop made at least size bytes, so every place from 0 to size is valid. The 1Ah is not
    // among the special characters, since it would cut most files short.
    if (next(3) == 0) bytes.insert(next(size + 1), 1, '\x1a');
    Write("IN.TXT", bytes);
    Write("REF.TXT", bytes);
    FileHandle input, output, refInput, refOutput;
    ASSERT_EQ(OpenFile(input, "C:\\IN.TXT", false), FileDone);
    ASSERT_EQ(OpenFile(output, "C:\\OUT.TVB", true), FileDone);
    ASSERT_EQ(OpenFile(refInput, "C:\\REF.TXT", false), FileDone);
    ASSERT_EQ(OpenFile(refOutput, "C:\\REF.TVB", true), FileDone);
    const uint16_t capacity = capacities[next(sizeof capacities / sizeof capacities[0])];
    std::vector<char> line(capacity + 1, Sentinel);
    std::vector<char> refLine(capacity + 1, Sentinel);
    do {
      const bool fitted = ReadLine(input, line.data(), capacity);
      uint32_t blanks = 0;
      ASSERT_EQ(fitted, ReadLineByCharacters(refInput, refLine.data(), capacity, &blanks));
      ASSERT_EQ(input.lineBlanksOmitted, blanks);
      // Compares the whole arrays, so places behind the line that ReadLine should leave alone are
      // checked as well.
      ASSERT_EQ(line, refLine);
      ASSERT_EQ(State(input), State(refInput));
      // A caller may change the line before it keeps it: the first EOL still ends it.
      size_t length = 0;
      while (line[length] != EOL) ++length;
      const uint32_t change = next(8);
      if (change == 0) {
        const size_t earlier = next(length + 1);
        line[earlier] = refLine[earlier] = EOL;
      } else if (change == 1) {
        // From length + 1 up to capacity, the last place of the vector. The old NUL may now lie
        // inside the line and has to be copied like any other character.
        const size_t later = length + 1 + next(capacity - length);
        line[length] = refLine[length] = 'x';
        line[later] = refLine[later] = EOL;
      }
      const bool keep = next(4) != 0;
      if (keep) {
        KeepLine(input, output, line.data(), fitted);
      } else {
        DropLine(input, fitted);
      }
      KeepOrDropByCharacters(refInput, refOutput, refLine.data(), fitted, keep, blanks);
      ASSERT_EQ(State(input), State(refInput));
      ASSERT_EQ(State(output), State(refOutput));
    } while (!input.endOfFile);
    CloseFile(input);
    CloseFile(output);
    CloseFile(refInput);
    CloseFile(refOutput);
    EXPECT_EQ(Read("OUT.TVB"), Read("REF.TVB"));
  }
}

// The key is given in upper case and only has to begin the text at the index from SkipBlanks, so
// "mouse.drvx" matches MOUSE.DRV. A line that ends inside the key, by EOL or NUL, does not match.
// '{' is 20h above '[', so folding case by clearing that bit would wrongly match the last one.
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
  // Built with a length, so that the comparison goes past the inner NUL and shows the "zz" behind
  // it unchanged.
  EXPECT_EQ(std::string(text, sizeof text), std::string("AZAZ09[]{}`~\x1e\0zz", sizeof text));
}

// The capacity includes the NUL, so 4 places hold "abc". The answer is false when text was lost
// for lack of room, but stopping at the source limit is no loss: "abcdef" with limit 2 gives "ab"
// and true.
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
      // Restores the sentinels behind the starting text and its NUL, so that the check below sees
      // what TextAppend itself wrote.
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
  // False although nothing was to be appended, because the "d" is lost.
  EXPECT_FALSE(TextAppend(full.text, 4, "", TextNoLimit));
  EXPECT_EQ(std::string(full.text), "abc");
  EXPECT_EQ(full.after, Sentinel);
}

TEST(TextTest, LengthAndEquality) {
  // Has no NUL, so only the limit keeps the functions from reading past the array.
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
  // Only a to z are changed; a letter beyond ASCII stays as it is.
  EXPECT_EQ(UpperCaseChar('\xE4'), '\xE4');
}

}  // namespace
