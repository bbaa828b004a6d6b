/* copro-start: the same memory map as copro-run. */
ENTRY(Reset_Handler)

MEMORY
{
  RETRAM (rx)  : ORIGIN = 0x00000000, LENGTH = 64K
  MCUSRAM (rw) : ORIGIN = 0x10000000, LENGTH = 256K
}

__ipc_area_start = 0x10040000;
__ipc_area_end = 0x10048000;
__retram_budget = 32K;
_Min_Stack_Size = 0x1000;
_estack = ORIGIN(MCUSRAM) + LENGTH(MCUSRAM);

INCLUDE m4-sections.ld
