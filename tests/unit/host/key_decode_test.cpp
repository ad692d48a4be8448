#include "platform/host/key_decode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// What came out, one word per event: "61" a key's character in hex, "x48" an extended key,
// "press0@10,5", "release0@10,5", "motion3@3,4" mouse reports (button@column,row).
std::string Describe(const DecodedInput& input) {
  char text[40];
  if (input.isMouse) {
    static const char* const Actions[] = {"press", "release", "motion"};
    snprintf(text, sizeof text, "%s%u@%u,%u", Actions[int(input.mouse.action)],
             unsigned(input.mouse.button), unsigned(input.mouse.column), unsigned(input.mouse.row));
  } else if (input.ch == 0) {
    snprintf(text, sizeof text, "x%02X", unsigned(input.scan));
  } else {
    snprintf(text, sizeof text, "%02X", unsigned(input.ch));
  }
  return text;
}

// Decodes as the terminal session does: the bytes arrive in pieces of the given size (0: all
// at once), each arrival is decoded as far as it goes, and a pause follows the last one.
std::string Decode(const std::string& bytes, size_t piece) {
  std::string pending, events;
  auto take = [&](bool afterPause) {
    while (!pending.empty()) {
      DecodedInput input;
      size_t used = 0;
      const uint8_t* data = reinterpret_cast<const uint8_t*>(pending.data());
      DecodeResult result = afterPause ? DecodeInputAfterPause(data, pending.size(), &input, &used)
                                       : DecodeInput(data, pending.size(), &input, &used);
      if (result == DecodeResult::NeedMore) return;
      EXPECT_GE(used, 1u);
      EXPECT_LE(used, pending.size());
      if (used == 0 || used > pending.size()) return;
      if (result == DecodeResult::Done) events += (events.empty() ? "" : " ") + Describe(input);
      pending.erase(0, used);
    }
  };
  if (piece == 0) piece = bytes.size();
  for (size_t at = 0; at < bytes.size(); at += piece) {
    pending += bytes.substr(at, piece);
    take(false);
  }
  take(true);
  return events;
}

struct DecodeCase {
  std::string bytes;
  const char* events;
};

