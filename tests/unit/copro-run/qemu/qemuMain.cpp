// The pure-logic cases on a Cortex-M4 under qemu: results on the
// semihosting console, "PURE OK" when every case passed.
#include <cstdio>

#include "pureCheck.h"

extern "C" {
extern unsigned long _estack;
void _start();
[[noreturn]] void qemu_reset();
}

__attribute__((section(".vectors"), used)) void* const qemuVectors[2] = {&_estack, reinterpret_cast<void*>(qemu_reset)};

// FPU on before any compiled code, then the C library's start-up.
__attribute__((naked, noreturn)) void qemu_reset() {
    __asm volatile(
        "ldr r0, =0xE000ED88\n"
        "ldr r1, [r0]\n"
        "orr r1, r1, #(0xF << 20)\n"
        "str r1, [r0]\n"
        "dsb\n"
        "isb\n"
        "ldr r0, =_estack\n"
        "mov sp, r0\n"
        "b _start\n");
}

namespace {
bool failed = false;
}

void pure_fail(const char* condition, const char* file, int line) {
    failed = true;
    printf("FAILED %s:%d: %s\n", file, line, condition);
}
bool pure_failed() { return failed; }
void pure_clearFailure() { failed = false; }

int main() {
    unsigned failures = 0;
    for (unsigned i = 0; i < pureCaseCount; ++i) {
        pure_clearFailure();
        pureCases[i].run();
        printf("%s %s\n", pure_failed() ? "FAIL" : "ok  ", pureCases[i].name);
        failures += pure_failed() ? 1 : 0;
    }
    printf(failures == 0 ? "PURE OK\n" : "PURE FAILED\n");
    return failures == 0 ? 0 : 1;
}
