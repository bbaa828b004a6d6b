/*
 * Answers the SPI master's requests from the controller model and lets text commands disturb the
 * link. tick() moves a clock that does not run backwards, brings the model up to it in
 * milliseconds, then decides whether polling must be held. onRequest() reads that same clock and
 * gets no time of its own, so beforeTransfer() or tick() has to run first. Fault commands queue
 * work that later transfers use up, while pause and poll act at once through the installed
 * callbacks.
 */
#include "ctlAnswerSource.h"

#include <cstdlib>

namespace ctl {

// The callback runs on a change of state, not on each tick. paused_ follows the wanted state even
// with no callback installed, so one installed later hears of the next change only.
void ControllerAnswerSource::updatePause()
{
    const bool want = !model_.polling() || nowUs_ < pausedUntilUs_;
    if (want != paused_) {
        paused_ = want;
        if (pause_) {
            pause_(want);
        }
    }
}

void ControllerAnswerSource::tick(uint64_t nowUs)
{
    if (nowUs > nowUs_) {
        nowUs_ = nowUs;
    }
    model_.advanceTo(nowUs_ / 1000);
    updatePause();
}

simw::T_FRAME_FAULT ControllerAnswerSource::beforeTransfer(uint64_t nowUs)
{
    tick(nowUs);
    // Pulses are counted apart from faults_ because they act before a transfer and need no answer
    // to spoil.
    if (csPulses_ > 0) {
        --csPulses_;
        return simw::FRAME_FAULT_CS_PULSE;
    }
    return simw::FRAME_FAULT_NONE;
}

void ControllerAnswerSource::onRequest(const simw::T_SPI_REQUEST& request, simw::T_SPI_ANSWER& answer)
{
    answer.present = false;
    answer.length = 0;
    answer.fault = simw::FRAME_FAULT_NONE;
    model_.advanceTo(nowUs_ / 1000);
    if (!request.checkOk) {
        // A corrupt request is not executed; the coprocessor repeats it.
        return;
    }
    std::string reply;
    if (!model_.onRequest(request.sequence, request.payload, request.length, &reply)) {
        return;
    }
    const std::size_t m = reply.size() > sizeof answer.payload ? sizeof answer.payload : reply.size();
    for (std::size_t i = 0; i < m; ++i) {
        answer.payload[i] = static_cast<uint8_t>(reply[i]);
    }
    answer.length = static_cast<uint8_t>(m);
    answer.present = true;
    // A queued fault is spent only on a real answer. A corrupt request, or one the model leaves
    // unanswered, returns earlier and keeps the queue as it was.
    if (!faults_.empty()) {
        answer.fault = faults_.front();
        faults_.pop_front();
    }
}

bool ControllerAnswerSource::command(const std::string& verb, const std::vector<std::string>& args,
                                     std::string* reply)
{
    struct Fault {
        const char* verb;
        simw::T_FRAME_FAULT fault;
    };
    static const Fault table[] = {
        {"drop", simw::FRAME_FAULT_NO_ANSWER},         {"corrupt", simw::FRAME_FAULT_BAD_CHECK},
        {"wrong-seq", simw::FRAME_FAULT_WRONG_SEQUENCE}, {"header", simw::FRAME_FAULT_HEADER_11},
        {"truncate", simw::FRAME_FAULT_TRUNCATED},     {"trailing", simw::FRAME_FAULT_TRAILING_BYTES},
        {"beyond", simw::FRAME_FAULT_BEYOND_250},
    };
    // No argument means 1. Otherwise there must be one decimal number from 1 to 1000 with nothing
    // after it: "3x" fails because end stops at the x.
    auto count = [&](long* n) {
        *n = 1;
        if (args.empty()) {
            return true;
        }
        char* end = nullptr;
        *n = std::strtol(args[0].c_str(), &end, 10);
        return args.size() == 1 && end && *end == 0 && *n >= 1 && *n <= 1000;
    };
    long n = 0;
    for (const Fault& f : table) {
        if (verb == f.verb) {
            if (!count(&n)) {
                *reply = "error usage: " + verb + " [N]";
                return true;
            }
            for (long i = 0; i < n; ++i) {
                faults_.push_back(f.fault);
            }
            *reply = "ok " + verb + " x" + std::to_string(n);
            return true;
        }
    }
    if (verb == "cs-pulse") {
        if (!count(&n)) {
            *reply = "error usage: cs-pulse [N]";
            return true;
        }
        csPulses_ += static_cast<int>(n);
        *reply = "ok cs-pulse x" + std::to_string(n);
        return true;
    }
    if (verb == "pause" || verb == "poll") {
        char* end = nullptr;
        const double v = args.size() == 1 ? std::strtod(args[0].c_str(), &end) : -1;
        if (args.size() != 1 || !end || *end != 0 || v < 0 || v > 3600000) {
            *reply = verb == "pause" ? "error usage: pause SECONDS" : "error usage: poll MS";
            return true;
        }
        if (verb == "pause") {
            if (!pause_) {
                *reply = "error pausing the polling is not available";
                return true;
            }
            // With nowUs_ at 2000000, "pause 1.5" sets the end to 3500000. "pause 0" sets it to
            // the present time and so ends a running pause.
            pausedUntilUs_ = nowUs_ + static_cast<uint64_t>(v * 1e6);
            updatePause();
            *reply = "ok pause " + args[0] + "s";
        } else {
            if (!poll_) {
                *reply = "error poll interval not available";
                return true;
            }
            poll_(static_cast<uint32_t>(v));
            *reply = "ok poll " + args[0] + "ms";
        }
        return true;
    }
    return false;
}

}  // namespace ctl
