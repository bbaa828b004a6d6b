/* Output sections shared by the Cortex-M4 firmwares. */
SECTIONS
{
  .isr_vector :
  {
    . = ALIGN(4);
    KEEP(*(.isr_vector))
    . = ALIGN(4);
  } > RETRAM

  .text :
  {
    . = ALIGN(4);
    *(.text)
    *(.text*)
    *(.glue_7)
    *(.glue_7t)
    KEEP(*(.init))
    KEEP(*(.fini))
    . = ALIGN(4);
  } > RETRAM

  .rodata :
  {
    . = ALIGN(4);
    *(.rodata)
    *(.rodata*)
    . = ALIGN(4);
  } > RETRAM

  .ARM.extab : { *(.ARM.extab* .gnu.linkonce.armextab.*) } > RETRAM
  .ARM.exidx :
  {
    __exidx_start = .;
    *(.ARM.exidx*)
    __exidx_end = .;
  } > RETRAM

  .preinit_array :
  {
    PROVIDE_HIDDEN(__preinit_array_start = .);
    KEEP(*(.preinit_array*))
    PROVIDE_HIDDEN(__preinit_array_end = .);
  } > RETRAM
  .init_array :
  {
    PROVIDE_HIDDEN(__init_array_start = .);
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array*))
    PROVIDE_HIDDEN(__init_array_end = .);
  } > RETRAM
  .fini_array :
  {
    PROVIDE_HIDDEN(__fini_array_start = .);
    KEEP(*(SORT(.fini_array.*)))
    KEEP(*(.fini_array*))
    PROVIDE_HIDDEN(__fini_array_end = .);
  } > RETRAM

  /* Linux remoteproc reads and writes the table where it is loaded. */
  .resource_table :
  {
    . = ALIGN(4);
    KEEP(*(.resource_table))
    . = ALIGN(4);
  } > MCUSRAM AT> MCUSRAM

  /* The sound bundle: constant, loaded with the image into MCU SRAM. */
  .sound_bundle :
  {
    . = ALIGN(4);
    KEEP(*(.sound_bundle))
    . = ALIGN(4);
  } > MCUSRAM AT> MCUSRAM

  _sidata = LOADADDR(.data);
  .data :
  {
    . = ALIGN(4);
    _sdata = .;
    *(.data)
    *(.data*)
    . = ALIGN(4);
    _edata = .;
  } > MCUSRAM AT> RETRAM

  __retram_used = LOADADDR(.data) + SIZEOF(.data) - ORIGIN(RETRAM);

  /* NOLOAD sections get their load address in SRAM explicitly; after an
     AT> RETRAM section they would inherit RETRAM. */
  .bss (NOLOAD) :
  {
    . = ALIGN(4);
    _sbss = .;
    *(.bss)
    *(.bss*)
    *(COMMON)
    . = ALIGN(4);
    _ebss = .;
  } > MCUSRAM AT> MCUSRAM

  ._user_stack (NOLOAD) :
  {
    . = ALIGN(8);
    . = . + _Min_Stack_Size;
    . = ALIGN(8);
  } > MCUSRAM AT> MCUSRAM

  .ARM.attributes 0 : { *(.ARM.attributes) }
}

ASSERT(__retram_used <= __retram_budget, "RETRAM use above the budget")
ASSERT(_ebss + _Min_Stack_Size <= __ipc_area_start, "SRAM sections reach the IPC area")
ASSERT(SIZEOF(.resource_table) == 140 || SIZEOF(.resource_table) == 0, "resource table is not 140 bytes")
