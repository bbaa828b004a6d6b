#pragma once
// The host channels as the firmware sees them: two virtual UARTs on rpmsg
// endpoints (board) or on the world's host channels (host build).
#include <cstdint>

enum T_OPENAMP_ROLE : uint8_t { RPMSG_REMOTE = 1 };

// IPCC: channels 1 and 2, receive and transmit interrupts at priority 1.
void MX_IPCC_Init();
// Remote role: waits for the Linux side, sets up vrings and rpmsg. 0 = ok.
int MX_OPENAMP_Init(int role);
// Handles the notifications received since the last call; receive
// callbacks run from here (loop context).
void OPENAMP_check_for_message();

enum VIRT_UART_StatusTypeDef : uint8_t { VIRT_UART_OK = 0, VIRT_UART_ERROR = 1 };
enum VIRT_UART_CallbackIDTypeDef : uint8_t { VIRT_UART_RXCPLT_CB_ID = 0 };

struct VIRT_UART_HandleTypeDef;
typedef void (*VIRT_UART_RxCallback)(VIRT_UART_HandleTypeDef* handle);

// One virtual UART. The receive callback finds the message in
// pRxBuffPtr / RxXferSize (valid during the callback only).
struct VIRT_UART_HandleTypeDef {
    uint8_t index;  // creation order: 0 register channel, 1 message channel
    const uint8_t* pRxBuffPtr;
    uint16_t RxXferSize;
    VIRT_UART_RxCallback rxCallback;
};

VIRT_UART_StatusTypeDef VIRT_UART_Init(VIRT_UART_HandleTypeDef* handle);
VIRT_UART_StatusTypeDef VIRT_UART_RegisterCallback(VIRT_UART_HandleTypeDef* handle, VIRT_UART_CallbackIDTypeDef id,
                                                   VIRT_UART_RxCallback callback);
VIRT_UART_StatusTypeDef VIRT_UART_Transmit(VIRT_UART_HandleTypeDef* handle, const uint8_t* data, uint16_t size);
