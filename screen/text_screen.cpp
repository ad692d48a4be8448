#include "screen/text_screen.h"

#include "platform/bios_video.h"
#include "platform/dos_services.h"
#include "platform/mouse_driver.h"

bool MousePresent = false;
bool ColourDisplay = true;

static constexpr uint16_t Columns = 80;
static constexpr uint16_t Rows = 25;
static constexpr uint16_t RowBytes = 160;
static constexpr uint16_t Page1Offset = 0x1000;
static constexpr uint16_t HiddenCursorShape = 0x0F00;

static uint16_t videoSegment = 0xB800;
static uint16_t currentBuffer = 0;  // offset of the current buffer in the video segment
static uint16_t savedCursorShape = 0;
static uint16_t startupMode = 3;
static uint16_t modeInUse = 3;
static uint16_t displayedPage = 0;
static bool cursorShown = false;
static uint16_t cursorRow = 1;
static uint16_t cursorColumn = 1;

static uint16_t CellOffset(uint16_t column, uint16_t row) {
  return uint16_t(currentBuffer + (row - 1) * RowBytes + (column - 1) * 2);
}

// Cursor columns past 80 (after WriteNumber) lie beyond the row: such a cell is not
// written, so nothing spills into the next row or past the buffer.
static bool OnScreen(uint16_t column, uint16_t row) {
  return column >= 1 && column <= Columns && row >= 1 && row <= Rows;
}

static void PutCharByte(uint16_t column, uint16_t row, char ch) {
  if (OnScreen(column, row)) VideoWriteByte(videoSegment, CellOffset(column, row), uint8_t(ch));
}

static void PlaceHardwareCursor() {
  BiosSetCursorPosition(uint8_t(displayedPage), uint8_t(cursorRow - 1), uint8_t(cursorColumn - 1));
}

static void Advance() {
  if (cursorColumn < Columns) {
    ++cursorColumn;
  } else {
    cursorColumn = 1;
    if (cursorRow < Rows) ++cursorRow;
  }
}

void StartTextScreen() {
  startupMode = BiosGetVideoMode();
  modeInUse = startupMode;
  savedCursorShape = BiosGetCursorShape(0);
  ColourDisplay = true;
  displayedPage = 0;
  switch (startupMode) {
    case 2:
    case 3:
      break;
    case 7:
      ColourDisplay = false;
      break;
    case 0x56:
    case 0x57:
      modeInUse = 3;
      ColourDisplay = false;
      break;
    default:
      modeInUse = 3;
      break;
  }
  if (modeInUse != startupMode) BiosSetVideoMode(uint8_t(modeInUse));
  videoSegment = modeInUse == 7 ? 0xB000 : 0xB800;
  currentBuffer = 0;
  BiosSetDisplayPage(0);
  MousePresent = false;
  if (MouseDriverInstalled()) {
    uint16_t buttons = 0;
    MousePresent = MouseReset(&buttons) == 0xFFFF;
  }
  cursorColumn = 1;
  cursorRow = 1;
  HideCursor();
}

void ClearScreen() {
  for (uint16_t cell = 0; cell < Columns * Rows; ++cell)
    VideoWriteByte(videoSegment, uint16_t(currentBuffer + cell * 2), ' ');
  GotoXY(1, 1);
}

void ResetScreen() {
  for (uint16_t cell = 0; cell < Columns * Rows; ++cell) {
    VideoWriteByte(videoSegment, uint16_t(currentBuffer + cell * 2), ' ');
    VideoWriteByte(videoSegment, uint16_t(currentBuffer + cell * 2 + 1), 0x07);
  }
  GotoXY(1, 1);
}

void SelectBuffer(uint16_t page) { currentBuffer = page == 0 ? 0 : Page1Offset; }

void ShowPage(uint16_t page) {
  displayedPage = page == 0 ? 0 : 1;
  BiosSetDisplayPage(uint8_t(displayedPage));
}

void GotoXY(uint16_t column, uint16_t row) {
  if (column >= 1 && column <= Columns) cursorColumn = column;
  if (row >= 1 && row <= Rows) cursorRow = row;
  if (cursorShown) PlaceHardwareCursor();
}

void WriteCell(char ch, uint8_t attribute) {
  if (OnScreen(cursorColumn, cursorRow)) {
    uint16_t offset = CellOffset(cursorColumn, cursorRow);
    VideoWriteByte(videoSegment, offset, uint8_t(ch));
    VideoWriteByte(videoSegment, uint16_t(offset + 1), attribute);
  }
  Advance();
}

void WriteChar(char ch) {
  PutCharByte(cursorColumn, cursorRow, ch);
  Advance();
}

void ReadScreenChar(char& ch) {
  ch = OnScreen(cursorColumn, cursorRow)
           ? char(VideoReadByte(videoSegment, CellOffset(cursorColumn, cursorRow)))
           : ' ';
  Advance();
}

void NewLine() {
  cursorColumn = 1;
  if (cursorRow < Rows) ++cursorRow;
}

void WriteString(const char* text, uint16_t capacity) {
  for (uint16_t i = 0; i < capacity && text[i] != '\0'; ++i) WriteChar(text[i]);
}

void WriteNumber(uint16_t value, uint16_t width) {
  // A field of no cells shows nothing; counting its width down would wrap around.
  if (width == 0) return;
  uint16_t p = uint16_t(cursorColumn + width);
  cursorColumn = p;
  do {
    --width;
    --p;
    PutCharByte(p, cursorRow, char('0' + value % 10));
    value /= 10;
  } while (value != 0 && width != 0);
  while (width > 0) {
    --width;
    --p;
    PutCharByte(p, cursorRow, ' ');
  }
}

void PaintAttribute(uint16_t row, uint16_t column, uint16_t height, uint16_t width,
                    uint8_t attribute) {
  if (height < 1 || width < 1 || row < 1 || column < 1) return;
  if (uint32_t(row) + height - 1 > Rows || uint32_t(column) + width - 1 > Columns) return;
  for (uint16_t r = row; r < row + height; ++r)
    for (uint16_t c = column; c < column + width; ++c)
      VideoWriteByte(videoSegment, uint16_t(CellOffset(c, r) + 1), attribute);
}

void ReadKey(uint16_t& ch, uint16_t& scan) {
  scan = 0;
  ch = DosReadKeyNoEcho();
  if (ch == 0) scan = DosReadKeyNoEcho();
}

bool KeyPressed() { return DosKeyAvailable(); }

void HideCursor() {
  BiosSetCursorShape(HiddenCursorShape);
  cursorShown = false;
}

void ShowCursor(uint16_t shape) {
  if (modeInUse == 7)
    BiosSetCursorShape(shape == 1 ? 0x000D : 0x0B0C);
  else
    BiosSetCursorShape(shape == 1 ? 0x0008 : 0x0607);
  cursorShown = true;
  PlaceHardwareCursor();
}

void RestoreScreen() {
  if (MousePresent) MouseHidePointer();
  if (modeInUse != startupMode) BiosSetVideoMode(uint8_t(startupMode));
  BiosSetCursorShape(savedCursorShape);
  // What DOS writes next (an exit note, the prompt) starts at the top of the blank screen,
  // not where a menu or the entry field left the cursor.
  BiosSetCursorPosition(0, 0, 0);
}

uint16_t CursorColumn() { return cursorColumn; }
uint16_t CursorRow() { return cursorRow; }
