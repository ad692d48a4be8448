#include <gtest/gtest.h>

#include "platform/mouse_driver.h"
#include "platform/testing/test_platform.h"
#include "screen/text_screen.h"
#include "screen_test_support.h"

namespace {

using TextScreenTest = ScreenTest;

TEST_F(TextScreenTest, GotoXYSetsEachCoordinateInRangeAndKeepsTheOther) {
  struct Case {
    uint16_t column, row, wantColumn, wantRow;
  } cases[] = {
      {0, 17, 5, 17}, {81, 26, 5, 5}, {80, 25, 80, 25}, {1, 0, 1, 5}, {12, 1, 12, 1},
  };
  for (const Case& c : cases) {
    GotoXY(5, 5);
    GotoXY(c.column, c.row);
    EXPECT_EQ(CursorColumn(), c.wantColumn) << c.column << "," << c.row;
    EXPECT_EQ(CursorRow(), c.wantRow) << c.column << "," << c.row;
  }
}

TEST_F(TextScreenTest, WritesAdvanceWithoutScrolling) {
  GotoXY(80, 3);
  WriteChar('x');
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 4);
  GotoXY(80, 25);
  WriteCell('y', 0x4E);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(TestScreenChar(80, 25), 'y');
  EXPECT_EQ(TestScreenAttr(80, 25), 0x4E);
  WriteChar('z');  // overwrites row 25 from its start
  EXPECT_EQ(TestScreenChar(1, 25), 'z');
  EXPECT_EQ(CursorColumn(), 2);

  char ch = 0;
  GotoXY(80, 25);
  ReadScreenChar(ch);
  EXPECT_EQ(ch, 'y');
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);

  NewLine();
  EXPECT_EQ(CursorRow(), 25);
  GotoXY(40, 7);
  NewLine();
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 8);
}

TEST_F(TextScreenTest, WriteCharKeepsTheAttribute) {
  TestPutCell(3, 2, 'a', 0x1C);
  GotoXY(3, 2);
  WriteChar('b');
  EXPECT_EQ(TestScreenChar(3, 2), 'b');
  EXPECT_EQ(TestScreenAttr(3, 2), 0x1C);
}

TEST_F(TextScreenTest, WriteNumberFillsItsFieldFromTheRight) {
  struct Case {
    uint16_t column, value, width;
    const char* cells;  // columns column .. column + 5
    uint16_t cursorAfter;
  } cases[] = {
      {10, 7, 3, "  7###", 13},
      {10, 1234, 2, "34####", 12},
      {10, 0, 1, "0#####", 11},
      {10, 65535, 6, " 65535", 16},
      {10, 42, 0, "######", 10},  // no field: nothing written, the cursor stays
  };
  for (const Case& c : cases) {
    for (uint16_t column = 1; column <= 80; ++column) TestPutCell(column, 4, '#', 0x2A);
    GotoXY(c.column, 4);
    WriteNumber(c.value, c.width);
    EXPECT_EQ(CellsText(4, c.column, uint16_t(c.column + 5)), c.cells) << c.value << "/" << c.width;
    EXPECT_EQ(CursorColumn(), c.cursorAfter) << c.value << "/" << c.width;
    EXPECT_TRUE(RowHasAttr(4, 1, 80, 0x2A));
  }
}

TEST_F(TextScreenTest, WriteNumberAtTheRowEndLeavesColumn81AndNeverSpills) {
  for (uint16_t column = 1; column <= 80; ++column) TestPutCell(column, 25, '#', 0x07);
  GotoXY(78, 24);
  WriteNumber(5, 3);
  EXPECT_EQ(CellsText(24, 78, 80), "  5");
  EXPECT_EQ(CursorColumn(), 81);
  // Digits beyond column 80 are dropped, not written into the next row.
  GotoXY(79, 24);
  WriteNumber(12345, 5);
  EXPECT_EQ(CellsText(24, 79, 80), "12");
  EXPECT_EQ(CellsText(25, 1, 4), "####");
  EXPECT_EQ(CursorColumn(), 84);
  WriteChar('!');  // off the row: not written, the cursor wraps
  EXPECT_EQ(CellsText(25, 1, 4), "####");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(TestVideoStrayAccesses(), 0);
}

