// Command frames received on the diagnostic UART of copro-run: a valid
// frame restarts reception at once; anything else waits for the 500 ms
// restart, which also clears an overrun.
#include "peripheralWorld.h"

namespace copro_test {
namespace {

class CommandFrames : public PeripheralWorld {
protected:
    void SetUp() override {
        PeripheralWorld::SetUp();
        bootInit();
        w().runFor(600 * MS);  // past the first idle restart
    }
    // Sends `bytes`; the time from the last byte to the next restart (or
    // ~0 when none came within `within`).
    simw::T_NS restartDelay(const Bytes& bytes, simw::T_NS within = 700 * MS) {
        // Line up just after an idle restart, so that none falls into the frame.
        const uint32_t idle = rx().restarts();
        EXPECT_TRUE(w().runUntil([&] { return rx().restarts() > idle; }, SEC, 50 * US));
        const uint32_t before = rx().restarts();
        rx().send(bytes);
        const simw::T_NS last = w().now() + bytes.size() * simw::UART_BYTE_NS;
        if (!w().runUntil([&] { return rx().restarts() > before; }, bytes.size() * simw::UART_BYTE_NS + within, 50 * US)) {
            return ~simw::T_NS(0);
        }
        return w().now() > last ? w().now() - last : 0;
    }
    simw::UartRxModel& rx() { return p().uartRx(); }
};

struct T_FRAME_CASE {
    const char* name;
    Bytes bytes;
    bool valid;
};

TEST_F(CommandFrames, ValidFramesRestartReceptionAtOnceOthersAfter500Ms) {
    const T_FRAME_CASE cases[] = {
        {"L 3, command 5, checksum 8", {0x02, 0x03, 0x05, 0x08, 0x03}, true},
        {"checksum 9", {0x02, 0x03, 0x05, 0x09, 0x03}, false},
        {"no end byte", {0x02, 0x03, 0x05, 0x08, 0x04}, false},
        {"longer frame, command 12", {0x02, 0x05, 0x0C, 0x01, 0x02, 0x14, 0x03}, true},
        {"L 2: no command", {0x02, 0x02, 0x02, 0x03}, false},
        {"noise before the frame", {0x55, 0x02, 0x03, 0x05, 0x08, 0x03}, false},
        {"partial frame", {0x02, 0x03, 0x05}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const simw::T_NS delay = restartDelay(c.bytes);
        if (c.valid) {
            EXPECT_LT(delay, 2 * MS);
        } else {
            EXPECT_GT(delay, 500 * MS);
            EXPECT_LT(delay, 503 * MS);
        }
    }
    EXPECT_EQ(w().resets(), 0u);
}

TEST_F(CommandFrames, ReceptionStillWorksAfter64BytesOfNoise) {
    // 64 bytes fill the buffer and stop the stream; the next bytes overrun
    // the UART, which receives nothing more until a restart clears it.
    Bytes noise(90);
    for (size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<uint8_t>(0x41 + i % 26);
    }
    rx().send(noise);
    w().runFor(noise.size() * simw::UART_BYTE_NS + 5 * MS);
    EXPECT_TRUE(rx().overrun());
    EXPECT_EQ(rx().remaining(), 0u);
    w().runFor(600 * MS);
    EXPECT_FALSE(rx().overrun());
    EXPECT_EQ(rx().remaining(), 64u);
    EXPECT_LT(restartDelay({0x02, 0x03, 0x05, 0x08, 0x03}), 2 * MS);
}

}  // namespace
}  // namespace copro_test
