#include "platform/host/key_decode.h"

#include "platform/host/cp437.h"

namespace {

constexpr uint8_t Escape = 0x1B;

// Scan codes of the PC keyboard for the keys a terminal sends as sequences.
constexpr uint8_t ScanF1 = 0x3B, ScanHome = 0x47, ScanUp = 0x48, ScanPageUp = 0x49, ScanLeft = 0x4B,
                  ScanRight = 0x4D, ScanEnd = 0x4F, ScanDown = 0x50, ScanPageDown = 0x51,
                  ScanIns = 0x52, ScanDel = 0x53, ScanF11 = 0x85, ScanF12 = 0x86,
                  ScanShiftTab = 0x0F;

struct NumberedKey {
  uint16_t number;
  uint8_t scan;
};

// The state's button bits of the reports' buttons: left, middle, right, none.
constexpr uint16_t ButtonBits[4] = {1, 4, 2, 0};

// Alt and a key of the typewriter block: DOS gives 0 and these scan codes.
constexpr char AltLetters[] = "qwertyuiopasdfghjklzxcvbnm";
constexpr uint8_t AltLetterScans[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                      0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                                      0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
constexpr uint8_t ScanAlt1 = 0x78, ScanAlt0 = 0x81, ScanAltMinus = 0x82, ScanAltEquals = 0x83,
                  ScanAltBackspace = 0x0E, ScanAltTab = 0xA5, ScanAltEnter = 0x1C,
                  ScanAltBracket = 0x1A;

// ESC [ n ~, as the VT220 and xterm number them.
constexpr NumberedKey TildeKeys[] = {
    {1, ScanHome},     {2, ScanIns},     {3, ScanDel},     {4, ScanEnd},     {5, ScanPageUp},
    {6, ScanPageDown}, {7, ScanHome},    {8, ScanEnd},     {11, ScanF1},     {12, ScanF1 + 1},
    {13, ScanF1 + 2},  {14, ScanF1 + 3}, {15, ScanF1 + 4}, {17, ScanF1 + 5}, {18, ScanF1 + 6},
    {19, ScanF1 + 7},  {20, ScanF1 + 8}, {21, ScanF1 + 9}, {23, ScanF11},    {24, ScanF12},
};

DecodeResult Key(DecodedInput* input, size_t* used, size_t count, uint8_t ch, uint8_t scan) {
  *input = DecodedInput{};
  input->ch = ch;
  input->scan = scan;
  *used = count;
  return DecodeResult::Done;
}

DecodeResult Mouse(DecodedInput* input, size_t* used, size_t count, MouseAction action,
                   uint8_t button, uint16_t column, uint16_t row) {
  *input = DecodedInput{};
  input->isMouse = true;
  input->mouse = MouseReport{action, button, column, row};
  *used = count;
  return DecodeResult::Done;
}

DecodeResult Drop(size_t* used, size_t count) {
  *used = count;
  return DecodeResult::Nothing;
}

// The final byte of ESC [ ... or ESC O: the cursor keys and Home and End.
uint8_t CursorKeyScan(uint8_t final) {
  switch (final) {
    case 'A': return ScanUp;
    case 'B': return ScanDown;
    case 'C': return ScanRight;
    case 'D': return ScanLeft;
    case 'H': return ScanHome;
    case 'F': return ScanEnd;
    default: return 0;
  }
}

// Reads a decimal number of at most five digits at text[*at]; answers FALSE when there is
// none or it is longer.
bool ReadNumber(const uint8_t* text, size_t length, size_t* at, uint16_t* number) {
  uint32_t value = 0;
  size_t start = *at;
  while (*at < length && text[*at] >= '0' && text[*at] <= '9') {
    if (*at - start == 5) return false;
    value = value * 10 + uint32_t(text[*at] - '0');
    ++*at;
  }
  if (*at == start || value > 0xFFFF) return false;
  *number = uint16_t(value);
  return true;
}

// ESC [ < b ; x ; y M (press, motion) or m (release); params is "<b;x;y".
DecodeResult SgrMouse(const uint8_t* params, size_t length, uint8_t final, DecodedInput* input,
                      size_t* used, size_t count) {
  size_t at = 1;
  uint16_t code = 0, column = 0, row = 0;
  if (!ReadNumber(params, length, &at, &code) || at >= length || params[at++] != ';' ||
      !ReadNumber(params, length, &at, &column) || at >= length || params[at++] != ';' ||
      !ReadNumber(params, length, &at, &row) || at != length) {
    return Drop(used, count);
  }
  if (code & 0xC0) return Drop(used, count);  // the wheel and buttons beyond three
  uint8_t button = uint8_t(code & 3);
  if (final == 'm') return Mouse(input, used, count, MouseAction::Release, button, column, row);
  if (code & 32) return Mouse(input, used, count, MouseAction::Motion, button, column, row);
  if (button == 3) return Drop(used, count);
  return Mouse(input, used, count, MouseAction::Press, button, column, row);
}

// ESC [ M b x y, each a byte with 32 added.
DecodeResult X10Mouse(const uint8_t* bytes, size_t length, DecodedInput* input, size_t* used) {
  if (length < 6) return DecodeResult::NeedMore;
  if (bytes[3] < 32 || bytes[4] < 33 || bytes[5] < 33) return Drop(used, 6);
  uint8_t code = uint8_t(bytes[3] - 32);
  if (code & 0xC0) return Drop(used, 6);
  uint8_t button = uint8_t(code & 3);
  uint16_t column = uint16_t(bytes[4] - 32), row = uint16_t(bytes[5] - 32);
  MouseAction action = (code & 32)   ? MouseAction::Motion
                       : button == 3 ? MouseAction::Release
                                     : MouseAction::Press;
  return Mouse(input, used, 6, action, button, column, row);
}

DecodeResult ControlSequence(const uint8_t* bytes, size_t length, DecodedInput* input,
                             size_t* used) {
  if (length < 3) return DecodeResult::NeedMore;
  if (bytes[2] == 'M') return X10Mouse(bytes, length, input, used);
  if (bytes[2] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
    if (length < 4) return DecodeResult::NeedMore;
    if (bytes[3] >= 'A' && bytes[3] <= 'E') {
      return Key(input, used, 4, 0, uint8_t(ScanF1 + bytes[3] - 'A'));
    }
    return Drop(used, 3);
  }
  size_t at = 2;
  while (at < length && at < LongestSequence && bytes[at] >= 0x20 && bytes[at] <= 0x3F) ++at;
  if (at == LongestSequence) return Drop(used, at);
  if (at == length) return DecodeResult::NeedMore;
  uint8_t final = bytes[at];
  if (final < 0x40 || final > 0x7E) return Drop(used, at);
  const uint8_t* params = bytes + 2;
  size_t paramLength = at - 2;
  size_t count = at + 1;
  if (paramLength > 0 && params[0] == '<' && (final == 'M' || final == 'm')) {
    return SgrMouse(params, paramLength, final, input, used, count);
  }
  if (paramLength > 0 && params[0] >= 0x3C) return Drop(used, count);  // private replies
  uint8_t scan = CursorKeyScan(final);
  if (scan != 0) return Key(input, used, count, 0, scan);  // modifiers are ignored
  if (final == 'Z') return Key(input, used, count, 0, ScanShiftTab);
  if (final == '~') {
    size_t numberAt = 0;
    uint16_t number = 0;
    if (ReadNumber(params, paramLength, &numberAt, &number)) {
      for (const NumberedKey& key : TildeKeys) {
        if (key.number == number) return Key(input, used, count, 0, key.scan);
      }
    }
  }
  return Drop(used, count);
}

// ESC O x: the cursor keys in application mode, F1..F4, the keypad's Enter.
DecodeResult SingleShift(const uint8_t* bytes, size_t length, DecodedInput* input, size_t* used) {
  if (length < 3) return DecodeResult::NeedMore;
  uint8_t final = bytes[2];
  if (uint8_t scan = CursorKeyScan(final)) return Key(input, used, 3, 0, scan);
  if (final >= 'P' && final <= 'S') return Key(input, used, 3, 0, uint8_t(ScanF1 + final - 'P'));
  if (final == 'M') return Key(input, used, 3, 0x0D, 0);
  return Drop(used, final >= 0x40 && final <= 0x7E ? 3 : 2);
}

// The DOS scan code of Alt and the key that sends ch, or 0 when DOS has none for it.
uint8_t AltScan(uint8_t ch) {
  if (ch >= 'A' && ch <= 'Z') ch = uint8_t(ch - 'A' + 'a');
  for (size_t i = 0; AltLetters[i] != '\0'; ++i) {
    if (uint8_t(AltLetters[i]) == ch) return AltLetterScans[i];
  }
  if (ch >= '1' && ch <= '9') return uint8_t(ScanAlt1 + ch - '1');
  switch (ch) {
    case '0': return ScanAlt0;
    case '-': return ScanAltMinus;
    case '=': return ScanAltEquals;
    case '[': return ScanAltBracket;
    case 0x7F: case 0x08: return ScanAltBackspace;
    case '\t': return ScanAltTab;
    case '\r': case '\n': return ScanAltEnter;
    default: return 0;
  }
}

DecodeResult Utf8Character(const uint8_t* bytes, size_t length, DecodedInput* input, size_t* used);

// Escape and the byte after it, as Alt+key: never the Escape key, which would cancel what the
// user is typing.
DecodeResult AltKey(const uint8_t* bytes, size_t length, DecodedInput* input, size_t* used) {
  uint8_t ch = bytes[1];
  if (ch >= 0x80) {  // Alt and a character beyond ASCII: dropped whole
    DecodeResult result = Utf8Character(bytes + 1, length - 1, input, used);
    if (result == DecodeResult::NeedMore) return result;
    return Drop(used, 1 + *used);
  }
  if (uint8_t scan = AltScan(ch)) return Key(input, used, 2, 0, scan);
  return Drop(used, 2);
}

DecodeResult Utf8Character(const uint8_t* bytes, size_t length, DecodedInput* input, size_t* used) {
  uint8_t lead = bytes[0];
  size_t count;
  char32_t character;
  char32_t smallest;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2, character = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3, character = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4, character = lead & 0x07, smallest = 0x10000;
  } else {
    return Drop(used, 1);
  }
  for (size_t i = 1; i < count; ++i) {
    if (i >= length) return DecodeResult::NeedMore;
    if ((bytes[i] & 0xC0) != 0x80) return Drop(used, i);
    character = (character << 6) | (bytes[i] & 0x3F);
  }
  if (character < smallest) return Drop(used, count);
  uint8_t ch = UnicodeToCp437(character);
  if (ch == 0) return Drop(used, count);
  return Key(input, used, count, ch, 0);
}

}  // namespace

