// The rpmsg rings on arbitrary content: the whole IPC area comes from the
// input; set-up, announcements, receiving and sending must stay inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "OPENAMP/mailbox.h"
#include "OPENAMP/openamp.h"
#include "OPENAMP/resourceTable.h"
#include "fakeHal.h"
#include "fakeMailbox.h"

namespace {
T_VIRT_UART uarts[2];
void received(T_VIRT_UART* handle) {
    // An rpmsg buffer has 512 bytes and its header takes 16, so 496 is the most one message can
    // carry.
    if (handle->rxSize > 496) {
        abort();
    }
    // The volatile sum keeps the reads in the program, so a payload reaching outside the heap
    // block shows up under a sanitizer.
    volatile uint8_t sum = 0;
    for (uint16_t i = 0; i < handle->rxSize; ++i) {
        sum = static_cast<uint8_t>(sum + handle->rxData[i]);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    uint8_t* area = static_cast<uint8_t*>(malloc(IPC_AREA_SIZE));
    for (size_t i = 0; i < IPC_AREA_SIZE; ++i) {
        // The input after its first four bytes repeats until the area is full; a four-byte input
        // leaves it all zero.
        area[i] = size > 4 ? data[4 + i % (size - 4)] : 0;
    }
    fakeHal_reset();
    fakeMailbox = T_FAKE_MAILBOX{};
    // Set after the reset above, which would clear the pointer again.
    fakeMailbox.area = area;
    // The first bytes pick where Linux put the vrings.
    resource_table.vring[0].da = IPC_AREA_PHYS + 16u * ((data[0] | (data[1] << 8)) % 0x800);
    // Offsets are multiples of 16 from 0 to 0x7FF0: bytes 0x01, 0x08 give 0x801, which wraps to 1,
    // so offset 16.
    resource_table.vring[1].da = IPC_AREA_PHYS + 16u * ((data[2] | (data[3] << 8)) % 0x800);
    resource_table.gfeatures = VIRTIO_RPMSG_F_NS;
    resource_table.status = VIRTIO_CONFIG_STATUS_DRIVER_OK;
    if (MX_OPENAMP_Init(RPMSG_REMOTE) == 0) {
        for (auto& uart : uarts) {
            if (VIRT_UART_Init(&uart) == VIRT_UART_OK) {
                VIRT_UART_RegisterCallback(&uart, VIRT_UART_RXCPLT_CB_ID, received);
            }
        }
        for (int round = 0; round < 4; ++round) {
            fakeMailbox.marks = 3;
            OPENAMP_check_for_message();
            const uint8_t reply[8] = {1, 2, 3, 4, 5, 6, 7, 8};
            // Rounds 0 and 2 send on the first channel, 1 and 3 on the second.
            VIRT_UART_Transmit(&uarts[round & 1], reply, sizeof(reply));
        }
    }
    free(area);
    return 0;
}
