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

enum T_VIRT_UART_STATUS : uint8_t { VIRT_UART_OK = 0, VIRT_UART_ERROR = 1 };
enum T_VIRT_UART_CALLBACK_ID : uint8_t { VIRT_UART_RXCPLT_CB_ID = 0 };

struct T_VIRT_UART;
typedef void (*T_VIRT_UART_RX_CALLBACK)(T_VIRT_UART* handle);

// One virtual UART. The receive callback finds the message in
// rxData / rxSize (valid during the callback only).
struct T_VIRT_UART {
    uint8_t index;  // creation order: 0 register channel, 1 message channel
    const uint8_t* rxData;
    uint16_t rxSize;
    T_VIRT_UART_RX_CALLBACK rxCallback;
};

T_VIRT_UART_STATUS VIRT_UART_Init(T_VIRT_UART* handle);
T_VIRT_UART_STATUS VIRT_UART_RegisterCallback(T_VIRT_UART* handle, T_VIRT_UART_CALLBACK_ID id,
                                                   T_VIRT_UART_RX_CALLBACK callback);
T_VIRT_UART_STATUS VIRT_UART_Transmit(T_VIRT_UART* handle, const uint8_t* data, uint16_t size);
