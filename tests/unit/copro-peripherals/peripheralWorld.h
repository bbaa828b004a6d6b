#pragma once
// World fixtures for the peripherals of the coprocessor firmwares: copro-run
// (or copro-start) loaded, the EEPROM on a file in a temporary root, and
// helpers for registers, the log and the recorders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coproWorld.h"
#include "support/temp_root.h"
#include "world/peripherals.h"

namespace copro_test {

using simw::MS;
using simw::SEC;
using simw::US;

inline std::string startFirmwarePath() { return tavro_test::buildDir() + "/firmware/copro-start-sim.so"; }

class PeripheralWorld : public CoproWorld {
protected:
    void SetUp() override {
        eepromPath = root.path() + "/eeprom.bin";
        boot(simw::T_WORLD_CONFIG());
    }

    // A fresh board (power on) with copro-run; the EEPROM file stays.
    void boot(const simw::T_WORLD_CONFIG& config, const std::string& firmware = firmwarePath()) {
        w().reset(config);
        ASSERT_TRUE(p().eeprom().setFile(eepromPath));
        ASSERT_TRUE(w().setFirmware(firmware)) << w().lastError();
        w().master().setAnswerSource(&controller);
    }

    simw::Peripherals& p() { return simw::peripherals(); }

    // A register write; its one-byte answer (0xFF when none came).
    uint8_t writeRegister(uint16_t address, uint32_t value) {
        const auto answers = exchange(0, writeRequest(address, value));
        return answers.size() == 1 && answers[0].size() == 1 ? answers[0][0] : 0xFF;
    }

    size_t logCountSince(size_t from, const std::string& text) const {
        size_t count = 0;
        const std::string& log = simw::world().uartOutput();
        for (size_t at = log.find(text, from); at != std::string::npos; at = log.find(text, at + 1)) {
            ++count;
        }
        return count;
    }

    tavro_test::TempRoot root;
    std::string eepromPath;
};

}  // namespace copro_test
