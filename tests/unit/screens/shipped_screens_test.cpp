// The built TARVSET.SCR, loaded by the real loader and drawn by the real display, holds
// what the installer control reads and writes on its screens.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

#include "control/catalogue.h"
#include "control/screen_fields.h"
#include "platform/host/dos/drives.h"
#include "platform/testing/test_platform.h"
#include "screen/entry_field.h"
#include "screen/screen_display.h"
#include "screen/screen_file.h"
#include "screen/text_screen.h"
#include "winconfig/file_layer.h"

namespace {

constexpr uint8_t DoubleVertical = 0xBA;

uint8_t Cell(uint16_t column, uint16_t row) { return static_cast<uint8_t>(TestScreenChar(column, row)); }

std::string Cells(uint16_t row, uint16_t first, uint16_t last) {
  std::string text;
  for (uint16_t column = first; column <= last; ++column) text += static_cast<char>(Cell(column, row));
  return text;
}

void Show(uint16_t screen) {
  ASSERT_TRUE(TestRun([screen] { ShowScreen(screen); })) << "screen " << screen;
}

// The column two to the right of the first ch on row, found the way the installer finds
// it: reading cells from column 1 on. 0 when the row has none.
uint16_t ColumnAfter(uint16_t row, char ch) {
  uint16_t count = 0;
  bool found = false;
  EXPECT_TRUE(TestRun([&] {
    GotoXY(1, row);
    char read = 0;
    while (count < 80 && read != ch) {
      ReadScreenChar(read);
      ++count;
    }
    found = read == ch;
  }));
  return found ? count + 2 : 0;
}

// Writes text at (column, row) and checks that it was written into blank cells only and
// changed nothing else on the row.
void ExpectRoomFor(uint16_t screen, uint16_t column, uint16_t row, const char* text) {
  const std::string length(text);
  const uint16_t last = static_cast<uint16_t>(column + length.size() - 1);
  ASSERT_LE(last, 80) << "screen " << screen << " row " << row;
  EXPECT_EQ(Cells(row, column, last), std::string(length.size(), ' '))
      << "screen " << screen << " row " << row << " from column " << column;
  const std::string before = TestScreenRow(row);
  ASSERT_TRUE(TestRun([&] {
    GotoXY(column, row);
    WriteString(text);
  }));
  std::string expected = before;
  expected.replace(column - 1, length.size(), length);
  EXPECT_EQ(std::string(TestScreenRow(row)), expected) << "screen " << screen << " row " << row;
}

class ShippedScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    TestPlatformReset();
    UnmapAllDrives();
    MapDrive('A', TARVSET_BINARY_DIR "/diskette");
    TestSetVideoMode(3);
    static FileHandle file;  // too large for a frame the core may leave
    bool loaded = false;
    ASSERT_EQ(OpenFile(file, "A:\\TARVSET.SCR", false), FileDone) << "build the tarvset_scr target";
    ASSERT_TRUE(TestRun([&] {
      StartTextScreen();
      StartScreenDisplay();
      loaded = LoadScreens(file);
    }));
    CloseFile(file);
    ASSERT_TRUE(loaded);
  }
  void TearDown() override {
    TestRun([] { ReleaseScreens(); });
    UnmapAllDrives();
  }
};

TEST_F(ShippedScreens, EveryScreenShowsTheFrameTitleAndItsItems) {
  EXPECT_EQ(ScreenFileCount(), ScreenEntryCount) << "the file holds the catalogue's screens";
  for (uint16_t e = 0; e < ScreenEntryCount; ++e) {
    const ScreenEntry& entry = Screens[e];
    const uint16_t n = entry.number;
    ASSERT_NE(ScreenText(n), nullptr) << "screen " << n;
    const ScreenRecord& record = ScreenRecordOf(n);
    EXPECT_GE(record.itemCount, ItemCount(entry)) << "screen " << n;
    if (!entry.moreItems) {
      EXPECT_EQ(record.itemCount, ItemCount(entry)) << "screen " << n;
    }
    EXPECT_FALSE(record.grid) << "screen " << n;
    Show(n);
    EXPECT_EQ(Cell(1, 1), 0xC9) << "screen " << n;
    EXPECT_EQ(Cell(80, 24), 0xBC) << "screen " << n;
    EXPECT_NE(std::string(TestScreenRow(2)).find("TARVSET - Tarvicor Mouse for Windows 3.x Setup"),
              std::string::npos)
        << "screen " << n;
    EXPECT_NE(std::string(TestScreenRow(25)).find("Enter"), std::string::npos) << "screen " << n;
    for (uint16_t k = 0; k < record.itemCount; ++k) {
      const MenuItem& item = record.items[k];
      SCOPED_TRACE("screen " + std::to_string(n) + " item " + std::to_string(k + 1));
      EXPECT_GE(item.column, 1);
      EXPECT_LE(item.column + item.width - 1, 80);
      EXPECT_GE(item.hotKeyColumn, item.column);
      EXPECT_LT(item.hotKeyColumn, item.column + item.width);
      uint8_t shown = Cell(item.hotKeyColumn, item.row);
      if (shown >= 'a' && shown <= 'z') shown = static_cast<uint8_t>(shown - 'a' + 'A');
      EXPECT_EQ(shown, item.hotKey);
      EXPECT_NE(Cells(item.row, item.column, item.column + item.width - 1),
                std::string(item.width, ' '));
    }
  }
}

