// CUTMEM.EXE, for the tests on a real DOS kernel: "CUTMEM KB" stays resident in all of DOS's
// free memory but KB kilobytes, so that the next program finds only that much, and prints
// "free N" with the paragraphs it left. It takes the free block that follows its own, which
// DOS gave it its memory from; "FAIL" and exit code 1 when it cannot.
#include "control/main_sequence.h"
#include "platform/dos/dos_platform.h"
#include "platform/dos_services.h"

static void Print(const char* text) {
  uint16_t length = 0;
  while (text[length] != '\0') ++length;
  uint16_t written;
  DosWriteFile(1, text, length, &written);
}

static void PrintNumber(uint32_t value) {
  char digits[12];
  int at = 11;
  digits[at] = '\0';
  do {
    digits[--at] = char('0' + value % 10);
    value /= 10;
  } while (value != 0);
  Print(digits + at);
}

[[noreturn]] static void KeepResident(uint16_t paragraphs) {
  // 31h keep process: DX paragraphs stay allocated, AL the exit code.
  asm volatile("int $0x21" : : "a"(uint16_t(0x3100)), "d"(paragraphs) : "memory");
  __builtin_unreachable();
}

uint8_t RunInstaller() {
  char tail[128];
  DosCommandTail(tail, sizeof tail);
  uint32_t kilobytes = 0;
  for (const char* at = tail; *at != '\0'; ++at) {
    if (*at >= '0' && *at <= '9') kilobytes = kilobytes * 10 + uint32_t(*at - '0');
  }
  const uint16_t own = FarReadWord(uint16_t(PspSegment - 1), 3);
  const uint32_t largest = DosLargestFreeParagraphs();
  const uint32_t left = kilobytes * 64;
  // Our block and the free one after it share the memory behind our control block.
  if (left > largest || DosResizeMemory(PspSegment, uint16_t(own + largest - left)) != 0) {
    Print("FAIL\r\n");
    return 1;
  }
  Print("free ");
  PrintNumber(DosLargestFreeParagraphs());
  Print("\r\n");
  KeepResident(FarReadWord(uint16_t(PspSegment - 1), 3));
}
