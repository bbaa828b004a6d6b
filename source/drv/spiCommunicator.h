#pragma once
// Message transport of the controller protocol on the message channel.
#include <cstdint>

#include "common/types.h"
#include "src/coprocessor.h"

// Transport time-out until the protocol sets its own.
constexpr uint32_t SPI_DEFAULT_TIMEOUT_SECONDS = 75;

// Stores both handlers and registers them with the message channel.
void spi_initCommunications(T_COPRO_MESSAGE_HANDLER responseHandler,
                            T_COPRO_TIMEOUT_HANDLER timeoutHandler);
// Renews the transport stamp.
void spi_resetCommunication();
// Sends entry->length bytes of entry->message; true when accepted.
bool spi_sendRequest(const T_MESSAGE_ENTRY* entry);
// One pass: collect reply bytes; call the time-out handler while busy and
// past the transport time-out. Returns busy.
bool spi_commTask();
void spi_setMasterPollingTimeOut(uint32_t seconds);
uint32_t spi_getMasterPollingTimeOut();
