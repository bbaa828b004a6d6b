// Board interface of the smaller peripherals on the simulated world (the
// DAC and its timer are in halAudioSim.cpp). Every
// call is a preemption point that costs modelled time; an EEPROM transfer
// costs its bytes at SPI5's clock (APB2 / 256).
#include "Core/Hal/hal.h"
#include "Core/Hal/halPeripherals.h"
#include "world/peripherals.h"
#include "world/world.h"

// channel() and the timer calls convert these enums by plain cast, so both sides must keep the
// same order and length; a differing length stops the build here.
static_assert(static_cast<int>(HAL_PWM_CHANNEL_COUNT) == static_cast<int>(simw::SIM_PWM_CHANNEL_COUNT),
              "PWM channels differ");
static_assert(static_cast<int>(HAL_PWM_TIMER_COUNT) == static_cast<int>(simw::SIM_PWM_TIMER_COUNT),
              "PWM timers differ");

namespace {
simw::World& w() { return simw::world(); }
simw::Peripherals& p() { return simw::peripherals(); }
void call() { w().preempt(w().config().costs.halCall); }

// Consulted when a peripheral is initialised, so hal_setPeripheralStart must run before the init
// calls it is meant to affect.
T_PERIPHERAL_START peripheralStart = {true};

// The chip-select delays of the transfer (busy loops on the board).
constexpr simw::T_NS EEPROM_DELAYS = 2 * simw::US;
constexpr unsigned EEPROM_MAX_BYTES = 64;

// One byte is 8 bits of 256 clock cycles each: at 100 MHz that is 2048 cycles, or 20480 ns. The
// clock is read on every call, so the result follows a change of clocks.
simw::T_NS eepromByteNs() {
    // SPI5's kernel clock is APB2, here as fast as APB1.
    return static_cast<simw::T_NS>(8ull * 256ull * simw::SEC / w().apb1Hz());
}

simw::T_SIM_PWM_CHANNEL channel(T_HAL_PWM_CHANNEL c) { return static_cast<simw::T_SIM_PWM_CHANNEL>(c); }

void pulse(const char* peripheral) {
    if (peripheralStart.resetPulse) {
        p().noteResetPulse(peripheral);
    }
}

}  // namespace

void hal_setPeripheralStart(const T_PERIPHERAL_START& start) { peripheralStart = start; }

const T_PERIPHERAL_START& hal_peripheralStart() { return peripheralStart; }

void hal_eepromInit() {
    p().noteResetPulse("SPI5");
    call();
}

// Full duplex: command and data go out as one run, and the bytes clocked in behind the command
// then overwrite data. With 3 command and 4 data bytes, miso[3] to miso[6] end up in data[0] to
// data[3].
void hal_eepromTransfer(const uint8_t* command, uint16_t commandLength, uint8_t* data, uint16_t dataLength) {
    uint8_t mosi[EEPROM_MAX_BYTES];
    uint8_t miso[EEPROM_MAX_BYTES];
    const unsigned total = static_cast<unsigned>(commandLength) + dataLength;
    // The local buffers bound the length. A longer request still costs its time, but does not
    // reach the EEPROM model and leaves data as it was.
    if (total > EEPROM_MAX_BYTES) {
        w().preempt(total * eepromByteNs() + EEPROM_DELAYS);
        return;
    }
    for (unsigned i = 0; i < commandLength; ++i) {
        mosi[i] = command[i];
    }
    for (unsigned i = 0; i < dataLength; ++i) {
        mosi[commandLength + i] = data[i];
    }
    // Half of the delay lies before the first byte and half after the last; preempt() below
    // charges both halves together with the bytes.
    const simw::T_NS start = w().now() + EEPROM_DELAYS / 2;
    const simw::T_NS duration = total * eepromByteNs();
    p().eeprom().transfer(mosi, miso, total, start, start + duration);
    for (unsigned i = 0; i < dataLength; ++i) {
        data[i] = miso[commandLength + i];
    }
    w().preempt(duration + EEPROM_DELAYS);
}

void hal_pwmTimerInit(T_HAL_PWM_TIMER timer, uint16_t prescaler, uint16_t period, bool updateEvent) {
    pulse(timer == HAL_PWM_TIM12 ? "TIM12" : "TIM4");
    p().pwm().timerInit(static_cast<simw::T_SIM_PWM_TIMER>(timer), prescaler, period, updateEvent, w().now());
    call();
}

void hal_pwmChannelInit(T_HAL_PWM_CHANNEL c, uint16_t compare) {
    // An out-of-range channel changes nothing but still costs the call.
    if (c < HAL_PWM_CHANNEL_COUNT) {
        p().pwm().channelInit(channel(c), compare, w().now());
    }
    call();
}

void hal_pwmTimerStart(T_HAL_PWM_TIMER timer) {
    p().pwm().start(static_cast<simw::T_SIM_PWM_TIMER>(timer));
    call();
}

void hal_pwmSetCompare(T_HAL_PWM_CHANNEL c, uint32_t compare) {
    if (c < HAL_PWM_CHANNEL_COUNT) {
        p().pwm().setCompare(channel(c), compare, w().now());
    }
    call();
}

uint32_t hal_pwmCompare(T_HAL_PWM_CHANNEL c) {
    // The preemption point comes first, so the value returned is the one in force after other
    // contexts may have run.
    call();
    return c < HAL_PWM_CHANNEL_COUNT ? p().pwm().compare(channel(c)) : 0;
}

uint32_t hal_pwmPeriod(T_HAL_PWM_CHANNEL c) {
    call();
    return c < HAL_PWM_CHANNEL_COUNT ? p().pwm().period(channel(c)) : 0;
}

void hal_backlightPinOff() {
    p().backlightPin().set(false, w().now());
    call();
}

void hal_statusLedInit(bool high) {
    p().statusLedPin().set(high, w().now());
    call();
}

void hal_statusLedWrite(bool high) {
    p().statusLedPin().set(high, w().now());
    call();
}


void hal_cupInputsInit() {
    p().setCupInputsConfigured();
    call();
}

bool hal_cupInputHigh(uint8_t input) {
    call();
    p().noteCupRead(input);
    return p().cupPinHigh(input);
}
