#pragma once
// Sound player on the DAC.
#include <cstdint>

void audio_init();
void audio_setVolume(uint32_t percent);
void audio_play(uint32_t id);
