// NV values of copro-run in the EEPROM: register writes -> the bytes of the
// EEPROM file and what a restart reads back, on the simulated 95640.
#include <cstdio>
#include <cstring>

#include "peripheralWorld.h"

namespace copro_test {
namespace {

constexpr uint16_t SPECIAL = 0xFF81;
constexpr uint16_t FILL_START = 0xFF88;
constexpr uint16_t FILL_QUANTITY = 0xFF89;
constexpr uint16_t FILL_VALUE = 0xFF8A;
constexpr uint32_t MAGIC = 0x953EB172;
constexpr uint32_t ERASED = 0xFFFFFFFF;
constexpr uint16_t CYCLE = 0xFFFF;  // step: force a cycle and wait for its end
constexpr uint16_t WAIT = 0xFFFE;   // step: run for `value` ms

class Eeprom : public PeripheralWorld {
protected:
    uint32_t stored(uint16_t index) { return p().eeprom().word(static_cast<uint16_t>(4 * index)); }
    bool magicStored() { return p().eeprom().word(8160) == MAGIC; }

    void prepareValidCounters() {
        std::vector<uint8_t> content(8192, 0xFF);
        const uint32_t magic = MAGIC;
        memcpy(&content[8160], &magic, 4);
        p().eeprom().fill(content);
    }

    // Forces a cycle (22) and runs until it ended and the last write is done.
    void runCycle() {
        // Lines still queued would count as this cycle's.
        ASSERT_TRUE(w().runUntil([&] { return !w().uartBusy(); }, SEC, 100 * US));
        const size_t before = logCount("NV: Ended update cycle");
        ASSERT_EQ(writeRegister(SPECIAL, 22), 1);
        ASSERT_TRUE(w().runUntil([&] { return logCount("NV: Ended update cycle") > before && !p().eeprom().busy(); },
                                 20 * SEC, MS));
    }