TEST_F(ShippedScreens, EveryHotKeyChoosesItsItem) {
  for (uint16_t e = 0; e < ScreenEntryCount; ++e) {
    const uint16_t n = Screens[e].number;
    for (uint16_t k = 1; k <= ScreenRecordOf(n).itemCount; ++k) {
      uint8_t key = static_cast<uint8_t>(ScreenRecordOf(n).items[k - 1].hotKey);
      if (key >= 'A' && key <= 'Z') key = static_cast<uint8_t>(key - 'A' + 'a');  // typed as is
      TestPushPause();
      TestPushKey(key);
      uint16_t chosen = 0;
      EXPECT_TRUE(TestRun([&] { chosen = ShowAndSelect(n, 1); }));
      EXPECT_EQ(chosen, k) << "screen " << n << " key " << key;
    }
  }
}

TEST_F(ShippedScreens, ProgressTextsAndDoneFitBesideTheFrame) {
  Show(9);
  const uint16_t column = ColumnAfter(8, static_cast<char>(DoubleVertical));
  ASSERT_NE(column, 0) << "row 8 of screen 9 has no double frame line";
  const struct {
    uint16_t row;
    const char* text;
  } steps[] = {{8, "Copying files.................Done"},
               {10, "Updating SETUP.INF............Done"},
               {12, "Updating SYSTEM.INI file......Done"},
               {14, "Creating [TARVMOUSE] keyword..Done"},
               {16, "Installation completed"}};
  for (const auto& step : steps) ExpectRoomFor(9, column, step.row, step.text);
}

TEST_F(ShippedScreens, SettingValuesFitFromTheValueColumn) {
  // The longest value text, on every row the installer writes on each screen.
  const struct {
    uint16_t screen, lastRow;
  } screens[] = {{12, 19}, {14, 17}, {17, 18}};
  for (const auto& s : screens) {
    Show(s.screen);
    const uint16_t column = ColumnAfter(17, ':');
    ASSERT_NE(column, 0) << "row 17 of screen " << s.screen << " has no ':'";
    for (uint16_t row = 17; row <= 19; ++row) {
      if (row <= s.lastRow) {
        ExpectRoomFor(s.screen, column, row, "Microsoft Inport Mouse");
      } else {
        EXPECT_EQ(Cells(row, column, column + 21), std::string(22, ' ')) << "screen " << s.screen;
      }
    }
  }
}

TEST_F(ShippedScreens, OrientationItemsInMenuOrder) {
  Show(14);
  const char* const order[] = {"North", "South", "East", "West"};
  for (uint16_t k = 0; k < 4; ++k) {
    const MenuItem& item = ScreenRecordOf(14).items[k];
    EXPECT_NE(Cells(item.row, item.column, item.column + item.width - 1).find(order[k]),
              std::string::npos)
        << "item " << k + 1;
  }
}

TEST_F(ShippedScreens, DirectoryFieldHasItsRow) {
  Show(5);
  EXPECT_EQ(Cells(21, 9, 72), std::string(64, ' '));
  const std::string around = Cells(21, 1, 8) + Cells(21, 73, 80);
  static char typed[101] = "C:\\WINDOWS";
  TestPushKey(0x0D);
  bool accepted = false;
  ASSERT_TRUE(TestRun([&] { accepted = EditField(FieldPath, 21, 9, 64, typed); }));
  EXPECT_TRUE(accepted);
  EXPECT_EQ(Cells(21, 9, 72), "C:\\WINDOWS" + std::string(54, '.'));
  EXPECT_EQ(Cells(21, 1, 8) + Cells(21, 73, 80), around);
}

// Each screen that names a directory, as the control writes it, has the room for the
// longest one the program takes, and its text around the field stays as it is.
TEST_F(ShippedScreens, EveryNamedDirectoryHasItsRoom) {
  const std::string longest = "C:\\" + std::string(61, 'D');
  int named = 0;
  for (uint16_t e = 0; e < ScreenEntryCount; ++e) {
    const uint16_t n = Screens[e].number;
    const ScreenField* field = FieldOf(n, FieldDirectory);
    if (field == nullptr) continue;
    ++named;
    Show(n);
    uint16_t column = 0;
    ASSERT_TRUE(TestRun([&] { column = FieldColumn(*field); }));
    ExpectRoomFor(n, column, field->firstRow, longest.c_str());
    ASSERT_TRUE(TestRun([&] { ShowScreenAbout(n, longest.c_str()); }));
    EXPECT_EQ(Cells(field->firstRow, column, column + 63), longest) << "screen " << n;
  }
  // The confirmation, the progress, the settings menu, the removal and their results.
  EXPECT_GE(named, 15);
}

}  // namespace