TEST_F(TextScreenTest, WriteStringStopsAtNulOrCapacity) {
  const char noNul[3] = {'a', 'b', 'c'};
  GotoXY(1, 1);
  WriteString(noNul, 3);
  EXPECT_EQ(CellsText(1, 1, 4), "abc ");
  EXPECT_EQ(CursorColumn(), 4);
  WriteString("", 5);
  EXPECT_EQ(CursorColumn(), 4);
  WriteString("de\0f", 4);
  EXPECT_EQ(CellsText(1, 1, 6), "abcde ");
}

TEST_F(TextScreenTest, PaintAttributePaintsOnlyRectanglesThatFit) {
  struct Case {
    uint16_t row, column, height, width;
    int painted;  // cells that get the attribute
  } cases[] = {
      {25, 1, 2, 80, 0},  {1, 1, 25, 80, 2000}, {24, 80, 2, 1, 2},   {1, 0, 1, 5, 0},
      {0, 1, 1, 5, 0},    {3, 80, 1, 2, 0},     {3, 5, 0, 4, 0},     {3, 5, 2, 0, 0},
      {1, 1, 65535, 1, 0}, {2, 1, 65535, 1, 0}, {1, 2, 1, 65535, 0}, {10, 20, 3, 4, 12},
  };
  for (const Case& c : cases) {
    ResetScreen();
    GotoXY(7, 9);
    PaintAttribute(c.row, c.column, c.height, c.width, 0x5A);
    int painted = 0;
    for (uint16_t row = 1; row <= 25; ++row)
      for (uint16_t column = 1; column <= 80; ++column) painted += TestScreenAttr(column, row) == 0x5A;
    EXPECT_EQ(painted, c.painted) << c.row << "," << c.column << " " << c.height << "x" << c.width;
    EXPECT_EQ(CursorColumn(), 7);
    EXPECT_EQ(CursorRow(), 9);
  }
  EXPECT_EQ(TestScreenAttr(20, 10), 0x5A);
  EXPECT_EQ(TestScreenAttr(23, 12), 0x5A);
  EXPECT_EQ(TestScreenAttr(24, 12), 0x07);
  EXPECT_EQ(TestScreenChar(20, 10), ' ');
}

TEST_F(TextScreenTest, ClearScreenKeepsAttributesResetScreenDoesNot) {
  for (uint16_t row = 1; row <= 25; ++row)
    for (uint16_t column = 1; column <= 80; ++column) TestPutCell(column, row, 'X', 0x1F);
  GotoXY(30, 12);
  ClearScreen();
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  for (uint16_t row = 1; row <= 25; ++row) {
    EXPECT_EQ(CellsText(row, 1, 80), std::string(80, ' '));
    EXPECT_TRUE(RowHasAttr(row, 1, 80, 0x1F));
  }
  GotoXY(30, 12);
  ResetScreen();
  EXPECT_EQ(CursorColumn(), 1);
  for (uint16_t row = 1; row <= 25; ++row) {
    EXPECT_EQ(CellsText(row, 1, 80), std::string(80, ' '));
    EXPECT_TRUE(RowHasAttr(row, 1, 80, 0x07));
  }
}

TEST_F(TextScreenTest, StartUpChoosesTheModeAndRestoreScreenGivesItBack) {
  struct Case {
    uint8_t startMode, modeInUse;
    bool colour;
    uint16_t segment;
  } cases[] = {
      {1, 3, true, 0xB800},     {0, 3, true, 0xB800},     {2, 2, true, 0xB800},
      {3, 3, true, 0xB800},     {7, 7, false, 0xB000},    {0x56, 3, false, 0xB800},
      {0x57, 3, false, 0xB800}, {0x13, 3, true, 0xB800},
  };
  for (const Case& c : cases) {
    TestPlatformReset();
    TestSetVideoMode(c.startMode);
    TestSetCursorShape(0x0D0E);
    StartTextScreen();
    EXPECT_EQ(TestVideoMode(), c.modeInUse) << int(c.startMode);
    EXPECT_EQ(TestVideoModeSets(), c.startMode == c.modeInUse ? 0 : 1) << int(c.startMode);
    EXPECT_EQ(ColourDisplay, c.colour) << int(c.startMode);
    EXPECT_EQ(TestCursorShape(), 0x0F00);  // hidden
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
    WriteChar('m');
    EXPECT_EQ(TestVideoSegment(), c.segment) << int(c.startMode);
    RestoreScreen();
    EXPECT_EQ(TestVideoMode(), c.startMode);
    EXPECT_EQ(TestCursorShape(), 0x0D0E);
  }
}

