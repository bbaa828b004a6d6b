/*
 * Connects two host channels to the firmware: one reads and writes registers, the other passes
 * messages to the controller link and carries its replies back. The receive callbacks only copy a
 * message into the channel's buffer and raise its flag. commVirtual_task runs them through
 * OPENAMP_check_for_message, then serves both buffers in the same pass and answers on the channel
 * the request came from. It also derives from the time of the last valid register request whether
 * the host is present.
 */
#include "Core/Src/commVirtual.h"

#include <atomic>
#include <cstring>

#include "Core/Drv/audio.h"
#include "Core/Drv/cupSensors.h"
#include "Core/Drv/dispenseLed.h"
#include "Core/Drv/led.h"
#include "Core/Hal/hal.h"
#include "Core/Src/commRemote.h"
#include "Core/Src/diagLog.h"
#include "Core/Src/errorHandler.h"
#include "Core/Src/nvStorage.h"
#include "Core/Src/sysInfo.h"
#include "Core/Src/sysTick.h"
#include "OPENAMP/openamp.h"

namespace {
enum : uint8_t { REQUEST_READ = 0, REQUEST_WRITE = 1 };

// One slot per channel: a message received before the last one was served replaces it.
struct T_CHANNEL_BUFFER {
    uint8_t data[COMM_VIRTUAL_BUFFER];
    std::atomic<uint16_t> size;
    std::atomic<bool> received;
};

T_VIRT_UART registerUart;
T_VIRT_UART messageUart;
T_CHANNEL_BUFFER registerChannel;
T_CHANNEL_BUFFER messageChannel;
// The start value makes the host count as absent: at second 0, 0 - 0xFFFFFFFE wraps to 2, which is
// above the limit of 1, and the difference grows from there until a valid request sets a real
// time.
uint32_t previousHostCommTime = COMM_VIRTUAL_NO_REQUEST;
bool hostCommEstablished = false;

void takeMessage(T_CHANNEL_BUFFER& channel, T_VIRT_UART* handle) {
    uint16_t size = handle->rxSize;
    if (size > COMM_VIRTUAL_MAX_RECEIVE) {
        size = COMM_VIRTUAL_MAX_RECEIVE;
    }
    if (size > 0) {
        memcpy(channel.data, handle->rxData, size);
    }
    // The flag goes up last, so whoever sees it finds the bytes and the size complete.
    channel.size.store(size);
    channel.received.store(true);
}

void registerChannelReceived(T_VIRT_UART* handle) { takeMessage(registerChannel, handle); }

void messageChannelReceived(T_VIRT_UART* handle) { takeMessage(messageChannel, handle); }

uint32_t readRegister(uint16_t address) {
    if (address < NV_VALUE_COUNT) {
        return nv_getValue(address);
    }
    switch (address) {
    case 0xFF10:
        return cupSensors_isActivated(CUP_SENSOR_COFFEE) ? 1 : 0;
    case 0xFF11:
        return cupSensors_isActivated(CUP_SENSOR_WATER) ? 1 : 0;
    case 0xFF12:
        return cupSensors_isActivated(CUP_SENSORS_SELECT) ? 1 : 0;
    case 0xFF30:
    case 0xFF31:
    case 0xFF32:
    case 0xFF33:
        return sysInfo_getVersion(address);
    case 0xFF40:
        return sysInfo_getLog();
    case 0xFF81:
        return nv_countersAvailable() ? 1 : 0;
    // Unknown addresses read as 0, which the host cannot tell from a stored 0.
    default:
        return 0;
    }
}

// The result is the byte sent back to the host. Only the two fill calls at 0xFF88 and 0xFF89 can
// make it 0; an unknown address changes nothing and still gives 1.
uint8_t writeRegister(const T_WRITE& request) {
    const uint16_t address = request.address;
    const uint32_t data = request.data;
    if (address < NV_VALUE_COUNT) {
        nv_setValue(address, data);
        return 1;
    }
    switch (address) {
    case 0xFF00:
        dispense_setLeftLed(data);
        break;
    case 0xFF01:
        dispense_setRightLed(data);
        break;
    case 0xFF02:
        dispense_blinkLeftLed(data);
        break;
    case 0xFF03:
        dispense_blinkRightLed(data);
        break;
    case 0xFF04:
        dispense_init(data);
        break;
    case 0xFF05:
        led_backlightIntensity(static_cast<uint8_t>(data & 0xFF));
        break;
    case 0xFF06:
        led_setState(data != 0);
        break;
    case 0xFF20:
        audio_setVolume(data);
        break;
    case 0xFF21:
        audio_play(data);
        break;
    case 0xFF80:
        commRemote_setCommunicationTimeOut(data);
        break;
    case 0xFF81:
        nv_setSpecial(data);
        break;
    case 0xFF88:
        return nv_setFillStart(data) ? 1 : 0;
    case 0xFF89:
        return nv_setFillQuantity(data) ? 1 : 0;
    case 0xFF8A:
        nv_setFillValue(data);
        break;
    default:
        break;
    }
    return 1;
}

// A register request; false when it is not a valid one (no answer).
bool serveRegisterRequest(const uint8_t* bytes, uint16_t size) {
    if (size == 3 && bytes[0] == REQUEST_READ) {
        // Low byte first: 0x10, 0xFF gives 0xFF10, the coffee cup sensor.
        const uint16_t address = static_cast<uint16_t>(bytes[1] | (bytes[2] << 8));
        const uint32_t value = readRegister(address);
        const uint8_t answer[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                   static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        VIRT_UART_Transmit(&registerUart, answer, sizeof(answer));
        return true;
    }
    if (size == 7 && bytes[0] == REQUEST_WRITE) {
        // Byte by byte: the record is packed and the buffer has no alignment.
        T_WRITE request;
        request.readWrite = bytes[0];
        request.address = static_cast<uint16_t>(bytes[1] | (bytes[2] << 8));
        // Widened before shifting, because a byte of 0x80 or more shifted by 24 would overflow the
        // int it is promoted to.
        request.data = static_cast<uint32_t>(bytes[3]) | (static_cast<uint32_t>(bytes[4]) << 8) |
                       (static_cast<uint32_t>(bytes[5]) << 16) | (static_cast<uint32_t>(bytes[6]) << 24);
        const uint8_t success = writeRegister(request);
        VIRT_UART_Transmit(&registerUart, &success, 1);
        return true;
    }
    return false;
}

// The acknowledge tells only whether the link took the message; it is 0 for a message that is too
// long and during the start-up handshake. The controller's own reply comes later through
// remoteReplyCallback, on the same channel.
void serveMessage(const uint8_t* bytes, uint16_t size) {
    uint8_t acknowledge = 0;
    if (size > COMM_REMOTE_MAX_PAYLOAD) {
        diag_logmsg(LOG_SPI | LOG_WARNING, "Message too long");
    } else {
        T_MESSAGE_ENTRY entry;
        entry.length = size;
        memcpy(entry.message, bytes, size);
        acknowledge = commRemote_sendRequest(entry) ? 1 : 0;
    }
    VIRT_UART_Transmit(&messageUart, &acknowledge, 1);
}
}  // namespace

void commVirtual_init() {
    diag_logmsg(LOG_OPENAMP | LOG_NOTICE, "Virtual UART0 OpenAMP-rpmsg channel creation");
    // The register UART must be first, since the order of creation decides the channel numbers.
    if (VIRT_UART_Init(&registerUart) != VIRT_UART_OK) {
        diag_logmsg(LOG_OPENAMP | LOG_ERROR, "VIRT_UART_Init UART0 failed");
        Error_Handler();
    }
    diag_logmsg(LOG_OPENAMP | LOG_NOTICE, "Virtual UART1 OpenAMP-rpmsg channel creation");
    if (VIRT_UART_Init(&messageUart) != VIRT_UART_OK) {
        diag_logmsg(LOG_OPENAMP | LOG_ERROR, "VIRT_UART_Init UART1 failed");
        Error_Handler();
    }
    // Initialising a handle clears its callback, so registration has to follow creation.
    VIRT_UART_RegisterCallback(&registerUart, VIRT_UART_RXCPLT_CB_ID, registerChannelReceived);
    VIRT_UART_RegisterCallback(&messageUart, VIRT_UART_RXCPLT_CB_ID, messageChannelReceived);
    commRemote_setCallback(remoteReplyCallback);
}

void commVirtual_task() {
    OPENAMP_check_for_message();

    if (registerChannel.received.load()) {
        registerChannel.received.store(false);
        // Only a valid register request renews the time; traffic on the message channel does not
        // keep the host connection up.
        if (serveRegisterRequest(registerChannel.data, registerChannel.size.load())) {
            previousHostCommTime = secondsTicker.load();
        }
    }

    if (messageChannel.received.load()) {
        messageChannel.received.store(false);
        serveMessage(messageChannel.data, messageChannel.size.load());
    }

    // Whole seconds: after a request at 10 the host still counts as present at 11, and at 12 the
    // loss is logged, once.
    const uint32_t since = secondsTicker.load() - previousHostCommTime;
    if (hostCommEstablished && since > 1) {
        hostCommEstablished = false;
        diag_logmsg(LOG_OPENAMP | LOG_WARNING, "Host communication lost");
    } else if (!hostCommEstablished && since <= 1) {
        hostCommEstablished = true;
        diag_logmsg(LOG_OPENAMP | LOG_NOTICE, "Host communication established");
    }
}

bool commVirtual_hostCommEstablished() { return hostCommEstablished; }

void remoteReplyCallback(const uint8_t* bytes, uint16_t count) { VIRT_UART_Transmit(&messageUart, bytes, count); }
