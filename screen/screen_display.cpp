#include "screen/screen_display.h"

#include "platform/mouse_driver.h"
#include "screen/screen_file.h"
#include "screen/text_screen.h"

uint8_t NormalAttr = 0x07, HotKeyAttr = 0x0F, HighlightAttr = 0x70;
bool EscapeAllowed = false;

static constexpr uint8_t RunByte = 0xFE;
static constexpr uint8_t NothingByte = 0x1E;
static constexpr uint16_t KeyEnter = 0x0D, KeyEscape = 0x1B;

// The running menu; it lives for one SelectFromMenu call.
static ScreenRecord menu;
static uint16_t currentItem = 0;
static bool barDrawn = false;
static uint16_t mouseButtons = 0, mouseX = 0, mouseY = 0;

void StartScreenDisplay() {
  ForgetScreens();
  NormalAttr = 0x07;
  HotKeyAttr = 0x0F;
  HighlightAttr = 0x70;
  EscapeAllowed = false;
}

void PrepareScreen() {
  if (ColourDisplay) {
    NormalAttr = 0x1F;
    HotKeyAttr = 0x1C;
    HighlightAttr = 0x78;
  }
  SelectBuffer(0);
  PaintAttribute(1, 1, 25, 80, NormalAttr);
}

void ShowScreen(uint16_t screen) {
  const uint8_t* text = ScreenText(screen);
  if (text == nullptr) return;
  uint16_t length = ScreenRecordOf(screen).textLength;
  ClearScreen();
  HideCursor();
  for (uint16_t i = 0; i < length; ++i) {
    uint8_t byte = text[i];
    if (byte == NothingByte) continue;
    if (byte != RunByte) {
      WriteCell(char(byte), NormalAttr);
      continue;
    }
    // A run needs the byte before it and its count after it; a text that starts or
    // ends with FEh has neither, and its FEh shows nothing.
    if (i + 1 >= length) break;
    uint8_t count = text[i + 1];
    if (i > 0)
      for (uint16_t k = 0; k < count; ++k) WriteCell(char(text[i - 1]), NormalAttr);
    ++i;
  }
}

static const MenuItem& Item(uint16_t k) { return menu.items[k - 1]; }

static void PaintBar(uint16_t k, uint8_t attribute) {
  PaintAttribute(Item(k).row, Item(k).column, 1, Item(k).width, attribute);
}

static void PaintHotKey(uint16_t k) {
  PaintAttribute(Item(k).row, Item(k).hotKeyColumn, 1, 1, HotKeyAttr);
}

static void HighlightItem(uint16_t k) {
  if (barDrawn) {
    if (k == currentItem) return;
    PaintBar(currentItem, NormalAttr);
    PaintHotKey(currentItem);
  }
  currentItem = k;
  PaintBar(k, HighlightAttr);
  PaintHotKey(k);
  barDrawn = true;
}

static void SelectItem(uint16_t k) {
  if (k > menu.itemCount) k = 1;
  if (k < 1) k = menu.itemCount;
  HighlightItem(k);
  if (MousePresent) {
    uint16_t column = Item(k).column, row = Item(k).row;
    MouseSetPosition(column > 0 ? uint16_t((column - 1) * 8) : 0,
                     row > 0 ? uint16_t((row - 1) * 8) : 0);
  }
}

static void MoveInList(uint16_t scan) {
  if (scan == ScanDown) SelectItem(uint16_t(currentItem + 1));
  if (scan == ScanUp) SelectItem(uint16_t(currentItem - 1));
}

// A grid read from the file with 0 columns has no places to move between sideways; the
// remainders below would divide by zero.
static void MoveInGrid(uint16_t scan) {
  uint16_t columns = menu.columns;
  if (scan == ScanDown && menu.rows != 1 && currentItem <= menu.lastRowStart)
    SelectItem(uint16_t(currentItem + columns));
  if (scan == ScanUp && menu.rows != 1 && currentItem > columns)
    SelectItem(uint16_t(currentItem - columns));
  if (columns == 0 || columns == 1) return;
  if (scan == ScanLeft && (currentItem - 1) % columns != 0) SelectItem(uint16_t(currentItem - 1));
  if (scan == ScanRight && currentItem % columns != 0) SelectItem(uint16_t(currentItem + 1));
}

static bool FindHotKey(uint16_t ch) {
  if (ch >= 'a' && ch <= 'z') ch = uint16_t(ch - 'a' + 'A');
  for (uint16_t k = 1; k <= menu.itemCount; ++k) {
    if (Item(k).hotKey == ch) {
      SelectItem(k);
      return true;
    }
  }
  return false;
}

static bool ItemUnderPointer() {
  uint16_t column = uint16_t(mouseX / 8 + 1), row = uint16_t(mouseY / 8 + 1);
  for (uint16_t k = 1; k <= menu.itemCount; ++k) {
    const MenuItem& item = Item(k);
    if (item.row == row && item.column <= column && column < uint32_t(item.column) + item.width) {
      HighlightItem(k);
      return true;
    }
  }
  return false;
}

static void ReadMouse() { MouseGetState(&mouseButtons, &mouseX, &mouseY); }

static uint16_t Finish() {
  PaintBar(currentItem, NormalAttr);
  return currentItem;
}

uint16_t SelectFromMenu(uint16_t screen, uint16_t initial) {
  // Only a loaded screen has items to choose from.
  if (ScreenText(screen) == nullptr) return 0;
  uint16_t ch = 0, scan = 0;
  while (KeyPressed()) ReadKey(ch, scan);

  menu = ScreenRecordOf(screen);
  for (uint16_t k = 1; k <= menu.itemCount; ++k) PaintHotKey(k);
  barDrawn = false;
  currentItem = 0;
  SelectItem(initial);
  if (MousePresent) {
    MouseSetTextCursor(1, 1, 6);
    MouseShowPointer();
  }

  for (;;) {
    if (KeyPressed()) {
      ReadKey(ch, scan);
      if (scan == ScanUp || scan == ScanLeft || scan == ScanRight || scan == ScanDown) {
        if (menu.grid)
          MoveInGrid(scan);
        else
          MoveInList(scan);
      } else if (ch == KeyEnter && barDrawn) {
        return Finish();
      } else if (ch == KeyEscape && EscapeAllowed) {
        PaintBar(currentItem, NormalAttr);
        return 0;
      } else if (ch > 0x20 && ch < 0x80 && FindHotKey(ch)) {
        return Finish();
      }
    } else if (MousePresent) {
      ReadMouse();
      if (ItemUnderPointer() && mouseButtons != 0) {
        bool overItem = true;
        do {
          ReadMouse();
          overItem = ItemUnderPointer();
        } while (mouseButtons != 0);
        if (overItem) return Finish();
      }
    }
  }
}

uint16_t ShowAndSelect(uint16_t screen, uint16_t initial) {
  ShowScreen(screen);
  return SelectFromMenu(screen, initial);
}

void AllowEscape(bool allowed) { EscapeAllowed = allowed; }

void ReleaseScreens() {
  FreeScreens();
  SelectBuffer(0);
  ResetScreen();
  ShowPage(0);
}
