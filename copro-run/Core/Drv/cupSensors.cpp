// Cup sensors: the inputs come with the cup-sensor driver.
#include "Core/Drv/cupSensors.h"

void cupSensors_init(uint16_t pollPeriodMs, uint8_t stabilityCount) {
    (void)pollPeriodMs;
    (void)stabilityCount;
}
void cupSensors_task() {}
bool cupSensors_isActivated(T_CUP_INPUT input) {
    (void)input;
    return false;
}
