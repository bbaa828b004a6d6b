// Notifications through the IPCC: channel 1 (vring 0) and channel 2
// (vring 1). The receive interrupt only marks and acknowledges; the marks
// are handled in the loop.
#include <atomic>

#include "Core/Hal/board/regs.h"
#include "Core/Hal/board/vectors.h"
#include "Core/Hal/hal.h"
#include "OPENAMP/mailbox.h"
#include "OPENAMP/openamp.h"
#include "OPENAMP/rpmsgVirtio.h"

using namespace regs;

namespace {
constexpr uint32_t CHANNELS = 3u;  // channels 1 and 2 (bits 0 and 1)
std::atomic<uint8_t> marks{0};
}  // namespace


void MX_IPCC_Init() {
    at(RCC_MC_AHB3ENSETR) = AHB3_IPCC;
    at(IPCC_C2MR) = (at(IPCC_C2MR) | (CHANNELS << 16)) & ~CHANNELS;  // receive unmasked, transmit-free masked
    at(IPCC_C2CR) = IPCC_CR_RXOIE;
    HAL_NVIC_SetPriority(HAL_IRQ_IPCC_RX1, HAL_PRIO_IPCC, 0);
    HAL_NVIC_EnableIRQ(HAL_IRQ_IPCC_RX1);
    HAL_NVIC_SetPriority(HAL_IRQ_IPCC_TX1, HAL_PRIO_IPCC, 0);
    HAL_NVIC_EnableIRQ(HAL_IRQ_IPCC_TX1);
}

void MAILBOX_Init() { marks.store(0); }

int MAILBOX_Notify(uint32_t id) {
    if (id > 1) {
        return -1;
    }
    while ((at(IPCC_C2TOC1SR) & (1u << id)) != 0) {
    }
    at(IPCC_C2SCR) = 1u << (16 + id);
    return 0;
}

void MAILBOX_Poll(T_RPMSG_VDEV* vdev) {
    const uint8_t got = marks.exchange(0);
    if ((got & 1u) != 0) {
        rproc_virtio_notified(vdev, 0);
    }
    if ((got & 2u) != 0) {
        rproc_virtio_notified(vdev, 1);
    }
}

uint8_t* mailbox_ipcArea() { return reinterpret_cast<uint8_t*>(IPC_AREA_PHYS); }

void mailbox_wait() {}

void IPCC_RX1_IRQHandler() {
    const uint32_t occupied = at(IPCC_C1TOC2SR) & ~at(IPCC_C2MR) & CHANNELS;
    if (occupied != 0) {
        marks.fetch_or(static_cast<uint8_t>(occupied));
        at(IPCC_C2SCR) = occupied;  // acknowledge; the channel is never left masked
    }
}

void IPCC_TX1_IRQHandler() { at(IPCC_C2MR) |= CHANNELS << 16; }
