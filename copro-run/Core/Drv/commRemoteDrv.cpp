/*
 * Carries one request at a time over the SPI link: a request is framed and prepared for the
 * controller to clock out, and the repeated task pass judges the transfer, delivers the answer,
 * resends or gives up. A non-zero attemptsLeft marks a request as outstanding and blocks the next
 * one. Independently of requests, the same pass tracks the time since the last transfer and
 * reports lost and restored polling.
 */
#include "Core/Drv/commRemoteDrv.h"

#include "Core/Drv/spiRemote.h"
#include "Core/Src/diagLog.h"
#include "Core/Src/sysInfo.h"
#include "Core/Src/sysTick.h"

namespace {
uint8_t outBuffer[SPI_REMOTE_BUFFER_SIZE];
uint8_t inBuffer[SPI_REMOTE_BUFFER_SIZE];
uint8_t expectedSequence = 0;
uint8_t attemptsLeft = 0;
uint16_t sendLength = 0;
uint16_t sendTimeStamp = 0;
// Limits the log to the first bad answer; a valid answer arms it again.
bool responseInvalid = false;
bool stillBusyLogged = false;
uint32_t masterPollingTimeoutValue = 5;
bool masterPollingTimeout = false;
uint32_t spiTimeoutTimeStamp = 0;
T_ANSWER_HANDLER answerHandler = nullptr;
T_TIMEOUT_CALLBACK timeoutCallback = nullptr;
void (*eventSink)(uint32_t) = sysInfo_setLog;

void reportEvent(uint32_t bits) {
    if (eventSink != nullptr) {
        eventSink(bits);
    }
}

void deliver(const uint8_t* bytes, uint16_t count) {
    if (answerHandler != nullptr) {
        answerHandler(bytes, count);
    }
}

void giveUp() {
    // Never leave the frame prepared: a late transfer would carry a request
    // nobody waits for any more.
    spiRemote_maskChipSelect(true);
    spiRemote_cancel();
    spiRemote_maskChipSelect(false);
    // Cleared before the handler runs, so the handler sees no outstanding request and may send the
    // next one.
    attemptsLeft = 0;
    static const uint8_t noAnswer = 0;
    deliver(&noAnswer, 1);
}

// The answer behind the request in the last transfer: 0 valid, else the
// kind of fault.
enum T_ANSWER_CHECK : uint8_t { ANSWER_VALID, ANSWER_BAD_HEADER, ANSWER_BAD_MESSAGE };

// Example: a request with 2 payload bytes has sendLength 5. An answer with 3 payload bytes adds 6,
// so 11 are received, behind is 6 and matches length 3 + 3.
T_ANSWER_CHECK checkAnswer(uint16_t received) {
    if (received <= sendLength) {
        return ANSWER_BAD_MESSAGE;
    }
    const uint16_t behind = static_cast<uint16_t>(received - sendLength);
    const uint8_t header = inBuffer[sendLength];
    // The top two bits must be 10: 0x85 passes, while an idle line read as 0xFF does not.
    if ((header & 0xC0) != 0x80) {
        return ANSWER_BAD_HEADER;
    }
    // The sequence must be that of the current request, so a late answer to an earlier one is
    // refused. Header, length and check byte make 3 bytes the shortest answer, with an empty
    // payload.
    if (header != (0x80 | expectedSequence) || behind <= 2) {
        return ANSWER_BAD_MESSAGE;
    }
    const uint8_t length = inBuffer[sendLength + 1];
    // Checked before the loop: it proves that payload and check byte lie within the received
    // bytes, whatever length the other side sent.
    if (behind != static_cast<uint16_t>(length + 3)) {
        return ANSWER_BAD_MESSAGE;
    }
    uint8_t check = 0;
    for (uint16_t i = 0; i < length; ++i) {
        check ^= inBuffer[sendLength + 2 + i];
    }
    return check == inBuffer[sendLength + 2 + length] ? ANSWER_VALID : ANSWER_BAD_MESSAGE;
}
}  // namespace

// Puts the polling time-out back to 5 seconds, so a preset has to follow this call. The handlers
// and the event sink are kept.
void commRemoteDrv_init() {
    expectedSequence = 0;
    attemptsLeft = 0;
    sendLength = 0;
    responseInvalid = false;
    stillBusyLogged = false;
    masterPollingTimeoutValue = 5;
    masterPollingTimeout = false;
    spiTimeoutTimeStamp = secondsTicker.load();
    spiRemote_init(inBuffer, outBuffer, SPI_REMOTE_BUFFER_SIZE);
}

void commRemoteDrv_setCallbacks(T_ANSWER_HANDLER handler, T_TIMEOUT_CALLBACK timeout) {
    answerHandler = handler;
    timeoutCallback = timeout;
}

void commRemoteDrv_setAnswerHandler(T_ANSWER_HANDLER handler) { answerHandler = handler; }

void commRemoteDrv_setEventSink(void (*sink)(uint32_t bits)) { eventSink = sink; }

void commRemoteDrv_presetMasterPollingTimeOut(uint32_t seconds) { masterPollingTimeoutValue = seconds; }

void commRemoteDrv_setMasterPollingTimeOut(uint32_t seconds) {
    masterPollingTimeoutValue = seconds;
    diag_logmsg(LOG_SPI | LOG_NOTICE, "Time-out set to: %ds", static_cast<int>(seconds));
}

bool commRemoteDrv_requestOutstanding() { return attemptsLeft != 0; }

uint8_t commRemoteDrv_expectedSequence() { return expectedSequence; }

