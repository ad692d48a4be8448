// CUTMEM.EXE, for the tests on a real DOS kernel: "CUTMEM KB" stays resident in all of DOS's
// free memory but KB kilobytes, so that the next program finds only that much, and prints
// "free N" with the paragraphs it left. It takes the free block that follows its own, which
// DOS gave it its memory from; "FAIL" and exit code 1 when it cannot.
//
// "CUTMEM KB HOLE" leaves, beside those KB, HOLE kilobytes free above them, kept apart by a
// paragraph CUTMEM keeps: a free block that a program loaded into the KB below reaches only
// once its own block is full, as the memory a program that allocated from the top of memory
// leaves when it ends below a block that stays. HOLE must be less than KB, so that the
// next program is still loaded below it.
#include "control/main_sequence.h"
#include "platform/dos/dos_platform.h"
#include "platform/dos/testing/support/print.h"
#include "platform/dos_services.h"

[[noreturn]] static void KeepResident(uint16_t paragraphs) {
  // 31h keep process: DX paragraphs stay allocated, AL the exit code. The spacer block stays
  // too: 31h frees none of the process's blocks.
  asm volatile("int $0x21" : : "a"(uint16_t(0x3100)), "d"(paragraphs) : "memory");
  __builtin_unreachable();
}

// The decimal numbers of the command tail, in order; those not given stay 0.
static void ReadNumbers(uint32_t* numbers, uint16_t count) {
  char tail[128];
  DosCommandTail(tail, sizeof tail);
  uint16_t at = 0;
  bool inNumber = false;
  for (const char* c = tail; *c != '\0'; ++c) {
    if (*c >= '0' && *c <= '9') {
      if (at < count) numbers[at] = numbers[at] * 10 + uint32_t(*c - '0');
      inNumber = true;
    } else if (inNumber) {
      ++at;
      inNumber = false;
    }
  }
}

// Below the hole: the left block (freed again), the spacer kept, the hole. Each block has a
// memory control block of one paragraph before it. The spacer takes all that follows the
// left block and is then cut to one paragraph, so that no smaller free block further down
// can take it.
static bool CutHole(uint32_t left, uint32_t hole) {
  const uint16_t below = DosAllocateMemory(uint16_t(left), nullptr);
  const uint16_t spacer = DosAllocateMemory(uint16_t(hole + 2), nullptr);
  if (below == 0 || spacer != below + left + 1 || DosResizeMemory(spacer, 1) != 0 ||
      DosLargestFreeParagraphs() != hole) {
    return false;
  }
  DosFreeMemory(below);
  return true;
}

uint8_t RunInstaller() {
  uint32_t numbers[2] = {0, 0};
  ReadNumbers(numbers, 2);
  const uint32_t left = numbers[0] * 64, hole = numbers[1] * 64;
  const uint16_t own = FarReadWord(uint16_t(PspSegment - 1), 3);
  const uint32_t largest = DosLargestFreeParagraphs();
  // Our block and the free one after it share the memory behind our control block; the
  // hole costs two control blocks and the spacer's paragraph more.
  const uint32_t taken = left + (hole != 0 ? hole + 3 : 0);
  if ((hole != 0 && hole >= left) || taken > largest ||
      DosResizeMemory(PspSegment, uint16_t(own + largest - taken)) != 0 ||
      (hole != 0 && !CutHole(left, hole))) {
    Print("FAIL\r\n");
    return 1;
  }
  Print("free ");
  PrintNumber(DosLargestFreeParagraphs());
  Print("\r\n");
  KeepResident(FarReadWord(uint16_t(PspSegment - 1), 3));
}