DecodeResult DecodeInput(const uint8_t* bytes, size_t length, DecodedInput* input, size_t* used) {
  if (length == 0) return DecodeResult::NeedMore;
  uint8_t first = bytes[0];
  if (first == Escape) {
    if (length < 2) return DecodeResult::NeedMore;
    if (bytes[1] == '[') return ControlSequence(bytes, length, input, used);
    if (bytes[1] == 'O') return SingleShift(bytes, length, input, used);
    if (bytes[1] == Escape) return Key(input, used, 1, Escape, 0);
    return AltKey(bytes, length, input, used);
  }
  if (first == 0x00) return Drop(used, 1);  // Ctrl+Space: no DOS character
  if (first == 0x7F || first == 0x08) return Key(input, used, 1, 0x08, 0);
  if (first == 0x0A || first == 0x0D) return Key(input, used, 1, 0x0D, 0);
  if (first < 0x80) return Key(input, used, 1, first, 0);
  return Utf8Character(bytes, length, input, used);
}

DecodeResult DecodeInputAfterPause(const uint8_t* bytes, size_t length, DecodedInput* input,
                                   size_t* used) {
  DecodeResult result = DecodeInput(bytes, length, input, used);
  if (result != DecodeResult::NeedMore || length == 0) return result;
  if (bytes[0] == Escape) {
    if (length == 2 && (bytes[1] == '[' || bytes[1] == 'O')) {
      return Key(input, used, 2, 0, AltScan(bytes[1]));
    }
    if (length >= 2 && bytes[1] >= 0x80) return Drop(used, length);  // Alt and a cut character
    return Key(input, used, 1, Escape, 0);
  }
  return Drop(used, length);
}

