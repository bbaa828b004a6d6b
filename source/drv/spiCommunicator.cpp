// Message transport on the coprocessor's message channel.
#include "drv/spiCommunicator.h"

#include "bsp/sysTick.h"
#include "src/diagLog.h"

namespace {

// Carries requests and replies over the coprocessor's message channel and watches for a reply that
// takes too long. An accepted request stamps the time, and each spi_commTask pass collects reply
// bytes and compares the age of that stamp with the time-out. The handlers must be registered
// through spi_initCommunications first, as without a time-out handler an overdue reply goes
// unreported.
T_COPRO_MESSAGE_HANDLER responseHandler = nullptr;
T_COPRO_TIMEOUT_HANDLER timeoutHandler = nullptr;
uint32_t transportStamp = 0;
uint32_t transportTimeout = SPI_DEFAULT_TIMEOUT_SECONDS;

}  // namespace

void spi_initCommunications(T_COPRO_MESSAGE_HANDLER onResponse, T_COPRO_TIMEOUT_HANDLER onTimeout) {
    responseHandler = onResponse;
    timeoutHandler = onTimeout;
    coprocessor_setCallback1(onResponse, onTimeout);
}

void spi_resetCommunication() { transportStamp = secondsTicker.load(); }

bool spi_sendRequest(const T_MESSAGE_ENTRY* entry) {
    if (entry == nullptr) return false;
    uint16_t length = entry->length;
    if (length > MESSAGE_ENTRY_SIZE) length = MESSAGE_ENTRY_SIZE;
    bool accepted = coprocessor_send1(entry->message, length);
    if (accepted) transportStamp = secondsTicker.load();
    return accepted;
}

bool spi_commTask() {
    bool busy = coprocessor_receive1();
    // The age must exceed the limit: with 75 seconds the handler is first called at a difference
    // of 76. The stamp is not renewed here, so further busy passes call it again until a request
    // is accepted or spi_resetCommunication runs.
    if (busy && secondsTicker.load() - transportStamp > transportTimeout && timeoutHandler != nullptr) {
        timeoutHandler();
    }
    return busy;
}

void spi_setMasterPollingTimeOut(uint32_t seconds) {
    transportTimeout = seconds;
    diag_logmsg(static_cast<uint16_t>(LOG_SPI) | LOG_DEBUG, "Time-out set to: %ds", static_cast<int>(seconds));
}

uint32_t spi_getMasterPollingTimeOut() { return transportTimeout; }
