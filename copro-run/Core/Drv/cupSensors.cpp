/*
 * Debounces the cup inputs by counting consecutive polls with the same reading. After
 * cupSensors_init, the task has to run often enough to keep up with the poll period; an input
 * counts as activated once its active count reaches the stability value, and a single inactive
 * poll clears that count.
 */
#include "Core/Drv/cupSensors.h"

#include "Core/Hal/halPeripherals.h"
#include "Core/Src/diagLog.h"
#include "Core/Src/sysTick.h"

namespace {
// Pin level that means "active".
const bool activeHigh[CUP_INPUT_COUNT] = {false, true, true};

uint16_t pollPeriod = 80;
uint8_t stability = 6;
uint16_t pollStamp = 0;
uint8_t activatedCount[CUP_INPUT_COUNT];
uint8_t deactivatedCount[CUP_INPUT_COUNT];
}  // namespace

void cupSensors_init(uint16_t pollPeriodMs, uint8_t stabilityCount) {
    pollPeriod = pollPeriodMs;
    stability = stabilityCount;
    for (uint8_t i = 0; i < CUP_INPUT_COUNT; ++i) {
        activatedCount[i] = 0;
        deactivatedCount[i] = 0;
    }
    hal_cupInputsInit();
    pollStamp = msTicker.load();
}

void cupSensors_task() {
    if (sysTick_elapsed(pollStamp) < pollPeriod) {
        return;
    }
    // Stepping by the period keeps a late pass from shifting later polls: due at 80 but run at 95,
    // the next is still due at 160.
    pollStamp = static_cast<uint16_t>(pollStamp + pollPeriod);
    for (uint8_t i = 0; i < CUP_INPUT_COUNT; ++i) {
        const bool active = hal_cupInputHigh(i) == activeHigh[i];
        if (active) {
            deactivatedCount[i] = 0;
            // The count stops at the stability value, so each change is logged once and the
            // counter cannot wrap.
            if (activatedCount[i] < stability && ++activatedCount[i] == stability) {
                diag_logmsg(LOG_OTHERIO | LOG_NOTICE, "cup sensor %d ON", i);
            }
        } else {
            activatedCount[i] = 0;
            if (deactivatedCount[i] < stability && ++deactivatedCount[i] == stability) {
                diag_logmsg(LOG_OTHERIO | LOG_NOTICE, "cup sensor %d OFF", i);
            }
        }
    }
}

bool cupSensors_isActivated(T_CUP_INPUT input) {
    return input < CUP_INPUT_COUNT && activatedCount[input] >= stability;
}