bool commRemoteDrv_sendRequest(const T_MESSAGE_ENTRY& entry) {
    if (attemptsLeft != 0) {
        diag_logmsg(LOG_SPI | LOG_WARNING, "Waiting for response");
        return false;
    }
    // Also guards the narrowing to one byte below and keeps the frame, at most 246 + 3 = 249
    // bytes, inside the transfer limit.
    if (entry.length > COMM_REMOTE_MAX_PAYLOAD) {
        diag_logmsg(LOG_SPI | LOG_WARNING, "Message too long");
        return false;
    }
    if (!spiRemote_isIdle()) {
        if (!stillBusyLogged) {
            stillBusyLogged = true;
            diag_logmsg(LOG_SPI | LOG_WARNING, "Still busy");
        }
        return false;
    }
    if (stillBusyLogged) {
        stillBusyLogged = false;
        diag_logmsg(LOG_SPI | LOG_NOTICE, "Recovered");
    }
    // Runs from 0 to 63 to fit the six bits below the header mark, and is advanced before use: the
    // first request after init carries 1. A resend keeps its number.
    expectedSequence = static_cast<uint8_t>(expectedSequence + 1);
    if (expectedSequence >= 64) {
        expectedSequence = 0;
    }
    const uint8_t n = static_cast<uint8_t>(entry.length);
    // Sequence 5 with payload 0x01, 0x02 becomes 0x85, 0x02, 0x01, 0x02, 0x03.
    outBuffer[0] = static_cast<uint8_t>(0x80 | expectedSequence);
    outBuffer[1] = n;
    uint8_t check = 0;
    for (uint16_t i = 0; i < n; ++i) {
        outBuffer[2 + i] = entry.message[i];
        check ^= entry.message[i];
    }
    outBuffer[2 + n] = check;
    sendLength = static_cast<uint16_t>(n + 3);
    spiRemote_resetReception();
    spiRemote_startMessage(sendLength);
    attemptsLeft = COMM_REMOTE_ATTEMPTS;
    sendTimeStamp = msTicker.load();
    return true;
}

// Without notify the answer handler is not called, so the requester must not go on waiting for it.
void commRemoteDrv_abortRequest(bool notify) {
    if (attemptsLeft == 0) {
        return;
    }
    spiRemote_resetReception();
    if (notify) {
        giveUp();
        return;
    }
    spiRemote_maskChipSelect(true);
    spiRemote_cancel();
    spiRemote_maskChipSelect(false);
    attemptsLeft = 0;
}

bool commRemoteDrv_commTask() {
    const bool transferSeen = spiRemote_masterPollingDetected();
    if (transferSeen) {
        spiRemote_resetMasterPollingDetected();
        spiTimeoutTimeStamp = secondsTicker.load();
        if (masterPollingTimeout) {
            masterPollingTimeout = false;
            reportEvent(SYSINFO_POLLING_RESTORED);
            diag_logmsg(LOG_SPI | LOG_NOTICE, "Master polling restored");
        }
        if (attemptsLeft == 0) {
            return true;
        }
        // Only look at a transfer that has ended; a frame still prepared
        // was not clocked in it.
        bool retry = false;
        const uint16_t received = spiRemote_poll();
        if (received > 0 && spiRemote_isIdle()) {
            spiRemote_resetReception();
            const T_ANSWER_CHECK result = checkAnswer(received);
            if (result == ANSWER_VALID) {
                attemptsLeft = 0;
                responseInvalid = false;
                // The handler gets a pointer straight into the reception buffer, starting at the
                // length byte. It must use or copy the bytes before another transfer replaces
                // them.
                deliver(&inBuffer[sendLength + 1], static_cast<uint16_t>(inBuffer[sendLength + 1] + 1));
                return false;
            }
            if (!responseInvalid) {
                responseInvalid = true;
                diag_logmsg(LOG_SPI | LOG_WARNING, "%s",
                            result == ANSWER_BAD_HEADER ? "Invalid header" : "Invalid message");
            }
            retry = true;
        }
        // Reached only in a pass that saw a transfer: while the controller is silent, no attempts
        // are used up and the polling time-out below applies instead. A bad answer and a time-out
        // in the same pass cost one attempt.
        if (sysTick_elapsed(sendTimeStamp) >= COMM_REMOTE_ANSWER_TIMEOUT_MS) {
            diag_logmsg(LOG_SPI | LOG_WARNING, "Timeout");
            retry = true;
        }
        // A transfer carrying the frame may run already; it is judged when
        // it ends.
        if (retry && spiRemote_state() != WRITING) {
            // With 4 attempts, the first three failures each lead to a resend and the fourth gives
            // up.
            --attemptsLeft;
            if (attemptsLeft > 0) {
                sendTimeStamp = msTicker.load();
                spiRemote_resend();
            } else {
                giveUp();
            }
        }
        return false;
    }
    // The flag makes this fire once per outage, until the next transfer clears it. With a last
    // transfer at second 100 and a value of 5, it fires when the ticker reads 105.
    if (!masterPollingTimeout && secondsTicker.load() - spiTimeoutTimeStamp >= masterPollingTimeoutValue) {
        masterPollingTimeout = true;
        reportEvent(SYSINFO_POLLING_LOST);
        diag_logmsg(LOG_SPI | LOG_WARNING, "Master polling timeout (%ds)", static_cast<int>(masterPollingTimeoutValue));
        if (timeoutCallback != nullptr) {
            timeoutCallback();
        }
    }
    return false;
}
