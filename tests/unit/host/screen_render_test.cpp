/*
 * Checks how a text screen of character and attribute bytes is turned into terminal output. An
 * attribute first becomes a look for a given palette, and that look then becomes a colour pair
 * number, so the pair test feeds the first step into the second. Separately, two screen images are
 * compared to list the cells to redraw, and a cursor shape word is reduced to one of three looks.
 */
#include "platform/host/screen_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

struct LookCase {
  uint8_t attribute;
  Palette palette;
  CellLook look;  // foreground, background, bold, underline, standout, hidden
};

TEST(ScreenRender, AttributesAsTerminalColours) {
  // The low hex digit of an attribute is the foreground and the high digit the background, and red
  // and blue trade places in the terminal's numbering. So 0x4E turns background 4 into 1 and
  // foreground 14 into 8 + 3 = 11. With eight colours the foreground's bright bit becomes bold and
  // the background's is dropped: 0x9E gives a bold 3 on 4.
  const LookCase cases[] = {
      // The colour screens' normal, hot-key and highlight attributes.
      {0x1F, Palette::Colours16, {15, 4, false, false, false, false}},
      {0x1C, Palette::Colours16, {9, 4, false, false, false, false}},
      {0x78, Palette::Colours16, {8, 7, false, false, false, false}},
      {0x07, Palette::Colours16, {7, 0, false, false, false, false}},
      {0x4E, Palette::Colours16, {11, 1, false, false, false, false}},
      {0x36, Palette::Colours16, {3, 6, false, false, false, false}},
      {0xF0, Palette::Colours16, {0, 15, false, false, false, false}},
      {0x1F, Palette::Colours8, {7, 4, true, false, false, false}},
      {0x78, Palette::Colours8, {0, 7, true, false, false, false}},
      {0x9E, Palette::Colours8, {3, 4, true, false, false, false}},
      {0x25, Palette::Colours8, {5, 2, false, false, false, false}},
      // The monochrome screens' attributes and the adapter's special ones.
      {0x07, Palette::Monochrome, {7, 0, false, false, false, false}},
      {0x0F, Palette::Monochrome, {7, 0, true, false, false, false}},
      {0x70, Palette::Monochrome, {7, 0, false, false, true, false}},
      {0x01, Palette::Monochrome, {7, 0, false, true, false, false}},
      {0x09, Palette::Monochrome, {7, 0, true, true, false, false}},
      {0x00, Palette::Monochrome, {7, 0, false, false, false, true}},
      {0x88, Palette::Monochrome, {7, 0, false, false, false, true}},
  };
  for (const LookCase& test : cases) {
    SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int(test.attribute)
                                    << " palette " << int(test.palette));
    CellLook look = LookOfAttribute(test.attribute, test.palette);
    EXPECT_EQ(look.foreground, test.look.foreground);
    EXPECT_EQ(look.background, test.look.background);
    EXPECT_EQ(look.bold, test.look.bold);
    EXPECT_EQ(look.underline, test.look.underline);
    EXPECT_EQ(look.standout, test.look.standout);
    EXPECT_EQ(look.hidden, test.look.hidden);
  }
}

// Every pair is in range, and a pair stands for one foreground on one background only.
TEST(ScreenRender, ColourPairs) {
  struct Depth {
    Palette palette;
    int pairs;
  };
  for (Depth depth : {Depth{Palette::Colours16, 256}, Depth{Palette::Colours8, 64}}) {
    std::set<int> used;
    std::set<std::pair<int, int>> looks;
    for (int attribute = 0; attribute < 256; ++attribute) {
      CellLook look = LookOfAttribute(uint8_t(attribute), depth.palette);
      int pair = ColourPairOf(look, depth.palette);
      EXPECT_GE(pair, 0);
      EXPECT_LT(pair, depth.pairs);
      // Bold is not part of a pair, so at eight colours attributes that differ only in foreground
      // brightness share a number; it must be new only when its colours are.
      if (looks.insert({look.foreground & (depth.pairs == 64 ? 7 : 15), look.background}).second) {
        EXPECT_TRUE(used.insert(pair).second) << "attribute " << attribute;
      }
    }
    EXPECT_EQ(int(used.size()), depth.pairs);
  }
  EXPECT_EQ(ColourPairOf(LookOfAttribute(0x00, Palette::Colours16), Palette::Colours16), 0);
  EXPECT_EQ(ColourPairOf(LookOfAttribute(0x1F, Palette::Colours16), Palette::Colours16),
            4 * 16 + 15);
  EXPECT_EQ(ColourPairOf(LookOfAttribute(0x1F, Palette::Colours8), Palette::Colours8), 4 * 8 + 7);
}

TEST(ScreenRender, OnlyChangedCellsAreRedrawn) {
  uint8_t shown[ScreenBytes], page[ScreenBytes];
  for (size_t i = 0; i < ScreenBytes; i += 2) {
    shown[i] = page[i] = ' ';
    shown[i + 1] = page[i + 1] = 0x1F;
  }
  uint16_t cells[ScreenCells + 1];
  // A guard one past the last cell, checked again after every cell has changed, shows any write
  // beyond a full list.
  cells[ScreenCells] = 0xBEEF;
  EXPECT_EQ(ChangedCells(shown, page, cells), 0u);

  page[0] = 'T';                      // a character, top left
  page[81 * 2 + 1] = 0x78;            // an attribute, row 2 column 2
  page[(ScreenCells - 1) * 2] = 'x';  // the bottom-right cell
  ASSERT_EQ(ChangedCells(shown, page, cells), 3u);
  // Results are cell indices in screen order, not byte offsets: byte 163 is the attribute of cell
  // 81.
  EXPECT_EQ(cells[0], 0);
  EXPECT_EQ(cells[1], 81);
  EXPECT_EQ(cells[2], ScreenCells - 1);

  memset(page, 0, sizeof page);
  EXPECT_EQ(ChangedCells(shown, page, cells), ScreenCells);
  EXPECT_EQ(cells[ScreenCells], 0xBEEF);
}

TEST(ScreenRender, CursorShapes) {
  struct Case {
    uint16_t shape;
    CursorLook look;
  };
  // The high byte is the first scan line and the low byte the last: 0x0607 covers two lines and is
  // an underline, 0x0407 covers four and is a block. 0x0F00, which starts past its end, and
  // 0x2607, with 0x20 set in the high byte, are hidden.
  const Case cases[] = {
      {0x0F00, CursorLook::Hidden},    {0x2607, CursorLook::Hidden},
      {0x0607, CursorLook::Underline}, {0x0B0C, CursorLook::Underline},
      {0x0008, CursorLook::Block},     {0x000D, CursorLook::Block},
      {0x0407, CursorLook::Block},     {0x0707, CursorLook::Underline},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(CursorLookOfShape(test.shape), test.look) << std::hex << test.shape;
  }
}

}  // namespace