TEST_F(TextScreenTest, MousePresentNeedsADriverThatAnswersTheReset) {
  struct Case {
    bool installed;
    uint16_t status;
    bool present;
  } cases[] = {{false, 0xFFFF, false}, {true, 0xFFFF, true}, {true, 0x0000, false}};
  for (const Case& c : cases) {
    TestPlatformReset();
    TestSetMouse(c.installed, c.status);
    StartTextScreen();
    EXPECT_EQ(MousePresent, c.present);
    EXPECT_EQ(TestMouseResets(), c.installed ? 1 : 0);
  }
}

TEST_F(TextScreenTest, RestoreScreenHidesThePointerOfAPresentMouse) {
  Start(true);
  MouseShowPointer();
  ASSERT_TRUE(TestMousePointerShown());
  RestoreScreen();
  EXPECT_FALSE(TestMousePointerShown());
}

TEST_F(TextScreenTest, CursorShapesByMode) {
  struct Case {
    uint8_t mode;
    uint16_t block, underline;
  } cases[] = {{3, 0x0008, 0x0607}, {7, 0x000D, 0x0B0C}};
  for (const Case& c : cases) {
    Start(false, c.mode);
    ShowCursor(1);
    EXPECT_EQ(TestCursorShape(), c.block);
    ShowCursor(0);
    EXPECT_EQ(TestCursorShape(), c.underline);
    ShowCursor(2);
    EXPECT_EQ(TestCursorShape(), c.underline);
    HideCursor();
    EXPECT_EQ(TestCursorShape(), 0x0F00);
  }
}

TEST_F(TextScreenTest, HardwareCursorFollowsOnlyWhileShown) {
  uint16_t column = 0, row = 0;
  GotoXY(20, 5);
  WriteString("abc");
  ShowCursor(0);
  TestCursorPosition(&column, &row);
  EXPECT_EQ(column, 23);
  EXPECT_EQ(row, 5);
  WriteChar('d');  // ordinary writes leave the hardware cursor
  TestCursorPosition(&column, &row);
  EXPECT_EQ(column, 23);
  GotoXY(9, 21);
  TestCursorPosition(&column, &row);
  EXPECT_EQ(column, 9);
  EXPECT_EQ(row, 21);
  HideCursor();
  GotoXY(40, 2);
  TestCursorPosition(&column, &row);
  EXPECT_EQ(column, 9);
  EXPECT_EQ(row, 21);
}

TEST_F(TextScreenTest, PagesAndBuffers) {
  SelectBuffer(1);
  GotoXY(1, 1);
  WriteCell('p', 0x31);
  SelectBuffer(0);
  EXPECT_EQ(TestScreenChar(1, 1, 1), 'p');
  EXPECT_EQ(TestScreenAttr(1, 1, 1), 0x31);
  EXPECT_NE(TestScreenChar(1, 1, 0), 'p');
  SelectBuffer(7);  // any page but 0 is page 1
  ResetScreen();
  EXPECT_EQ(TestScreenChar(1, 1, 1), ' ');
  EXPECT_EQ(TestScreenAttr(1, 1, 1), 0x07);

  ShowPage(1);
  EXPECT_EQ(TestDisplayedPage(), 1);
  ShowPage(0);
  EXPECT_EQ(TestDisplayedPage(), 0);
  EXPECT_EQ(TestVideoStrayAccesses(), 0);
}

TEST_F(TextScreenTest, ReadKeyGivesExtendedKeysAsZeroAndScan) {
  TestPushKey(0, ScanUp);
  TestPushKey('a');
  TestPushKey(0, ScanDel);
  uint16_t got[3][2] = {};
  bool pressed = false;
  EXPECT_TRUE(TestRun([&] {
    pressed = KeyPressed();
    for (auto& key : got) ReadKey(key[0], key[1]);
  }));
  EXPECT_TRUE(pressed);
  EXPECT_EQ(got[0][0], 0);
  EXPECT_EQ(got[0][1], ScanUp);
  EXPECT_EQ(got[1][0], 'a');
  EXPECT_EQ(got[1][1], 0);
  EXPECT_EQ(got[2][0], 0);
  EXPECT_EQ(got[2][1], ScanDel);
  EXPECT_FALSE(KeyPressed());
}

}  // namespace
