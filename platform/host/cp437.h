#pragma once
// Code page 437, the PC's character set, and Unicode.
#include <stdint.h>

// The Unicode character the PC shows for a byte: the glyphs of 01h..1Fh and 7Fh, box
// drawing, shades, accented letters; 00h and 20h are a blank.
char32_t Cp437ToUnicode(uint8_t ch);

// The byte of 80h..FFh that shows character, or 0 when code page 437 has none there.
// Control glyphs and ASCII are not given: typed Unicode maps only onto the upper half.
uint8_t UnicodeToCp437(char32_t character);

// An ASCII look-alike for a terminal that cannot show Unicode: box lines as '+', '-', '|',
// shades as '#', letters without their accents, '?' where nothing is close.
char Cp437ToAscii(uint8_t ch);
