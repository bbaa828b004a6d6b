// DAC1 and the sample timer TIM7 on the simulated world: TIM7 raises its
// interrupt at timer clock / (ARR + 1) while it runs.
#include "Core/Drv/audio.h"
#include "Core/Hal/hal.h"
#include "Core/Hal/halPeripherals.h"
#include "world/peripherals.h"
#include "world/world.h"

namespace {
simw::World& w() { return simw::world(); }
simw::Peripherals& p() { return simw::peripherals(); }
void call() { w().preempt(w().config().costs.halCall); }

void tim7Vector() { TIM7_IRQHandler(); }

// The APB1 timers count at twice APB1 when APB1 is divided.
uint32_t timerClockHz() { return hal_apb1Divided() ? 2 * w().apb1Hz() : w().apb1Hz(); }
}  // namespace

void hal_dacInit(uint16_t idleLeft12) {
    if (hal_peripheralStart().resetPulse) {
        p().noteResetPulse("DAC");
    }
    p().dac().enable(idleLeft12, w().now());
    p().tim7().configure();
    simw::InterruptController& nvic = w().nvic();
    nvic.setVector(simw::SIM_IRQ_TIM7, tim7Vector);
    nvic.setPriority(simw::SIM_IRQ_TIM7, HAL_PRIO_TIM7);
    nvic.enable(simw::SIM_IRQ_TIM7, true);
    call();
}

void hal_dacWrite8Right(uint8_t value) {
    p().dac().write(simw::DAC_DHR8R1, value, w().now());
    call();
}

void hal_dacWrite12Left(uint16_t value) {
    p().dac().write(simw::DAC_DHR12L1, value, w().now());
    call();
}

void hal_audioTimerStart(uint16_t autoReload) {
    p().tim7().start(autoReload, timerClockHz());
    call();
}

void hal_audioTimerStop() {
    p().tim7().stop();
    call();
}

void hal_audioTimerClearFlag() {
    p().tim7().clearFlag();
    call();
}

bool hal_apb1Divided() { return w().apb1Hz() < w().mcuHz(); }
