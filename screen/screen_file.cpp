#include "screen/screen_file.h"

#include "platform/runtime.h"

static const uint8_t* screenTexts[ScreenCount + 1];  // [0] unused
static ScreenRecord screenRecords[ScreenCount + 1];
static uint16_t screenFileCount = 0;
static uint8_t textBuffer[MaxTextLength];

static constexpr uint8_t Marker = 0xFF;
static constexpr uint8_t KindList = 0xFF;
static constexpr uint8_t KindGrid = 0xFE;
static constexpr uint8_t SeparatorMore = 0x00;
static constexpr uint8_t SeparatorLast = 0xFF;

static void* AllocateOrStop(uint16_t size) {
  void* block = HeapAllocate(size);
  if (block == nullptr) RuntimeError("heap overflow");
  return block;
}

static void FreeScreen(uint16_t n) {
  if (screenTexts[n] == nullptr) return;
  HeapFree(const_cast<uint8_t*>(screenTexts[n]));
  HeapFree(screenRecords[n].items);
  screenTexts[n] = nullptr;
  screenRecords[n].items = nullptr;
}

// Reads the items of one record up to its last separator and the trailer. FALSE on a bad
// separator, a 81st item, or an end of file before the last separator (every read at the
// end yields 00h, which would otherwise announce items for ever).
static bool ReadItems(FileHandle& file, MenuItem* items, uint16_t& itemCount) {
  for (uint16_t i = 0;; ++i) {
    MenuItem& item = items[i];
    item.column = ReadFileByte(file);
    item.row = ReadFileByte(file);
    item.width = ReadFileByte(file);
    item.reserved = ReadFileByte(file);
    item.hotKey = ReadFileByte(file);
    item.hotKeyColumn = ReadFileByte(file);
    uint8_t separator = ReadFileByte(file);
    if (file.endOfFile) return false;
    if (separator == SeparatorLast) {
      ReadFileByte(file);  // the trailer, not examined
      itemCount = uint16_t(i + 1);
      return true;
    }
    if (separator != SeparatorMore || i + 1 == MaxItems) return false;
  }
}

// One screen record; it enters the table only when it was read completely.
static bool ReadRecord(FileHandle& file) {
  if (ReadFileByte(file) != Marker) return false;
  uint8_t kind = ReadFileByte(file);
  if (kind != KindList && kind != KindGrid) return false;
  uint16_t n = ReadFileByte(file);
  if (n < 1 || n > ScreenCount) return false;

  ScreenRecord record = {};
  record.grid = kind == KindGrid;
  if (record.grid) {
    record.columns = ReadFileByte(file);
    record.rows = ReadFileByte(file);
    record.lastRowStart = uint16_t(record.columns * (record.rows - 1));
  }
  record.items = static_cast<MenuItem*>(AllocateOrStop(sizeof(MenuItem) * MaxItems));

  uint16_t length = 0;
  for (;;) {
    uint8_t byte = ReadFileByte(file);
    if (byte == 0) break;
    if (length == MaxTextLength) {
      HeapFree(record.items);
      return false;
    }
    textBuffer[length++] = byte;
  }
  auto* text = static_cast<uint8_t*>(AllocateOrStop(uint16_t(length + 2)));
  for (uint16_t i = 0; i < length; ++i) text[i] = textBuffer[i];
  text[length] = 0;
  text[length + 1] = 0;
  record.textLength = length;

  if (ReadFileByte(file) != 0 || !ReadItems(file, record.items, record.itemCount)) {
    HeapFree(text);
    HeapFree(record.items);
    return false;
  }
  FreeScreen(n);
  screenTexts[n] = text;
  screenRecords[n] = record;
  return true;
}

bool LoadScreens(FileHandle& file) {
  screenFileCount = 0;
  if (ReadFileByte(file) != 0xFF || ReadFileByte(file) != 0xFF) return false;
  uint8_t count = ReadFileByte(file);
  if (file.endOfFile) return false;
  screenFileCount = count;
  for (uint16_t i = 0; i < count; ++i)
    if (!ReadRecord(file)) return false;
  return true;
}

uint16_t ScreenFileCount() { return screenFileCount; }

const uint8_t* ScreenText(uint16_t n) {
  return n >= 1 && n <= ScreenCount ? screenTexts[n] : nullptr;
}

const ScreenRecord& ScreenRecordOf(uint16_t n) {
  return screenRecords[n >= 1 && n <= ScreenCount ? n : 0];
}

void ForgetScreens() {
  for (uint16_t n = 0; n <= ScreenCount; ++n) {
    screenTexts[n] = nullptr;
    screenRecords[n] = ScreenRecord{};
  }
  screenFileCount = 0;
}

void FreeScreens() {
  for (uint16_t n = 1; n <= ScreenCount; ++n) FreeScreen(n);
  screenFileCount = 0;
}
