// Sound player: the samples and the DAC come with the audio driver.
#include "Core/Drv/audio.h"

void audio_init() {}
void audio_setVolume(uint32_t percent) { (void)percent; }
void audio_play(uint32_t id) { (void)id; }
