/*
 * Runs the start-up once and then repeats the loop pass without end.
 */
#include "Core/Src/startMain.h"

int main() {
    startMain_init();
    for (;;) {
        startMain_loopPass();
    }
}
