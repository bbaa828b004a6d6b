// Virtual UARTs that go nowhere, for tests without host channels.
#include "OPENAMP/openamp.h"

void MX_IPCC_Init() {}
// Success depends on the role alone: RPMSG_REMOTE gives 0, and another role gives -1.
int MX_OPENAMP_Init(int role) { return role == RPMSG_REMOTE ? 0 : -1; }
void OPENAMP_check_for_message() {}
T_VIRT_UART_STATUS VIRT_UART_Init(T_VIRT_UART* handle) {
    handle->rxCallback = nullptr;
    return VIRT_UART_OK;
}
T_VIRT_UART_STATUS VIRT_UART_RegisterCallback(T_VIRT_UART* handle, T_VIRT_UART_CALLBACK_ID id,
                                                   T_VIRT_UART_RX_CALLBACK callback) {
    (void)id;
    // The pointer is only stored; OPENAMP_check_for_message above is empty, so no message ever
    // reaches it from here.
    handle->rxCallback = callback;
    return VIRT_UART_OK;
}
// Reports success for every size, 0 included, and drops the data.
T_VIRT_UART_STATUS VIRT_UART_Transmit(T_VIRT_UART* handle, const uint8_t* data, uint16_t size) {
    (void)handle;
    (void)data;
    (void)size;
    return VIRT_UART_OK;
}
