// The cup sensor inputs, as the coprocessor reports them.
#include "bsp/cupInputs.h"

#include "src/coprocessor.h"

bool cup_getInputState(int sensor) {
    uint16_t address;
    switch (sensor) {
    case CUP_SENSORS_SELECT: address = COPRO_REG_CUP_SELECT; break;
    case CUP_SENSOR_WATER: address = COPRO_REG_CUP_WATER; break;
    case CUP_SENSOR_COFFEE: address = COPRO_REG_CUP_COFFEE; break;
    default: return false;
    }
    return coprocessor_read0(address) != 0;
}
