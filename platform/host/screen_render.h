#pragma once
// How the PC's text screen looks on a terminal: attribute bytes as terminal colours, the
// cells that changed since the last drawing, the cursor that a BIOS shape asks for.
#include <stddef.h>
#include <stdint.h>

enum class Palette : uint8_t {
  Colours16,   // 16 foregrounds on 16 backgrounds
  Colours8,    // 8 colours; bright foregrounds in bold, bright backgrounds as their dark ones
  Monochrome,  // no colour: the monochrome adapter's intense, underlined, inverse, hidden
};

// Terminal colour numbers, as the ANSI order has them (0 black, 1 red, 2 green, 3 yellow,
// 4 blue, 5 magenta, 6 cyan, 7 white; 8..15 their bright forms).
struct CellLook {
  uint8_t foreground;
  uint8_t background;
  bool bold;
  bool underline;
  bool standout;  // the monochrome adapter's inverse cells (70h)
  bool hidden;    // the monochrome adapter shows nothing of 00h, 08h, 80h, 88h
};

// The look of an attribute byte (foreground low nibble, background high nibble).
CellLook LookOfAttribute(uint8_t attribute, Palette palette);

// The colour pair that shows a look: background * 16 + foreground, or * 8 with eight
// colours; black on black is pair 0. Monochrome looks use pair 0.
int ColourPairOf(const CellLook& look, Palette palette);

constexpr size_t ScreenCells = 80 * 25;
constexpr size_t ScreenBytes = ScreenCells * 2;

// Fills cells with the indices (row * 80 + column, from 0) of every cell whose character or
// attribute differs between shown and page, both 4000 bytes; answers how many there are.
size_t ChangedCells(const uint8_t* shown, const uint8_t* page, uint16_t cells[ScreenCells]);

enum class CursorLook : uint8_t { Hidden, Underline, Block };

// A shape of start line (high byte) and end line: bit 5 of the start line or a start below
// the end hides the cursor (0F00h); four lines or more make a block (0008h, 000Dh), fewer an
// underline (0607h, 0B0Ch).
CursorLook CursorLookOfShape(uint16_t shape);
