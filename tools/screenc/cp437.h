#pragma once
// Code page 437 and its Unicode forms, as the text display shows them.
#include <cstdint>

namespace screenc {

// The character shown for a code page 437 byte; 0 for 00h, which shows nothing.
char32_t Cp437ToUnicode(uint8_t byte);

// The byte that shows ch, or -1 when code page 437 has no form of it. Control characters
// (U+0000..U+001F, U+007F) have none: the bytes 01h..1Fh and 7Fh are their glyphs.
int UnicodeToCp437(char32_t ch);

}  // namespace screenc
