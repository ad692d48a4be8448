/* TARVSET.EXE in the small model: the code in one segment from offset 0, then, from the
   next paragraph of the file, the data segment: its constants and initialised data as the
   file holds them, then .bss and the stack, which ends the program's memory. The heap lies
   outside, in blocks DOS gives (heap.cpp). The flat image starts with a layout record that
   tools/mzexe turns into the MZ header. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

__tarvset_stack_size = 0x3000;

SECTIONS
{
  .text 0 : AT(0)
  {
    LONG(0x5A4D5654)                     /* "TVMZ" */
    SHORT(_start)
    SHORT(__tarvset_data_paragraph)
    SHORT(__tarvset_stack_top)
    SHORT(__tarvset_memory_paragraphs)
    KEEP(*(.text.entry))
    *(.text .text.*)
  }
  __tarvset_data_paragraph = (SIZEOF(.text) + 15) / 16;

  .data 0 : AT(__tarvset_data_paragraph * 16)
  {
    /* Offset 0 of the data segment would be a null pointer. */
    LONG(0) LONG(0) LONG(0) LONG(0)
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }

  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }

  __tarvset_stack_top = ALIGN(__bss_end, 16) + __tarvset_stack_size;
  __tarvset_memory_paragraphs = __tarvset_data_paragraph + __tarvset_stack_top / 16;

  ASSERT(SIZEOF(.text) <= 0x10000, "the code does not fit into one segment")
  ASSERT(__tarvset_stack_top <= 0xFFF0, "the data and the stack do not fit into one segment")

  /DISCARD/ :
  {
    *(.eh_frame*) *(.comment) *(.note*) *(.interp) *(.dynamic) *(.dynsym) *(.dynstr)
    *(.hash) *(.gnu.hash) *(.fini_array*) *(.ctors*) *(.dtors*)
  }
}
