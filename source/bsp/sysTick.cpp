// The millisecond time base: the tick, the catch-up with the wall-clock
// file and the power-fail watch.
#include "bsp/sysTick.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "common/board/digitalIo.h"
#include "drv/peripherals.h"
#include "src/diagLog.h"
#include "src/paths.h"

std::atomic<uint16_t> msTicker{0};
std::atomic<uint16_t> tenthsOfSeconds{0};
std::atomic<uint32_t> secondsTicker{0};

namespace {

constexpr int CATCH_UP_MAX_TICKS = 70;

// The timer thread and a catch-up on the application thread may tick at
// the same time; one lock keeps the carry from milliseconds to tenths and
// seconds whole.
std::mutex tickLock;
uint16_t millisecondsInTenth = 0;  // 0..99

std::atomic<uint16_t> powerGoneMilliSeconds{0};  // 0 = disarmed
uint16_t powerFailActiveMs = 0;

clock_t processClockAtStart = 0;

}  // namespace

void SysTick_Handler() {
    bool powerGone = false;
    {
        std::lock_guard<std::mutex> lock(tickLock);
        msTicker.fetch_add(1);
        if (++millisecondsInTenth >= 100) {
            millisecondsInTenth = 0;
            uint16_t tenths = static_cast<uint16_t>(tenthsOfSeconds.load() + 1);
            if (tenths >= 10) {
                tenths = 0;
                secondsTicker.fetch_add(1);
            }
            tenthsOfSeconds.store(tenths);
        }

        if (digitalRead(BOARD_INPUT_POWER_FAIL) == 0) {
            powerFailActiveMs = 0;
        } else {
            uint16_t threshold = powerGoneMilliSeconds.load();
            if (threshold != 0) {
                powerFailActiveMs++;
                if (powerFailActiveMs >= threshold) {
                    powerGoneMilliSeconds.store(0);
                    powerGone = true;
                }
            }
        }
    }
    if (powerGone) sysTick_onPowerDown();
}

void sysTick_init() {
    systick_synchronizeTicker(true);
    processClockAtStart = std::clock();
    (void)processClockAtStart;
    powerGoneMilliSeconds.store(0);
}

int systick_synchronizeTicker(bool init) {
    std::FILE* f = std::fopen(paths_get(PATH_MILLISECONDS_FILE), "r");
    if (f == nullptr) return -1;
    char text[32];
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';

    // Low 16 bits of the decimal number, however long it is.
    size_t i = 0;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) i++;
    if (i >= n || text[i] < '0' || text[i] > '9') return -1;
    uint32_t low = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; i++) {
        low = (low * 10 + static_cast<uint32_t>(text[i] - '0')) & 0xFFFFu;
    }
    // A number longer than the buffer: its low bits are unknown.
    if (i == sizeof text - 1) return -1;
    uint16_t fileMs = static_cast<uint16_t>(low);

    if (init) {
        msTicker.store(fileMs);
        return 0;
    }
    uint16_t now = msTicker.load();
    if (fileMs <= now) return 0;
    int extra = fileMs - now;
    if (extra > CATCH_UP_MAX_TICKS) extra = CATCH_UP_MAX_TICKS;
    for (int t = 0; t < extra; t++) SysTick_Handler();
    return extra;
}

void sysTick_setPowerGoneMilliseconds(uint16_t ms) { powerGoneMilliSeconds.store(ms); }

uint16_t sysTick_getPowerGoneMilliseconds() { return powerGoneMilliSeconds.load(); }

void sysTick_onPowerDown() {
    led_powerDownOutputs();
    diag_logmsg(LOG_SYSTEM | LOG_WARNING, "Powering down");
    diag_powerDown();
}
