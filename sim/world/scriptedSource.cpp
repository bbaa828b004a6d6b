/*
 * Keeps a copy of each request payload and sequence number it is given and fills in the answer
 * from a script set beforehand. SpiMaster calls beforeTransfer as a period opens and onRequest
 * once a frame's check byte has been read.
 */
#include "world/scriptedSource.h"

#include <cstring>

namespace simw {

namespace {
constexpr uint8_t BOOT_ALIVE = 19;
}

void ScriptedSource::onRequest(const T_SPI_REQUEST& request, T_SPI_ANSWER& answer) {
    requests_.emplace_back(request.payload, request.payload + request.length);
    sequences_.push_back(request.sequence);
    // A fault is taken before the check result is looked at, so a corrupt request uses one up just
    // as a good one does.
    if (!faults_.empty()) {
        answer.fault = faults_.front();
        faults_.pop_front();
    }
    if (!request.checkOk) {
        answer.present = false;
        return;
    }
    if (request.length == 1 && request.payload[0] == BOOT_ALIVE) {
        switch (boot_) {
        case BOOT_REPLY_APPLICATION:
            answer.present = true;
            answer.length = 1;
            answer.payload[0] = 1;
            return;
        case BOOT_REPLY_BOOTLOADER:
            answer.present = true;
            answer.length = 2;
            answer.payload[0] = BOOT_ALIVE;
            answer.payload[1] = '5';
            return;
        case BOOT_REPLY_NONE:
            return;
        }
    }
    switch (other_) {
    case OTHER_REPLY_NONE:
        return;
    case OTHER_REPLY_ECHO:
        answer.present = true;
        answer.length = request.length;
        if (request.length > 0) {
            memcpy(answer.payload, request.payload, request.length);
        }
        return;
    case OTHER_REPLY_FIXED:
        answer.present = true;
        // The cap comes before the cast: 300 bytes cast directly to uint8_t would wrap to 44,
        // whereas capped they go out as the first 250.
        answer.length = static_cast<uint8_t>(fixed_.size() > 250 ? 250 : fixed_.size());
        if (answer.length > 0) {
            memcpy(answer.payload, fixed_.data(), answer.length);
        }
        return;
    }
}

T_FRAME_FAULT ScriptedSource::beforeTransfer(uint64_t nowUs) {
    (void)nowUs;
    if (pulses_ > 0) {
        --pulses_;
        return FRAME_FAULT_CS_PULSE;
    }
    return FRAME_FAULT_NONE;
}

}  // namespace simw
