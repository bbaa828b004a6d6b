#pragma once
// What the controller's model parameter block (command 20) needs of the
// model configuration: the conversion table and the variant name.
//
// Placeholder declarations: the machine record, limits and controller
// parameter block module is not written yet. When it is, its own header
// takes over these declarations and modelRemoteStubs.cpp goes.
#include <cstdint>

// One record of the controller parameter table: parameter number, size (1,
// 2 or 4 for a number of that many bytes, more for a text of at most that
// many characters), multiplier and the source field.
struct T_MDD_CONVERT {
    int16_t nr;
    uint8_t size;
    uint32_t factor;
    const void* ptr;
};

// Ended by a record with number -1.
extern const T_MDD_CONVERT model_parameterConvert[];
// Recomputes the derived values the table points at.
void prepareMddParameterConversion();
// The variant name, terminated (reused buffer).
const char* mdu_getVariantName();
