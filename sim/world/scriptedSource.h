#pragma once
// A scripted controller answering the coprocessor's requests: the
// boot-alive request as bootloader or application, every other request
// with a fixed reply, its own payload or nothing, and faults per transfer.
#include <deque>
#include <vector>

#include "world/answerSource.h"

namespace simw {

class ScriptedSource : public AnswerSource {
public:
    enum T_BOOT_REPLY { BOOT_REPLY_APPLICATION, BOOT_REPLY_BOOTLOADER, BOOT_REPLY_NONE };
    enum T_OTHER_REPLY { OTHER_REPLY_NONE, OTHER_REPLY_ECHO, OTHER_REPLY_FIXED };

    void setBootReply(T_BOOT_REPLY reply) { boot_ = reply; }
    void setOtherReply(T_OTHER_REPLY reply) { other_ = reply; }
    void setFixedReply(const std::vector<uint8_t>& payload) {
        fixed_ = payload;
        other_ = OTHER_REPLY_FIXED;
    }
    // Faults for the next request frames, one each, in order.
    void pushFault(T_FRAME_FAULT fault) { faults_.push_back(fault); }
    // Chip-select pulses without clocks at the next periods, one each.
    void pushPulse() { ++pulses_; }

    // Request payloads seen, in order (retransmissions included).
    const std::vector<std::vector<uint8_t>>& requests() const { return requests_; }
    const std::vector<uint8_t>& sequences() const { return sequences_; }

    void onRequest(const T_SPI_REQUEST& request, T_SPI_ANSWER& answer) override;
    T_FRAME_FAULT beforeTransfer(uint64_t nowUs) override;

private:
    T_BOOT_REPLY boot_ = BOOT_REPLY_APPLICATION;
    T_OTHER_REPLY other_ = OTHER_REPLY_NONE;
    std::vector<uint8_t> fixed_;
    std::deque<T_FRAME_FAULT> faults_;
    unsigned pulses_ = 0;
    std::vector<std::vector<uint8_t>> requests_;
    std::vector<uint8_t> sequences_;
};

}  // namespace simw
