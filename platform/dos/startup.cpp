// The program's entry. DOS starts an MZ program with CS:IP and SS:SP from its header and
// DS = ES = the PSP. The code and data lie in separate segments (the linker script's small
// model): the data segment is found from CS at run time, so the header needs no
// relocations, and DS = ES = SS = the data segment from here on.
#include "control/main_sequence.h"
#include "platform/dos/dos_platform.h"
#include "platform/dos_services.h"

uint16_t PspSegment;

extern "C" {
// From the linker script.
extern uint8_t __heap_start[];
extern uint8_t __heap_end[];
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
extern char __tarvset_memory_paragraphs[];
[[noreturn]] void TarvsetStart(uint32_t psp);
}

asm(R"(
    .section .text.entry, "ax", @progbits
    .globl _start
_start:
    movw %ds, %dx
    movw %cs, %ax
    addw $__tarvset_data_paragraph, %ax
    cli
    movw %ax, %ss
    movw $__tarvset_stack_top, %sp
    sti
    movzwl %sp, %esp
    movw %ax, %ds
    movw %ax, %es
    cld
    movl $__bss_start, %edi
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    rep stosb
    movzwl %dx, %edx
    pushl %edx
    calll TarvsetStart
)");

void TarvsetStart(uint32_t psp) {
  PspSegment = uint16_t(psp);
  // Keep only the PSP, the code and the 64 KB data segment, so that DOS can load the
  // command interpreter beside us.
  uint16_t keep = uint16_t(CodeSegment() - PspSegment +
                           uint16_t(reinterpret_cast<uintptr_t>(__tarvset_memory_paragraphs)));
  DosResizeMemory(PspSegment, keep);
  StartHeap(__heap_start, __heap_end);
  for (void (**constructor)() = __init_array_start; constructor != __init_array_end; ++constructor) {
    (*constructor)();
  }
  RememberDisplay();
  DosExit(RunInstaller());
}
