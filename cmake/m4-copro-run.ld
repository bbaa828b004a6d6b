/* copro-run on the Cortex-M4: code and constants in RETRAM at 0x0, data,
   resource table and stack in MCU SRAM. The Linux IPC area
   0x10040000..0x10047FFF lies under no section; its bounds are symbols. */
ENTRY(Reset_Handler)

MEMORY
{
  RETRAM (rx)  : ORIGIN = 0x00000000, LENGTH = 64K
  MCUSRAM (rw) : ORIGIN = 0x10000000, LENGTH = 256K
}

__ipc_area_start = 0x10040000;
__ipc_area_end = 0x10048000;
__retram_budget = 48K;
_Min_Stack_Size = 0x1000;
_estack = ORIGIN(MCUSRAM) + LENGTH(MCUSRAM);

INCLUDE m4-sections.ld
