#pragma once
// Sound player: built-in samples through DAC1 channel 1, fed by the TIM7
// interrupt at the sample rate.
#include <cstdint>

#include "Core/Src/audioResources.h"

enum T_AUDIO_STATE : uint8_t {
    IDLE = 0,
    FADE_IN = 1,  // not used
    PLAYING = 2,
    FADE_OUT = 3,  // not used
};

constexpr uint16_t AUDIO_DAC_IDLE = 2048;  // 12-bit left-aligned register at start
constexpr uint8_t AUDIO_VOLUME_MAX = 100;

void audio_init();
// Bits 0..15, limited to 100 %; 0 silences.
void audio_setVolume(uint32_t percent);
// Ignored for id 0, while a sample plays or at volume 0; ids above the
// bundle's count play its last sample.
void audio_play(uint32_t id);
T_AUDIO_STATE audio_state();
// End-of-sample callback (TIM7 interrupt).
void audio_ready();

// DAC and sample timer.
void dac_init(void (*endOfSample)());
bool dac_start(const T_AUDIO_HEADER& header);

// The sample interrupt body.
extern "C" void TIM7_IRQHandler();
