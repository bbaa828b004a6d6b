// Start-up of the Cortex-M4 firmwares: vector table at 0x0, reset handler,
// fault handlers. The FPU is enabled before any compiled code runs.
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "Core/Src/sysTick.h"

extern "C" {
// Linker symbols: only their addresses mean anything, so the code takes & of them and never reads
// them as variables.
extern uint32_t _estack;
extern uint32_t _sidata;
extern uint32_t _sdata;
extern uint32_t _edata;
extern uint32_t _sbss;
extern uint32_t _ebss;
extern void (*__preinit_array_start[])();
extern void (*__preinit_array_end[])();
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();

int main();
[[noreturn]] void Reset_Handler();
[[noreturn]] void startup_run();
void Default_Handler();
// Weak alias: a handler of the same name defined elsewhere replaces it at link time. A misspelt
// name, or one without C linkage, leaves the fallback in place silently.
void NMI_Handler() __attribute__((weak, alias("Fault_Handler")));
void HardFault_Handler() __attribute__((weak, alias("Fault_Handler")));
void MemManage_Handler() __attribute__((weak, alias("Fault_Handler")));
void BusFault_Handler() __attribute__((weak, alias("Fault_Handler")));
void UsageFault_Handler() __attribute__((weak, alias("Fault_Handler")));
void Fault_Handler();
void SVC_Handler() __attribute__((weak, alias("Default_Handler")));
void DebugMon_Handler() __attribute__((weak, alias("Default_Handler")));
void PendSV_Handler() __attribute__((weak, alias("Default_Handler")));
void EXTI0_IRQHandler() __attribute__((weak, alias("Default_Handler")));
void TIM7_IRQHandler() __attribute__((weak, alias("Default_Handler")));
void DMA2_Stream3_IRQHandler() __attribute__((weak, alias("Default_Handler")));
void IPCC_RX1_IRQHandler() __attribute__((weak, alias("Default_Handler")));
void IPCC_TX1_IRQHandler() __attribute__((weak, alias("Default_Handler")));
void HAL_RCC_WAKEUP_IRQHandler() __attribute__((weak, alias("Default_Handler")));
void* _sbrk(ptrdiff_t increment);
}

namespace {
constexpr unsigned IRQ_COUNT = 150;
using T_VECTOR = void (*)();

struct T_VECTOR_TABLE {
    // The core reads this word as the initial stack pointer, so the member order is fixed by
    // hardware: 1 + 15 + 150 words, 664 bytes.
    uint32_t* stack;
    // Index n holds exception number n + 1, so SysTick, exception 15, is at index 14. Reserved
    // entries stay null.
    T_VECTOR exceptions[15];
    T_VECTOR irqs[IRQ_COUNT];
};

constexpr T_VECTOR_TABLE makeTable() {
    T_VECTOR_TABLE table{&_estack, {}, {}};
    table.exceptions[0] = Reset_Handler;
    table.exceptions[1] = NMI_Handler;
    table.exceptions[2] = HardFault_Handler;
    table.exceptions[3] = MemManage_Handler;
    table.exceptions[4] = BusFault_Handler;
    table.exceptions[5] = UsageFault_Handler;
    table.exceptions[10] = SVC_Handler;
    table.exceptions[11] = DebugMon_Handler;
    table.exceptions[13] = PendSV_Handler;
    table.exceptions[14] = SysTick_Handler;
    // Fill every slot first, then override; the reverse order would wipe the specific handlers.
    for (unsigned i = 0; i < IRQ_COUNT; ++i) {
        table.irqs[i] = Default_Handler;
    }
    table.irqs[6] = EXTI0_IRQHandler;
    table.irqs[55] = TIM7_IRQHandler;
    table.irqs[59] = DMA2_Stream3_IRQHandler;
    table.irqs[103] = IPCC_RX1_IRQHandler;
    table.irqs[104] = IPCC_TX1_IRQHandler;
    table.irqs[145] = HAL_RCC_WAKEUP_IRQHandler;
    return table;
}
}  // namespace

// No code refers to the table, so "used" keeps the compiler from dropping it.
__attribute__((section(".isr_vector"), used)) const T_VECTOR_TABLE vectorTable = makeTable();

// The FPU first (CPACR: CP10 and CP11 full access), then the stack, then C++.
__attribute__((naked, noreturn)) void Reset_Handler() {
    // Naked means no prologue touches the stack before sp is set. The barriers make the FPU access
    // take effect before startup_run, whose compiled code may use FPU registers.
    __asm volatile(
        "ldr r0, =0xE000ED88\n"
        "ldr r1, [r0]\n"
        "orr r1, r1, #(0xF << 20)\n"
        "str r1, [r0]\n"
        "dsb\n"
        "isb\n"
        "ldr r0, =_estack\n"
        "mov sp, r0\n"
        "b startup_run\n");
}

// .data from its image in RETRAM (again after a watchdog reset: RETRAM
// keeps the image), .bss zeroed, the init arrays, main.
__attribute__((noreturn, used)) void startup_run() {
    const uint32_t* source = &_sidata;
    // Copies whole words, so the section bounds must be word-aligned; an empty section copies
    // nothing.
    for (uint32_t* p = &_sdata; p < &_edata;) {
        *p++ = *source++;
    }
    for (uint32_t* p = &_sbss; p < &_ebss;) {
        *p++ = 0;
    }
    // Constructors run only after .data and .bss are ready, otherwise the zeroing would erase what
    // they stored.
    for (auto* f = __preinit_array_start; f < __preinit_array_end; ++f) {
        (*f)();
    }
    for (auto* f = __init_array_start; f < __init_array_end; ++f) {
        (*f)();
    }
    main();
    // Catches a return from main, since there is no caller to go back to.
    for (;;) {
    }
}

// An interrupt enabled without its own handler ends here and blocks the main loop for good.
void Default_Handler() {
    for (;;) {
    }
}

void Fault_Handler() {
    for (;;) {
    }
}

// No heap.
void* _sbrk(ptrdiff_t increment) {
    (void)increment;
    errno = ENOMEM;
    // The value -1 signals failure to the C library, so malloc returns null.
    return reinterpret_cast<void*>(-1);
}
