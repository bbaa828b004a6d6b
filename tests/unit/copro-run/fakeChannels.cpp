// Virtual UARTs that go nowhere, for tests without host channels.
#include "OPENAMP/openamp.h"

void MX_IPCC_Init() {}
int MX_OPENAMP_Init(int role) { return role == RPMSG_REMOTE ? 0 : -1; }
void OPENAMP_check_for_message() {}
VIRT_UART_StatusTypeDef VIRT_UART_Init(VIRT_UART_HandleTypeDef* handle) {
    handle->rxCallback = nullptr;
    return VIRT_UART_OK;
}
VIRT_UART_StatusTypeDef VIRT_UART_RegisterCallback(VIRT_UART_HandleTypeDef* handle, VIRT_UART_CallbackIDTypeDef id,
                                                   VIRT_UART_RxCallback callback) {
    (void)id;
    handle->rxCallback = callback;
    return VIRT_UART_OK;
}
VIRT_UART_StatusTypeDef VIRT_UART_Transmit(VIRT_UART_HandleTypeDef* handle, const uint8_t* data, uint16_t size) {
    (void)handle;
    (void)data;
    (void)size;
    return VIRT_UART_OK;
}
