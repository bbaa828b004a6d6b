/*
 * Sets everything up once, then repeats the loop pass without end.
 */
#include "Core/Src/mainLoop.h"

int main() {
    main_init();
    for (;;) {
        main_loopPass();
    }
}
