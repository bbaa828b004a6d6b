/*
 * Plays one built-in sample at a time: the loop side fills the stream variables and starts the
 * timer, then each TIM7 interrupt writes one scaled sample to the DAC. The interrupt that finds
 * nothing left stops the timer and calls the callback registered by audio_init, which sets the
 * state back to IDLE. Volume starts at 0, so requests are ignored until audio_setVolume has raised
 * it.
 */
#include "Core/Drv/audio.h"

#include <atomic>

#include "Core/Hal/hal.h"
#include "Core/Hal/halPeripherals.h"
#include "Core/Src/diagLog.h"

namespace {
std::atomic<uint8_t> state{IDLE};
uint8_t volume = 0;
void (*endCallback)() = nullptr;

// The stream: written by the loop only while no sample plays (the timer is
// stopped), read by the TIM7 interrupt.
const uint8_t* streamData = nullptr;
uint32_t streamRemaining = 0;
uint8_t streamBytesPerSample = 1;
uint8_t streamAttenuation = 0;

// Adding 50 rounds to the nearest step: 255 at 50 % gives 12800 / 100 = 128.
uint32_t scaled(uint32_t sample) { return (sample * streamAttenuation + 50) / 100; }
}  // namespace

void dac_init(void (*endOfSample)()) {
    endCallback = endOfSample;
    hal_dacInit(AUDIO_DAC_IDLE);
    if (!hal_apb1Divided()) {
        // The auto-reload below assumes the timer counts at twice APB1.
        diag_logmsg(LOG_OTHERIO | LOG_WARNING, "APB1 not divided: samples play at half rate");
    }
}

bool dac_start(const T_AUDIO_HEADER& header) {
    const uint32_t r = header.sampleRate / 2u;
    if (r == 0) {
        return false;
    }
    // Dividing by half the sample rate stands for the doubled timer clock: at 16000 Hz and a PCLK1
    // of 45 MHz, r is 8000 and the result 5626.
    uint32_t autoReload = (HAL_RCC_GetPCLK1Freq() + r) / r;
    if (autoReload > 0xFFFF) {
        autoReload = 0xFFFF;
    }
    hal_audioTimerStart(static_cast<uint16_t>(autoReload));
    return true;
}

void audio_init() { dac_init(audio_ready); }

void audio_setVolume(uint32_t percent) {
    uint32_t value = percent & 0xFFFF;
    if (value > AUDIO_VOLUME_MAX) {
        value = AUDIO_VOLUME_MAX;
    }
    volume = static_cast<uint8_t>(value);
    diag_logmsg(LOG_OTHERIO | LOG_DEBUG, "Volume: %d", volume);
}

void audio_play(uint32_t id) {
    if (id == 0 || state.load() == PLAYING || volume == 0) {
        return;
    }
    T_AUDIO_HEADER header;
    const uint8_t* data = nullptr;
    if (!audioResources_getSample(id, header, data)) {
        return;
    }
    streamData = data;
    streamRemaining = header.length;
    streamBytesPerSample = header.bytesPerSample;
    streamAttenuation = volume;
    // Must come before the timer starts: an early end-of-sample interrupt would otherwise store
    // IDLE first and be overwritten, leaving the player blocked.
    state.store(PLAYING);
    if (!dac_start(header)) {
        state.store(IDLE);
        return;
    }
    diag_logmsg(LOG_OTHERIO | LOG_DEBUG, "playing sample %d", static_cast<int>(id));
}

T_AUDIO_STATE audio_state() { return static_cast<T_AUDIO_STATE>(state.load()); }

void audio_ready() { state.store(IDLE); }

extern "C" void TIM7_IRQHandler() {
    hal_audioTimerClearFlag();
    if (streamRemaining == 0) {
        hal_audioTimerStop();
        if (endCallback != nullptr) {
            endCallback();
        }
        return;
    }
    if (streamBytesPerSample == 2) {
        // Low byte first: 0x34, 0x12 gives 0x1234.
        const uint32_t sample = static_cast<uint32_t>(streamData[0]) | (static_cast<uint32_t>(streamData[1]) << 8);
        streamData += 2;
        hal_dacWrite12Left(static_cast<uint16_t>(scaled(sample)));
    } else {
        const uint32_t sample = *streamData++;
        hal_dacWrite8Right(static_cast<uint8_t>(scaled(sample)));
    }
    // Counts samples, not bytes.
    --streamRemaining;
}