bool ApplyMouseReport(MouseState* state, const MouseReport& report) {
  uint16_t column = report.column < 1 ? 1 : report.column > 80 ? 80 : report.column;
  uint16_t row = report.row < 1 ? 1 : report.row > 25 ? 25 : report.row;
  state->x = uint16_t((column - 1) * 8);
  state->y = uint16_t((row - 1) * 8);
  uint16_t before = state->buttons;
  uint16_t bit = ButtonBits[report.button & 3];
  switch (report.action) {
    case MouseAction::Press: state->buttons |= bit; break;
    case MouseAction::Release:
      state->buttons = bit == 0 ? 0 : uint16_t(state->buttons & ~bit);
      break;
    case MouseAction::Motion:
      // A motion report tells which button is held; one with none held mends a lost release.
      state->buttons = bit == 0 ? 0 : uint16_t(state->buttons | bit);
      break;
  }
  return state->buttons != before;
}

void TakeMouseReport(MouseDriverState* driver, const MouseReport& report) {
  ApplyMouseReport(&driver->state, report);
  // Only a press report is a press: a motion with a button held whose press was not seen
  // began somewhere else, perhaps before the program looked. A press of a button already
  // down follows a release the terminal did not send, and counts.
  uint16_t pressed = report.action == MouseAction::Press ? ButtonBits[report.button & 3] : 0;
  for (int button = 0; button < 3; ++button) {
    if ((pressed & (1u << button)) == 0) continue;
    MousePresses& presses = driver->presses[button];
    if (presses.count < 0xFFFF) ++presses.count;
    presses.x = driver->state.x;
    presses.y = driver->state.y;
  }
}
