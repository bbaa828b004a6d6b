#pragma once
// The controller model as the answer source of the world's SPI master, and
// the master's link faults as control commands (drop, corrupt, wrong-seq,
// header, truncate, trailing, beyond, cs-pulse [N]; pause S; poll MS).
#include "ctlModel.h"
#include "world/answerSource.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ctl {

class ControllerAnswerSource : public simw::AnswerSource {
public:
    explicit ControllerAnswerSource(Model& model) : model_(model) {}

    // Master controls that live in the world: pause or resume the polling,
    // and the interval between chip-select periods. Set by whoever holds the
    // world (machine-sim, link tests).
    void setPauseControl(std::function<void(bool paused)> f) { pause_ = std::move(f); }
    void setPollControl(std::function<void(uint32_t intervalMs)> f) { poll_ = std::move(f); }

    // Moves the model's clock and keeps the master from polling while the
    // controller reboots or a "pause" runs. Call it at least every
    // millisecond of world time (it is also called before every transfer).
    void tick(uint64_t nowUs);

    void onRequest(const simw::T_SPI_REQUEST& request, simw::T_SPI_ANSWER& answer) override;
    simw::T_FRAME_FAULT beforeTransfer(uint64_t nowUs) override;

    // A link command; false when the verb is not one of them.
    bool command(const std::string& verb, const std::vector<std::string>& args, std::string* reply);
    std::size_t pendingFaults() const { return faults_.size(); }
    // The world's time for requests that arrive between ticks, in us.
    uint64_t nowUs() const { return nowUs_; }

private:
    void updatePause();
    Model& model_;
    std::deque<simw::T_FRAME_FAULT> faults_;
    int csPulses_ = 0;
    uint64_t nowUs_ = 0;
    uint64_t pausedUntilUs_ = 0;
    bool paused_ = false;
    std::function<void(bool)> pause_;
    std::function<void(uint32_t)> poll_;
};

}  // namespace ctl
