// FONTDUMP.EXE, for the DOSBox tests: writes the video BIOS's 8x16 font (256 characters of
// 16 row bytes) to FONT.BIN in the current directory, so that a test can read the text of
// a screenshot cell by cell without guessing at the emulator's glyphs.
#include "control/main_sequence.h"
#include "platform/dos/dos_platform.h"
#include "platform/dos_services.h"

static uint8_t font[256 * 16];

uint8_t RunInstaller() {
  uint16_t segment, offset;
  // INT 10h 1130h, BH 06h: the 8x16 font -> ES:BP. Both are ours again afterwards.
  asm volatile(
      "pushl %%ebp\n\tpushw %%es\n\t"
      "movw $0x0600, %%bx\n\tmovw $0x1130, %%ax\n\tint $0x10\n\t"
      "movw %%es, %%ax\n\tmovw %%bp, %%dx\n\t"
      "popw %%es\n\tpopl %%ebp"
      : "=a"(segment), "=d"(offset)
      :
      : "ebx", "ecx", "memory");
  for (uint16_t i = 0; i < sizeof font; ++i) font[i] = FarReadByte(segment, uint16_t(offset + i));
  uint16_t handle, written;
  if (DosCreateFile("FONT.BIN", &handle) != 0) DosExit(1);
  DosWriteFile(handle, font, sizeof font, &written);
  DosCloseFile(handle);
  DosExit(written == sizeof font ? 0 : 1);
}
