#pragma once
// A small check harness for the firmware's pure-logic cases: the same
// cases run under GoogleTest on the host and, cross-built, under qemu on a
// Cortex-M4 (semihosting).
#include <cstdint>

void pure_fail(const char* condition, const char* file, int line);
bool pure_failed();
void pure_clearFailure();

#define PURE_CHECK(condition)                             \
    do {                                                  \
        if (!(condition)) {                               \
            pure_fail(#condition, __FILE__, __LINE__);    \
        }                                                 \
    } while (0)

struct T_PURE_CASE {
    const char* name;
    void (*run)();
};

extern const T_PURE_CASE pureCases[];
extern const unsigned pureCaseCount;
