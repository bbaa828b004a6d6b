// The board's digital inputs. The lines ("/dev/gpiochip3" for inputs 0 and
// 1, "/dev/gpiochip9" for 2, "/dev/gpiochip10" for 3) are not read on this
// board: every input reports 0 unless a test hook answers.
#include "common/board/digitalIo.h"

#include "src/platform.h"

int digitalRead(uint8_t input) { return platform_readInput(input); }
