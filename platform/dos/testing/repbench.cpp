// REPBENCH.EXE, for bench/dosbox_replace_bench.py: how long the moment without a file under
// the name lasts on this DOS, on the current drive. A replacement in DOS's order leaves the
// name free between its two renames, so the moment is the work of one 56h; a commit that
// deletes the old file and then runs REN through the command interpreter leaves it free for
// one whole run of the interpreter. Times come from the BIOS tick count (18.2 a second),
// over many rounds:
//   REPBENCH interpreter [rounds]
// prints one line per figure, in milliseconds per call: one rename, one work file written
// and put in place in DOS's order, one REN through the interpreter.
#include "control/main_sequence.h"
#include "platform/dos/dos_platform.h"
#include "platform/dos/testing/support/print.h"
#include "platform/dos/replace_in_dos_order.h"
#include "platform/dos_services.h"

// Milliseconds per call with two decimals, from ticks over calls.
static void PrintPerCall(const char* what, uint32_t ticks, uint32_t calls) {
  uint32_t hundredths = ticks * 549451UL / 100UL / calls;  // a tick is 54.9451 ms
  Print(what);
  Print(" ");
  PrintNumber(hundredths / 100);
  Print(".");
  PrintNumber(hundredths / 10 % 10);
  PrintNumber(hundredths % 10);
  Print(" ms\r\n");
}

static uint32_t Ticks() {
  return uint32_t(FarReadWord(0x40, 0x6E)) << 16 | FarReadWord(0x40, 0x6C);
}

static bool WriteFile(const char* path) {
  uint16_t handle, count;
  return DosCreateFile(path, &handle) == 0 && DosWriteFile(handle, "x\x1a", 2, &count) == 0 &&
         DosCloseFile(handle) == 0;
}

// The next tick edge, so that a measurement starts on one.
static uint32_t TickEdge() {
  uint32_t start = Ticks();
  while (Ticks() == start) {
  }
  return Ticks();
}

static uint32_t Rounds(const char* text) {
  uint32_t rounds = 0;
  for (; *text >= '0' && *text <= '9'; ++text) rounds = rounds * 10 + uint32_t(*text - '0');
  return rounds == 0 ? 200 : rounds;
}

uint8_t RunInstaller() {
  char tail[128];
  DosCommandTail(tail, sizeof tail);
  char* interpreter = tail;
  while (*interpreter == ' ') ++interpreter;
  char* rest = interpreter;
  while (*rest != '\0' && *rest != ' ') ++rest;
  if (*rest == ' ') *rest++ = '\0';
  const uint32_t rounds = Rounds(rest);
  if (!WriteFile("RB.INI")) return 1;

  // Two renames back to back, each the whole of the moment in DOS's order.
  uint32_t start = TickEdge();
  for (uint32_t i = 0; i < rounds; ++i) {
    if (DosRenameFile("RB.INI", "RB.TVO") != 0 || DosRenameFile("RB.TVO", "RB.INI") != 0) return 2;
  }
  PrintPerCall("rename", Ticks() - start, 2 * rounds);

  // Whole replacements with the writing of their work files, as the commit makes them.
  start = TickEdge();
  for (uint32_t i = 0; i < rounds; ++i) {
    if (!WriteFile("RB.TVB") || ReplaceInDosOrder("RB.TVB", "RB.INI", "RB.TVO") != 0) return 3;
  }
  PrintPerCall("work-file-and-replacement", Ticks() - start, rounds);

  // REN through the command interpreter: the moment the delete-then-REN commit left.
  static uint8_t commandTail[128];
  static const char* const commands[] = {" /C ren RB.INI RB.TVO > NUL",
                                         " /C ren RB.TVO RB.INI > NUL"};
  static uint8_t fcb[32];
  ExecParameterBlock block = {0, commandTail, fcb, fcb};
  start = TickEdge();
  for (uint32_t i = 0; i < rounds / 10 + 1; ++i) {
    for (const char* command : commands) {
      uint16_t length = 0;
      while (command[length] != '\0') {
        commandTail[length + 1] = uint8_t(command[length]);
        ++length;
      }
      commandTail[0] = uint8_t(length);
      commandTail[length + 1] = '\r';
      if (DosLoadAndExecute(interpreter, &block) != 0) return 5;
    }
  }
  PrintPerCall("ren-through-interpreter", Ticks() - start, 2 * (rounds / 10 + 1));
  uint16_t attributes;
  return DosGetFileAttributes("RB.INI", &attributes) == 0 ? 0 : 6;
}
