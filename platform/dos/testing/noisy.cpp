// NOISY.EXE, for the tests on a real DOS kernel: an interpreter that writes more than FreeCOM
// does. Put in COMSPEC's place, it is started by TARVSET for each command; it writes several
// lines to the console the three ways a child can (standard output, standard error and the
// BIOS teletype), an error message and a critical error's question among them, so that its
// lines pass the bottom row wherever the cursor stood, and then runs the command with the
// interpreter that the environment variable TRUESHELL names.
#include "control/main_sequence.h"
#include "platform/dos/testing/support/print.h"
#include "platform/dos/testing/support/true_shell.h"
#include "platform/dos_services.h"

static void WriteError(const char* text) {
  uint16_t length = 0;
  while (text[length] != '\0') ++length;
  uint16_t written;
  DosWriteFile(2, text, length, &written);
}

// INT 10h 0Eh teletype output on page 0: the BIOS scrolls the screen at its bottom row.
static void Teletype(const char* text) {
  for (; *text != '\0'; ++text) {
    asm volatile("int $0x10" : : "a"(uint16_t(0x0E00 | uint8_t(*text))), "b"(uint16_t(0))
                 : "memory");
  }
}

uint8_t RunInstaller() {
  Print("\r\nNOISY: the interpreter's own line\r\n");
  Print("NOISY: File not found\r\n");
  WriteError("NOISY: Not ready reading drive A\r\nAbort, Retry, Fail?\r\n");
  Teletype("NOISY: written through the BIOS\r\n");
  Print("NOISY: last line\r\n");

  return RunTrueShell();
}
