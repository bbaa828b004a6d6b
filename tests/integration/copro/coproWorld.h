#pragma once
// A fresh world with copro-run's host build loaded, the scripted controller
// plugged into the master, and helpers to talk on the host channels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_root.h"
#include "world/scriptedSource.h"
#include "world/world.h"

namespace copro_test {

using Bytes = std::vector<uint8_t>;

inline std::string firmwarePath() { return tavro_test::buildDir() + "/firmware/copro-run-sim.so"; }

class CoproWorld : public ::testing::Test {
protected:
    void SetUp() override { start(simw::T_WORLD_CONFIG()); }

    void start(const simw::T_WORLD_CONFIG& config) {
        simw::world().reset(config);
        ASSERT_TRUE(simw::world().setFirmware(firmwarePath())) << simw::world().lastError();
        simw::world().master().setAnswerSource(&controller);
    }

    simw::World& w() { return simw::world(); }

    // Runs until the start-up is done (the watchdog runs): reading the NV
    // values from the EEPROM takes about 175 ms.
    void bootInit() {
        ASSERT_TRUE(w().runUntil([&] { return w().watchdogRunning(); }, SEC_BOOT, 100 * simw::US));
    }
    static constexpr simw::T_NS SEC_BOOT = simw::SEC;

    // Runs until the handshake with the controller is done (about 3 s).
    void bootToRelay() {
        ASSERT_TRUE(w().runUntil([&] { return logHas("Application active") || logHas("Bootloader alive"); },
                                 6 * simw::SEC, simw::MS));
    }

    // The diagnostic UART is slow: lines appear some milliseconds later.
    bool logSoon(const std::string& text, simw::T_NS within = 300 * simw::MS) {
        return w().runUntil([&] { return logHas(text); }, within, simw::MS);
    }

    bool logHas(const std::string& text) const { return simw::world().uartOutput().find(text) != std::string::npos; }
    size_t logCount(const std::string& text) const {
        size_t count = 0;
        const std::string& log = simw::world().uartOutput();
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++count;
        }
        return count;
    }

    // One request on a channel; the messages the firmware sent back within `wait`.
    std::vector<Bytes> exchange(int channel, const Bytes& request, simw::T_NS wait = 2 * simw::MS) {
        w().channel(channel).received().clear();
        w().channel(channel).hostSend(request);
        w().runFor(wait);
        return w().channel(channel).received();
    }

    static Bytes readRequest(uint16_t address) {
        return {0x00, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)};
    }
    static Bytes writeRequest(uint16_t address, uint32_t value) {
        return {0x01,
                static_cast<uint8_t>(address),
                static_cast<uint8_t>(address >> 8),
                static_cast<uint8_t>(value),
                static_cast<uint8_t>(value >> 8),
                static_cast<uint8_t>(value >> 16),
                static_cast<uint8_t>(value >> 24)};
    }
    static uint32_t word(const Bytes& b) {
        return b.size() != 4 ? 0xDEADBEEF : static_cast<uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24));
    }
    uint32_t readRegister(uint16_t address) {
        auto answers = exchange(0, readRequest(address));
        return answers.size() == 1 ? word(answers[0]) : 0xDEADBEEF;
    }

    simw::ScriptedSource controller;
};

}  // namespace copro_test
