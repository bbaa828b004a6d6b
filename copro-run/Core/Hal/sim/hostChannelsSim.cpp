// The virtual UARTs of the host build: the world's two host channels.
// Receive callbacks run from OPENAMP_check_for_message (loop context).
#include <vector>

#include "OPENAMP/openamp.h"
#include "world/world.h"

namespace {
VIRT_UART_HandleTypeDef* uarts[2] = {nullptr, nullptr};
int created = 0;
std::vector<uint8_t> message;
}  // namespace

void MX_IPCC_Init() { simw::world().preempt(simw::world().config().costs.halCall); }

int MX_OPENAMP_Init(int role) {
    (void)role;
    simw::world().preempt(simw::world().config().costs.halCall);
    return 0;
}

void OPENAMP_check_for_message() {
    simw::World& w = simw::world();
    w.preempt(w.config().costs.halCall);
    for (int i = 0; i < created; ++i) {
        while (w.channel(i).firmwareTake(message)) {
            VIRT_UART_HandleTypeDef* handle = uarts[i];
            if (handle->rxCallback != nullptr) {
                handle->pRxBuffPtr = message.data();
                handle->RxXferSize = static_cast<uint16_t>(message.size() > 0xFFFF ? 0xFFFF : message.size());
                handle->rxCallback(handle);
            }
            w.preempt(w.config().costs.halCall);
        }
    }
}

VIRT_UART_StatusTypeDef VIRT_UART_Init(VIRT_UART_HandleTypeDef* handle) {
    simw::world().preempt(simw::world().config().costs.halCall);
    if (created >= 2) {
        return VIRT_UART_ERROR;
    }
    handle->index = static_cast<uint8_t>(created);
    handle->rxCallback = nullptr;
    uarts[created++] = handle;
    return VIRT_UART_OK;
}

VIRT_UART_StatusTypeDef VIRT_UART_RegisterCallback(VIRT_UART_HandleTypeDef* handle, VIRT_UART_CallbackIDTypeDef id,
                                                   VIRT_UART_RxCallback callback) {
    if (id != VIRT_UART_RXCPLT_CB_ID) {
        return VIRT_UART_ERROR;
    }
    handle->rxCallback = callback;
    return VIRT_UART_OK;
}

VIRT_UART_StatusTypeDef VIRT_UART_Transmit(VIRT_UART_HandleTypeDef* handle, const uint8_t* data, uint16_t size) {
    simw::World& w = simw::world();
    w.preempt(w.config().costs.hostSend);
    if (size > 496) {
        return VIRT_UART_ERROR;  // one rpmsg payload at most
    }
    w.channel(handle->index).firmwareSend(data, size);
    return VIRT_UART_OK;
}