const DecodeCase DecodeCases[] = {
    // Plain keys and the control keys the core acts on.
    {"aZ~ ", "61 5A 7E 20"},
    {"\r", "0D"},
    {"\n", "0D"},
    {"\x7f", "08"},
    {"\x08", "08"},
    {"\t\x01", "09 01"},
    {"\x1b", "1B"},
    {"\x1b\x1b", "1B 1B"},
    // Alt and a key (Escape, then the key at once): DOS's Alt codes, or dropped; never Escape.
    {"\x1bx\x1bW\x1b" "1\x1b" "0\x1b=", "x2D x11 x78 x81 x83"},
    {"\x1b\x7f\x1b\t\x1b\r", "x0E xA5 x1C"},
    {"\x1b!\x1b \x1b\x01q", "71"},
    {"\x1b\xc3\xa9z", "7A"},
    {"\x1bO", "x18"},
    {std::string("\0q", 2), "71"},  // Ctrl+Space has no DOS character
    // Cursor keys in both cursor modes, with modifiers ignored.
    {"\x1b[A\x1b[B\x1b[C\x1b[D", "x48 x50 x4D x4B"},
    {"\x1bOA\x1bOB\x1bOC\x1bOD", "x48 x50 x4D x4B"},
    {"\x1b[1;5A\x1b[1;2D", "x48 x4B"},
    {"\x1b[H\x1b[F\x1bOH\x1bOF", "x47 x4F x47 x4F"},
    {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", "x47 x4F x47 x4F"},
    {"\x1b[2~\x1b[3~\x1b[3;5~", "x52 x53 x53"},
    {"\x1b[5~\x1b[6~", "x49 x51"},
    {"\x1bOP\x1b[15~\x1b[21~\x1b[24~\x1b[[A", "x3B x3F x44 x86 x3B"},
    {"\x1b[Z\x1bOM", "x0F 0D"},
    // Code page 437 characters typed as UTF-8; others are dropped.
    {"\xc3\xa9\xc3\x87\xe2\x96\x91\xc3\x9f", "82 80 B0 E1"},
    {"\xe2\x82\xac"
     "b",
     "62"},
    {"\xff\xc3(", "28"},
    {"\xe0\x82\xa2x", "78"},  // an overlong form of U+00A2
    // Mouse reports.
    {"\x1b[<0;10;5M\x1b[<0;10;5m", "press0@10,5 release0@10,5"},
    {"\x1b[<2;80;25M\x1b[<1;1;1M", "press2@80,25 press1@1,1"},
    {"\x1b[<32;11;5M\x1b[<35;3;4M", "motion0@11,5 motion3@3,4"},
    {"\x1b[<64;1;1M\x1b[<65;1;1Mk", "6B"},  // the wheel
    {"\x1b[<0;1M\x1b[<0;1;2;3Mk\x1b[<0;999999;1M", "6B"},
    {"\x1b[M !!\x1b[M#!!\x1b[M@*&", "press0@1,1 release3@1,1 motion0@10,6"},
    // What no key means is dropped, and what follows still decodes.
    {"\x1b[99~b\x1b[?1;2cc\x1b[9z", "62 63"},
    {"\x1bO\x01", "01"},
    {"\x1b[" + std::string(30, '1') + "2q", "32 71"},  // longer than any sequence: cut off
    // An unfinished sequence at a pause: Escape, then its bytes as keys.
    {"\x1b[", "x1A"},
    {"\x1b[<0;1", "1B 5B 3C 30 3B 31"},
    {"\xc3", ""},
};

TEST(KeyDecode, BytesOneAtATimeOrTogether) {
  for (const DecodeCase& test : DecodeCases) {
    std::string shown;
    for (unsigned char ch : test.bytes) {
      char hex[4];
      snprintf(hex, sizeof hex, "%02X ", ch);
      shown += hex;
    }
    SCOPED_TRACE("bytes " + shown);
    EXPECT_EQ(Decode(test.bytes, 1), test.events);
    EXPECT_EQ(Decode(test.bytes, 0), test.events);
  }
}

TEST(KeyDecode, SequencesWaitForTheirEnd) {
  const char* const sequences[] = {"\x1b[A", "\x1b[15~", "\x1b[<0;10;5M", "\x1b[M !!",
                                   "\xe2\x96\x91"};
  for (const char* sequence : sequences) {
    SCOPED_TRACE(sequence + 1);
    size_t length = strlen(sequence);
    for (size_t prefix = 1; prefix < length; ++prefix) {
      DecodedInput input;
      size_t used = 0;
      EXPECT_EQ(DecodeInput(reinterpret_cast<const uint8_t*>(sequence), prefix, &input, &used),
                DecodeResult::NeedMore)
          << prefix << " bytes";
    }
  }
}

struct MouseCase {
  MouseState before;
  MouseReport report;
  MouseState after;
  bool changed;
};

TEST(MouseReports, MoveTheDriverState) {
  const MouseCase cases[] = {
      {{0, 0, 0}, {MouseAction::Press, 0, 10, 5}, {1, 72, 32}, true},
      {{1, 72, 32}, {MouseAction::Release, 0, 10, 5}, {0, 72, 32}, true},
      {{1, 0, 0}, {MouseAction::Press, 2, 1, 1}, {3, 0, 0}, true},
      {{0, 0, 0}, {MouseAction::Press, 1, 1, 1}, {4, 0, 0}, true},
      {{7, 0, 0}, {MouseAction::Release, 3, 2, 2}, {0, 8, 8}, true},
      {{1, 0, 0}, {MouseAction::Motion, 0, 3, 4}, {1, 16, 24}, false},
      {{1, 0, 0}, {MouseAction::Motion, 3, 3, 4}, {0, 16, 24}, true},  // a lost release
      {{0, 0, 0}, {MouseAction::Motion, 3, 120, 40}, {0, 632, 192}, false},
      {{0, 0, 0}, {MouseAction::Motion, 3, 0, 0}, {0, 0, 0}, false},
  };
  for (const MouseCase& test : cases) {
    MouseState state = test.before;
    SCOPED_TRACE(testing::Message()
                 << "action " << int(test.report.action) << " button " << int(test.report.button)
                 << " at " << test.report.column << "," << test.report.row);
    EXPECT_EQ(ApplyMouseReport(&state, test.report), test.changed);
    EXPECT_EQ(state.buttons, test.after.buttons);
    EXPECT_EQ(state.x, test.after.x);
    EXPECT_EQ(state.y, test.after.y);
  }
}

// Function 5's counts: every press report counts for its button (0 left, 1 right, 2 middle),
// where it was, however soon its release followed.
TEST(MouseReports, PressesAreCountedAsTheyCome) {
  struct Case {
    const char* name;
    std::vector<MouseReport> reports;
    uint16_t buttons;
    uint16_t counts[3];
    uint16_t leftX, leftY;
  } cases[] = {
      {"a click that came in one read",
       {{MouseAction::Motion, 3, 4, 2}, {MouseAction::Press, 0, 5, 2}, {MouseAction::Release, 0, 5, 2}},
       0, {1, 0, 0}, 32, 8},
      {"a double click", {{MouseAction::Press, 0, 5, 2}, {MouseAction::Release, 0, 5, 2},
                          {MouseAction::Press, 0, 6, 3}, {MouseAction::Release, 0, 6, 3}},
       0, {2, 0, 0}, 40, 16},
      {"right and middle by their numbers", {{MouseAction::Press, 2, 9, 9}, {MouseAction::Press, 1, 9, 9}},
       6, {0, 1, 1}, 0, 0},
      {"a press after a lost release", {{MouseAction::Press, 0, 1, 1}, {MouseAction::Press, 0, 2, 1}},
       1, {2, 0, 0}, 8, 0},
      {"a drag with a held button whose press was not seen",
       {{MouseAction::Motion, 0, 3, 3}, {MouseAction::Motion, 0, 4, 3}, {MouseAction::Release, 0, 4, 3}},
       0, {0, 0, 0}, 0, 0},
      {"the position is where it was pressed, not released",
       {{MouseAction::Press, 0, 10, 5}, {MouseAction::Motion, 0, 30, 7}, {MouseAction::Release, 0, 31, 7}},
       0, {1, 0, 0}, 72, 32},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    MouseDriverState driver{{0, 0, 0}, {}};
    for (const MouseReport& report : test.reports) TakeMouseReport(&driver, report);
    EXPECT_EQ(driver.state.buttons, test.buttons);
    for (int button = 0; button < 3; ++button) EXPECT_EQ(driver.presses[button].count, test.counts[button]) << button;
    if (test.counts[0] > 0) {
      EXPECT_EQ(driver.presses[0].x, test.leftX);
      EXPECT_EQ(driver.presses[0].y, test.leftY);
    }
  }
}

TEST(MouseReports, ManyReportsBetweenPressAndReleaseKeepTheButtonsRight) {
  MouseDriverState driver{{0, 0, 0}, {}};
  TakeMouseReport(&driver, {MouseAction::Press, 0, 1, 1});
  for (uint16_t i = 0; i < 200; ++i) TakeMouseReport(&driver, {MouseAction::Motion, 0, uint16_t(1 + i % 80), 1});
  EXPECT_EQ(driver.state.buttons, 1);
  TakeMouseReport(&driver, {MouseAction::Release, 0, 7, 3});
  EXPECT_EQ(driver.state.buttons, 0);
  EXPECT_EQ(driver.state.x, 48);
  EXPECT_EQ(driver.state.y, 16);
  EXPECT_EQ(driver.presses[0].count, 1);
}

}  // namespace
