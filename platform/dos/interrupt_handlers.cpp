// Ctrl+C, Ctrl+Break and critical errors never end the program: the INT 1Bh and INT 23h
// handlers return (the first clearing the BIOS break flag), and the INT 24h handler answers
// Fail, so that a write-protected diskette or a drive that is not ready becomes a failed
// DOS call that the core reports.
// BREAK is off for the run, so that DOS looks for Ctrl+C only in its character functions.
// The terminate hook puts the three vectors and BREAK back however the program ends.
#include "platform/dos/dos_platform.h"

// The handlers and what the hook puts back live in the code segment: DOS calls them with
// any DS, and the hook runs after DOS has taken our memory back.
extern "C" char TarvsetIgnoreBreak[];
extern "C" char TarvsetBreakHandler[];
extern "C" char TarvsetFailCriticalError[];
extern "C" char TarvsetHandlersTerminateHook[];
extern "C" char TarvsetHandlersPreviousTerminate[];
extern "C" char TarvsetSavedVectors[];
extern "C" char TarvsetSavedBreak[];
asm(R"(
    .text
    .p2align 2
TarvsetHandlersPreviousTerminate:
    .word 0, 0
TarvsetSavedVectors:
    .word 0, 0, 0, 0, 0, 0
TarvsetSavedBreak:
    .byte 0, 0
    .globl TarvsetHandlersPreviousTerminate
    .globl TarvsetSavedVectors
    .globl TarvsetSavedBreak

    .globl TarvsetIgnoreBreak
TarvsetIgnoreBreak:
    iret

# Ctrl+Break: the BIOS has set the break flag (bit 7 of 40:71h), which a DOS kernel's
# character functions look at besides the keys; cleared, DOS never sees the break.
    .globl TarvsetBreakHandler
TarvsetBreakHandler:
    pushw %ds
    pushw %ax
    movw $0x40, %ax
    movw %ax, %ds
    andb $0x7F, 0x71
    popw %ax
    popw %ds
    iret

    .globl TarvsetFailCriticalError
TarvsetFailCriticalError:
    movb $3, %al
    iret

    .globl TarvsetHandlersTerminateHook
TarvsetHandlersTerminateHook:
    pushw %ax
    pushw %dx
    pushw %es
    xorw %ax, %ax
    movw %ax, %es
    cli
    movw %cs:TarvsetSavedVectors, %ax
    movw %ax, %es:0x1B*4
    movw %cs:TarvsetSavedVectors+2, %ax
    movw %ax, %es:0x1B*4+2
    movw %cs:TarvsetSavedVectors+4, %ax
    movw %ax, %es:0x23*4
    movw %cs:TarvsetSavedVectors+6, %ax
    movw %ax, %es:0x23*4+2
    movw %cs:TarvsetSavedVectors+8, %ax
    movw %ax, %es:0x24*4
    movw %cs:TarvsetSavedVectors+10, %ax
    movw %ax, %es:0x24*4+2
    sti
    movw $0x3301, %ax
    movb %cs:TarvsetSavedBreak, %dl
    int $0x21
    popw %es
    popw %dx
    popw %ax
    ljmpw *%cs:TarvsetHandlersPreviousTerminate
)");

static constexpr uint8_t HandledInterrupts[3] = {0x1B, 0x23, 0x24};

static uint16_t CodeOffset(const char* label) { return uint16_t(reinterpret_cast<uintptr_t>(label)); }

uint32_t DosGetVector(uint8_t interrupt) {
  uint16_t bx, es;
  // 35h get vector: AL interrupt -> ES:BX. ES is put back at once.
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w1\n\tpopw %%es"
               : "=b"(bx), "=r"(es)
               : "a"(uint16_t(0x3500 | interrupt))
               : "memory");
  return uint32_t(es) << 16 | bx;
}

void DosSetVector(uint8_t interrupt, uint32_t vector) {
  // 25h set vector: AL interrupt, DS:DX the handler. DS is put back at once.
  asm volatile("pushw %%ds\n\tmovw %w1, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(uint16_t(0x2500 | interrupt)), "r"(uint16_t(vector >> 16)),
                 "d"(uint16_t(vector))
               : "memory");
}

static uint8_t DosGetBreak() {
  uint16_t dx;
  // 3300h get BREAK -> DL 0 off, 1 on.
  asm volatile("int $0x21" : "=d"(dx) : "a"(uint16_t(0x3300)) : "memory");
  return uint8_t(dx);
}

static void DosSetBreak(uint8_t on) {
  // 3301h set BREAK: DL 0 off, 1 on.
  asm volatile("int $0x21" : : "a"(uint16_t(0x3301)), "d"(uint16_t(on)) : "memory");
}

void StartInterruptHandlers() {
  uint16_t code = CodeSegment();
  uint16_t saved = CodeOffset(TarvsetSavedVectors);
  for (uint16_t i = 0; i < 3; ++i) {
    uint32_t vector = DosGetVector(HandledInterrupts[i]);
    FarWriteWord(code, uint16_t(saved + 4 * i), uint16_t(vector));
    FarWriteWord(code, uint16_t(saved + 4 * i + 2), uint16_t(vector >> 16));
  }
  FarWriteByte(code, CodeOffset(TarvsetSavedBreak), DosGetBreak());
  uint16_t previous = CodeOffset(TarvsetHandlersPreviousTerminate);
  FarWriteWord(code, previous, FarReadWord(PspSegment, 0x0A));
  FarWriteWord(code, uint16_t(previous + 2), FarReadWord(PspSegment, 0x0C));
  // Nothing between the two writes can end the program.
  FarWriteWord(PspSegment, 0x0A, CodeOffset(TarvsetHandlersTerminateHook));
  FarWriteWord(PspSegment, 0x0C, code);

  DosSetVector(0x1B, uint32_t(code) << 16 | CodeOffset(TarvsetBreakHandler));
  DosSetVector(0x23, uint32_t(code) << 16 | CodeOffset(TarvsetIgnoreBreak));
  DosSetVector(0x24, uint32_t(code) << 16 | CodeOffset(TarvsetFailCriticalError));
  DosSetBreak(0);
}

uint32_t VectorAtStart(uint8_t interrupt) {
  uint16_t saved = CodeOffset(TarvsetSavedVectors);
  for (uint16_t i = 0; i < 3; ++i) {
    if (HandledInterrupts[i] == interrupt) {
      uint16_t at = uint16_t(saved + 4 * i);
      return uint32_t(FarReadWord(CodeSegment(), uint16_t(at + 2))) << 16 |
             FarReadWord(CodeSegment(), at);
    }
  }
  return 0;
}

uint8_t BreakAtStart() { return FarReadByte(CodeSegment(), CodeOffset(TarvsetSavedBreak)); }

uint8_t BreakNow() { return DosGetBreak(); }

void KeepBreakAtExit(uint8_t on) { FarWriteByte(CodeSegment(), CodeOffset(TarvsetSavedBreak), on); }

uint32_t IgnoreBreakVector() { return uint32_t(CodeSegment()) << 16 | CodeOffset(TarvsetIgnoreBreak); }

uint32_t BreakHandlerVector() { return uint32_t(CodeSegment()) << 16 | CodeOffset(TarvsetBreakHandler); }

uint32_t FailCriticalErrorVector() {
  return uint32_t(CodeSegment()) << 16 | CodeOffset(TarvsetFailCriticalError);
}
