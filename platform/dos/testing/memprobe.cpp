// MEMPROBE.EXE, for bench/dos_runs_bench.py: put in COMSPEC's place, it is started by TARVSET
// for each command. It appends one line to C:\MEMPROBE.TXT with what DOS memory looks like
// while a child of TARVSET runs, in paragraphs:
//   kept K env E heap H blocks N probe P free F
// K all blocks its parent (TARVSET) owns, E of them its environment, H the rest but its
// program block (the heap's screens, in N blocks), P the blocks this probe takes, and F the
// largest block still free; a child of TARVSET has P + F. Then it runs the command with the
// interpreter that the environment variable TRUESHELL names, and ends with its exit code.
#include "control/main_sequence.h"
#include "platform/dos/dos_platform.h"
#include "platform/dos/testing/support/print.h"
#include "platform/dos/testing/support/true_shell.h"
#include "platform/dos_services.h"

static char line[96];
static uint16_t length;

static void Append(const char* text) {
  while (*text != 0 && uint16_t(length + 1) < uint16_t(sizeof line)) line[length++] = *text++;
}

static void AppendNumber(uint32_t value) {
  char digits[12];
  Append(Decimal(value, digits));
}

static uint16_t FirstMemoryBlock() {
  uint16_t bx, es;
  // 52h list of lists -> ES:BX; the first memory control block's segment is at ES:BX-2.
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w1\n\tpopw %%es"
               : "=b"(bx), "=r"(es)
               : "a"(uint16_t(0x5200))
               : "memory");
  return FarReadWord(es, uint16_t(bx - 2));
}

uint8_t RunInstaller() {
  const uint16_t parent = FarReadWord(PspSegment, 0x16);
  const uint16_t parentEnvironment = FarReadWord(parent, 0x2C);
  uint32_t kept = 0, environment = 0, heap = 0, blocks = 0, probe = 0;
  for (uint16_t block = FirstMemoryBlock();;) {
    const uint8_t kind = FarReadByte(block, 0);
    const uint16_t owner = FarReadWord(block, 1), size = FarReadWord(block, 3);
    const uint16_t start = uint16_t(block + 1);
    if (owner == parent) {
      kept += size;
      if (start == parentEnvironment) {
        environment += size;
      } else if (start != parent) {
        heap += size;
        ++blocks;
      }
    }
    if (owner == PspSegment) probe += size;
    if (kind != 'M') break;
    block = uint16_t(block + size + 1);
  }
  Append("kept ");
  AppendNumber(kept);
  Append(" env ");
  AppendNumber(environment);
  Append(" heap ");
  AppendNumber(heap);
  Append(" blocks ");
  AppendNumber(blocks);
  Append(" probe ");
  AppendNumber(probe);
  Append(" free ");
  AppendNumber(DosLargestFreeParagraphs());
  Append("\r\n");
  uint16_t handle, written;
  uint32_t end;
  if (DosOpenFile("C:\\MEMPROBE.TXT", &handle) != 0 && DosCreateFile("C:\\MEMPROBE.TXT", &handle) != 0) {
    return 1;
  }
  DosMoveFilePointer(handle, 2, 0, &end);
  DosWriteFile(handle, line, length, &written);
  DosCloseFile(handle);

  return RunTrueShell();
}