    void restart() {
        boot(simw::T_WORLD_CONFIG());
        bootInit();
    }
};

TEST_F(Eeprom, AnErasedFileReadsAsZerosAndCountersNotAvailable) {
    bootInit();
    w().runFor(20 * MS);
    // Created erased, as a new chip.
    const std::string content = root.readFile("eeprom.bin");
    ASSERT_EQ(content.size(), 8192u);
    EXPECT_EQ(content, std::string(8192, '\xFF'));
    for (const uint16_t index : {0, 5, 1999}) {
        EXPECT_EQ(readRegister(index), 0u) << index;
    }
    EXPECT_EQ(readRegister(SPECIAL), 0u);
    // The cycle right after start walks the flags and writes nothing.
    EXPECT_TRUE(logHas("NV: Starting update cycle @ "));
    EXPECT_TRUE(logHas("NV: Ended update cycle @ "));
    EXPECT_EQ(p().eeprom().writesStarted(), 0u);
}

struct T_STEP {
    uint16_t address;
    uint32_t value;
    uint8_t answer;  // expected write answer (1 done, 0 refused)
};

struct T_SEQUENCE_CASE {
    const char* name;
    bool validAtStart;
    std::vector<T_STEP> steps;
    std::vector<std::pair<uint16_t, uint32_t>> stored;     // index -> word in the file
    bool magic;                                            // magic word in the file
    uint32_t availableBefore;                              // 0xFF81 read before the restart
    uint32_t availableAfter;                               // and after it
    std::vector<std::pair<uint16_t, uint32_t>> readAfter;  // index -> register read after the restart
    int writes;                                            // EEPROM writes, -1 = any
};

TEST_F(Eeprom, RegisterSequencesGiveTheFileAndTheReadAfterARestart) {
    const T_SEQUENCE_CASE cases[] = {
        {"values reach the EEPROM in the next cycle", false,
         {{5, 42, 1}, {1999, 5, 1}, {7, ERASED, 1}, {CYCLE, 0, 1}},
         {{5, 42}, {1999, 5}, {7, ERASED}, {6, ERASED}}, false, 0, 0, {{5, 42}, {1999, 5}, {7, 0}, {2000, 0}}, 2},
        {"a value written twice the same is written once", false,
         {{5, 42, 1}, {CYCLE, 0, 1}, {5, 42, 1}, {CYCLE, 0, 1}}, {{5, 42}}, false, 0, 0, {{5, 42}}, 1},
        {"index 2000 is ignored", false, {{2000, 9, 1}, {CYCLE, 0, 1}}, {}, false, 0, 0, {{1999, 0}}, 0},
        {"21 writes the magic word at the end of the cycle", false,
         {{3, 1, 1}, {SPECIAL, 21, 1}, {CYCLE, 0, 1}}, {{3, 1}}, true, 1, 1, {{3, 1}}, 2},
        {"21 alone waits for a cycle", false, {{SPECIAL, 21, 1}, {WAIT, 300, 1}}, {}, false, 0, 0, {}, 0},
        {"20 removes the magic word at once", true, {{SPECIAL, 20, 1}, {WAIT, 20, 1}}, {}, false, 1, 0, {}, 1},
        {"20 then 21 in one run leaves valid counters", true,
         {{SPECIAL, 20, 1}, {SPECIAL, 21, 1}, {CYCLE, 0, 1}}, {}, true, 1, 1, {}, 2},
        {"21 with valid counters does nothing", true, {{SPECIAL, 21, 1}, {CYCLE, 0, 1}}, {}, true, 1, 1, {}, 0},
        {"other special values do nothing", true, {{SPECIAL, 23, 1}, {SPECIAL, 0, 1}, {WAIT, 200, 1}}, {}, true, 1, 1, {}, 0},
        {"fill 1990 + 10; 11 refused", false,
         {{FILL_START, 1990, 1}, {FILL_QUANTITY, 11, 0}, {FILL_QUANTITY, 10, 1}, {FILL_VALUE, 7, 1}, {CYCLE, 0, 1}},
         {{1989, ERASED}, {1990, 7}, {1999, 7}}, false, 0, 0, {{1990, 7}, {1995, 7}, {1999, 7}, {1989, 0}}, 10},
        {"the fill start advances", false,
         {{FILL_START, 0, 1}, {FILL_QUANTITY, 2, 1}, {FILL_VALUE, 1, 1}, {FILL_VALUE, 2, 1}, {CYCLE, 0, 1}},
         {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, ERASED}}, false, 0, 0, {{1, 1}, {3, 2}}, 4},
        {"fill start 2000 refused, 1999 + 2 refused", false,
         {{FILL_START, 2000, 0}, {FILL_START, 1999, 1}, {FILL_QUANTITY, 2, 0}, {FILL_QUANTITY, 1, 1},
          {FILL_VALUE, 7, 1}, {CYCLE, 0, 1}},
         {{1999, 7}}, false, 0, 0, {{1999, 7}}, 1},
        {"a quantity that wraps the sum is refused", false,
         {{FILL_START, 1, 1}, {FILL_QUANTITY, 0xFFFFFFFF, 0}, {FILL_VALUE, 9, 1}, {CYCLE, 0, 1}},
         {{1, ERASED}}, false, 0, 0, {{1, 0}}, 0},
        {"after a fill to the end, any further quantity is refused", false,
         {{FILL_START, 1000, 1}, {FILL_QUANTITY, 1000, 1}, {FILL_VALUE, 3, 1}, {FILL_QUANTITY, 1, 0},
          {FILL_QUANTITY, 0xFFFFFFFF, 0}, {FILL_VALUE, 4, 1}, {CYCLE, 0, 1}},
         {}, false, 0, 0, {{1000, 3}, {1999, 3}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eepromPath = root.path() + "/" + std::to_string(&c - cases) + ".bin";
        boot(simw::T_WORLD_CONFIG());
        if (c.validAtStart) {
            prepareValidCounters();
        }
        bootInit();
        w().runFor(10 * MS);
        const uint32_t writesBefore = p().eeprom().writesStarted();
        for (const T_STEP& step : c.steps) {
            if (step.address == CYCLE) {
                runCycle();
            } else if (step.address == WAIT) {
                w().runFor(step.value * MS);
            } else {
                EXPECT_EQ(writeRegister(step.address, step.value), step.answer) << step.address << " " << step.value;
            }
        }
        ASSERT_TRUE(w().runUntil([&] { return !p().eeprom().busy(); }, SEC, MS));
        for (const auto& [index, word] : c.stored) {
            EXPECT_EQ(stored(index), word) << "index " << index;
        }
        EXPECT_EQ(magicStored(), c.magic);
        if (c.writes >= 0) {
            EXPECT_EQ(p().eeprom().writesStarted() - writesBefore, static_cast<uint32_t>(c.writes));
        }
        EXPECT_EQ(p().eeprom().refused(), 0u);  // never a write while busy or without enable
        EXPECT_EQ(readRegister(SPECIAL), c.availableBefore);
        EXPECT_EQ(w().resets(), 0u);
        restart();
        EXPECT_EQ(readRegister(SPECIAL), c.availableAfter);
        for (const auto& [index, value] : c.readAfter) {
            EXPECT_EQ(readRegister(index), value) << "index " << index;
        }
    }
}

TEST_F(Eeprom, LogLinesOfValuesAndFills) {
    bootInit();
    writeRegister(5, 42);
    writeRegister(5, 42);
    writeRegister(FILL_START, 10);
    writeRegister(FILL_QUANTITY, 2);
    writeRegister(FILL_VALUE, 3);
    w().runFor(50 * MS);
    EXPECT_EQ(logCount("NV: Set index 5 to 42\n\r"), 1u);
    EXPECT_EQ(logCount("NV: Index 5 already at 42\n\r"), 1u);
    EXPECT_TRUE(logHas("NV: Fill start address: 10\n\r"));
    EXPECT_TRUE(logHas("NV: Fill quantity: 2\n\r"));
    EXPECT_TRUE(logHas("NV: Set index 11 to 3\n\r"));
    EXPECT_TRUE(logHas("NV: Filled with value: 3\n\r"));
}

TEST_F(Eeprom, Special22StartsACycleWithin100MsAndSetsTheEventBits) {
    bootInit();
    w().runFor(300 * MS);
    readRegister(0xFF40);  // the start's cycle
    const size_t mark = w().uartOutput().size();
    ASSERT_EQ(writeRegister(SPECIAL, 22), 1);
    const simw::T_NS sent = w().now();
    ASSERT_TRUE(w().runUntil([&] { return logCountSince(mark, "NV: Starting update cycle @ ") > 0; }, SEC, 100 * US));
    // The line leaves the UART within a few ms of the start.
    EXPECT_LT(w().now() - sent, 110 * MS);
    EXPECT_GT(w().now() - sent, 0u);
    w().runFor(20 * MS);
    EXPECT_EQ(readRegister(0xFF40), 0x18u);
}

TEST_F(Eeprom, ARemovalWhileTheChipWritesWaitsForTheChipAndGoesFirst) {
    // 20 arrives while a cycle write is in progress: the chip would ignore a
    // write now; the removal is the next write once it is ready.
    prepareValidCounters();
    bootInit();
    for (uint16_t i = 0; i < 50; ++i) {
        writeRegister(i, 1);
    }
    ASSERT_EQ(writeRegister(SPECIAL, 22), 1);
    ASSERT_TRUE(w().runUntil([&] { return p().eeprom().writesStarted() >= 3; }, SEC, 20 * US));
    ASSERT_TRUE(p().eeprom().busy());
    const uint32_t inProgress = p().eeprom().writesStarted();
    w().channel(0).received().clear();
    w().channel(0).hostSend(writeRequest(SPECIAL, 20));
    w().runFor(200 * US);
    ASSERT_EQ(w().channel(0).received().size(), 1u);
    EXPECT_EQ(w().channel(0).received()[0], Bytes{1});
    EXPECT_TRUE(magicStored());  // not yet: the chip is busy
    ASSERT_TRUE(w().runUntil([&] { return !magicStored(); }, 30 * MS, 20 * US));
    // Only the write in progress completed before it.
    unsigned valuesStored = 0;
    for (uint16_t i = 0; i < 50; ++i) {
        valuesStored += stored(i) == 1 ? 1 : 0;
    }
    EXPECT_EQ(valuesStored, inProgress);
    EXPECT_EQ(p().eeprom().refused(), 0u);
    ASSERT_TRUE(w().runUntil([&] { return logCount("NV: Ended update cycle") >= 2; }, 2 * SEC, MS));
    restart();
    EXPECT_EQ(readRegister(SPECIAL), 0u);
    EXPECT_EQ(readRegister(49), 1u);
}

TEST_F(Eeprom, APowerCutAtEachWriteOfACycleKeepsOldOrNewValuesAndTheMagicOnlyAtTheEnd) {
    // Ten values and the magic word: eleven writes. The power goes after k
    // of them have completed (the next one, in progress, is lost).
    for (uint32_t k = 0; k <= 11; ++k) {
        SCOPED_TRACE("cut after write " + std::to_string(k));
        eepromPath = root.path() + "/cut" + std::to_string(k) + ".bin";
        boot(simw::T_WORLD_CONFIG());
        bootInit();
        for (uint16_t i = 10; i < 20; ++i) {
            writeRegister(i, 100u + i);
        }
        writeRegister(SPECIAL, 21);
        writeRegister(SPECIAL, 22);
        ASSERT_TRUE(w().runUntil([&] { return p().eeprom().writesCompleted() >= k; }, SEC, 50 * US));
        boot(simw::T_WORLD_CONFIG());  // power cut and power on
        for (uint16_t i = 10; i < 20; ++i) {
            EXPECT_EQ(stored(i), i - 10u < k ? 100u + i : ERASED) << "index " << i;
        }
        EXPECT_EQ(magicStored(), k == 11);
        bootInit();
        EXPECT_EQ(readRegister(SPECIAL), k == 11 ? 1u : 0u);
        EXPECT_EQ(readRegister(15), k > 5 ? 115u : 0u);
    }
}

TEST_F(Eeprom, TheFileHoldsWhatTheChipHolds) {
    bootInit();
    writeRegister(1, 0x04030201);
    runCycle();
    const std::string content = root.readFile("eeprom.bin");
    ASSERT_EQ(content.size(), 8192u);
    EXPECT_EQ(content.substr(4, 4), std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(std::vector<uint8_t>(content.begin(), content.end()), p().eeprom().bytes());
}

TEST_F(Eeprom, LongestLoopPassWithAFullCycleAndAFillOf2000Values) {
    // Not a limit: the figure goes into the closing note, against the
    // watchdog period of 286 ms.
    bootInit();
    ASSERT_EQ(writeRegister(FILL_START, 0), 1);
    ASSERT_EQ(writeRegister(FILL_QUANTITY, 2000), 1);
    const uint64_t passesBefore = w().passes();
    writeRegister(FILL_VALUE, 5);
    runCycle();
    EXPECT_EQ(stored(0), 5u);
    EXPECT_EQ(stored(1999), 5u);
    EXPECT_EQ(w().resets(), 0u);
    printf("longest loop pass %llu ns over %llu passes (fill of 2000 and a full cycle)\n",
           static_cast<unsigned long long>(w().longestPass()),
           static_cast<unsigned long long>(w().passes() - passesBefore));
    RecordProperty("longest_pass_ns", std::to_string(w().longestPass()));
    EXPECT_LT(w().longestPass(), 286 * MS);
}

}  // namespace
}  // namespace copro_test
