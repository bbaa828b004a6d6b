// The virtual UARTs of the host build: the world's two host channels.
// Receive callbacks run from OPENAMP_check_for_message (loop context).
#include <vector>

#include "OPENAMP/openamp.h"
#include "world/world.h"

namespace {
// The position is the channel number, given by the order of VIRT_UART_Init calls: the first handle
// gets channel 0, the second channel 1.
T_VIRT_UART* uarts[2] = {nullptr, nullptr};
int created = 0;
bool ready = false;  // as on the board: no virtual UART without the rpmsg set-up
// One buffer serves both channels, and rxData points into it, so a callback must copy what it
// needs before returning.
std::vector<uint8_t> message;
}  // namespace

void MX_IPCC_Init() { simw::world().preempt(simw::world().config().costs.halCall); }

int MX_OPENAMP_Init(int role) {
    simw::world().preempt(simw::world().config().costs.halCall);
    // Any other role leaves ready false, and VIRT_UART_Init then refuses every handle.
    ready = role == RPMSG_REMOTE;
    return ready ? 0 : -1;
}

void OPENAMP_check_for_message() {
    simw::World& w = simw::world();
    w.preempt(w.config().costs.halCall);
    for (int i = 0; i < created; ++i) {
        // Empties one channel before turning to the next. A message for a handle without a
        // callback is taken and dropped.
        while (w.channel(i).firmwareTake(message)) {
            T_VIRT_UART* handle = uarts[i];
            if (handle->rxCallback != nullptr) {
                handle->rxData = message.data();
                handle->rxSize = static_cast<uint16_t>(message.size() > 0xFFFF ? 0xFFFF : message.size());
                handle->rxCallback(handle);
            }
            w.preempt(w.config().costs.halCall);
        }
    }
}

T_VIRT_UART_STATUS VIRT_UART_Init(T_VIRT_UART* handle) {
    simw::world().preempt(simw::world().config().costs.halCall);
    if (!ready || created >= 2) {
        return VIRT_UART_ERROR;
    }
    handle->index = static_cast<uint8_t>(created);
    // A callback registered before this call would be lost, so VIRT_UART_RegisterCallback comes
    // second.
    handle->rxCallback = nullptr;
    uarts[created++] = handle;
    return VIRT_UART_OK;
}

T_VIRT_UART_STATUS VIRT_UART_RegisterCallback(T_VIRT_UART* handle, T_VIRT_UART_CALLBACK_ID id,
                                                   T_VIRT_UART_RX_CALLBACK callback) {
    if (id != VIRT_UART_RXCPLT_CB_ID) {
        return VIRT_UART_ERROR;
    }
    handle->rxCallback = callback;
    return VIRT_UART_OK;
}

T_VIRT_UART_STATUS VIRT_UART_Transmit(T_VIRT_UART* handle, const uint8_t* data, uint16_t size) {
    simw::World& w = simw::world();
    w.preempt(w.config().costs.hostSend);
    // A longer message costs the send time but is refused whole, not cut.
    if (size > 496) {
        return VIRT_UART_ERROR;  // one rpmsg payload at most
    }
    w.channel(handle->index).firmwareSend(data, size);
    return VIRT_UART_OK;
}
