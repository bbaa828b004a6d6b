// The boot firmware keeps no event bits (there is no host to read them):
// what the shared modules report goes nowhere.
#include "Core/Src/sysInfo.h"

void sysInfo_setLog(uint32_t bits) { (void)bits; }
