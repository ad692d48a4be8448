#include "platform/host/screen_render.h"

namespace {

// The PC numbers its colours blue, green, red from the low bit; the terminal red, green,
// blue.
uint8_t TerminalColour(uint8_t pcColour) {
  return uint8_t(((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2) | (pcColour & 8));
}

}  // namespace

CellLook LookOfAttribute(uint8_t attribute, Palette palette) {
  CellLook look{};
  uint8_t foreground = attribute & 0x0F;
  uint8_t background = uint8_t(attribute >> 4);
  switch (palette) {
    case Palette::Colours16:
      look.foreground = TerminalColour(foreground);
      look.background = TerminalColour(background);
      break;
    case Palette::Colours8:
      look.foreground = TerminalColour(foreground & 7);
      look.background = TerminalColour(background & 7);
      look.bold = (foreground & 8) != 0;
      break;
    case Palette::Monochrome:
      look.foreground = 7;
      look.background = 0;
      if ((attribute & 0x77) == 0) {
        look.hidden = true;
      } else if ((attribute & 0x77) == 0x70) {
        look.standout = true;
      } else {
        look.bold = (foreground & 8) != 0;
        look.underline = (foreground & 7) == 1;
      }
      break;
  }
  return look;
}

int ColourPairOf(const CellLook& look, Palette palette) {
  switch (palette) {
    case Palette::Colours16: return look.background * 16 + look.foreground;
    case Palette::Colours8: return (look.background & 7) * 8 + (look.foreground & 7);
    case Palette::Monochrome: break;
  }
  return 0;
}

size_t ChangedCells(const uint8_t* shown, const uint8_t* page, uint16_t cells[ScreenCells]) {
  size_t count = 0;
  for (size_t cell = 0; cell < ScreenCells; ++cell) {
    if (shown[cell * 2] != page[cell * 2] || shown[cell * 2 + 1] != page[cell * 2 + 1]) {
      cells[count++] = uint16_t(cell);
    }
  }
  return count;
}

CursorLook CursorLookOfShape(uint16_t shape) {
  unsigned start = (shape >> 8) & 0x1F;
  unsigned end = shape & 0x1F;
  if ((shape & 0x2000) != 0 || start > end) return CursorLook::Hidden;
  return end - start + 1 >= 4 ? CursorLook::Block : CursorLook::Underline;
}
