#pragma once
#include <cstdint>

struct T_FAKE_MAILBOX {
    uint8_t* area;          // the IPC area (0x10040000 for the remote)
    uint8_t marks;          // bit 0 channel 1, bit 1 channel 2
    unsigned notified[2];   // remote -> Linux notifications per vring
    unsigned waits;
    void (*onWait)();
};

extern T_FAKE_MAILBOX fakeMailbox;
