#pragma once
// The model parameter block: the whole model configuration (settings,
// variant, machine and limit values) as numbered parameters for the
// machine controller (command 20).
#include <cstddef>
#include <cstdint>

#include "config/paramBlock.h"

// One record of the controller parameter table: parameter number, size (1,
// 2 or 4 for a number of that many bytes, more for a text of at most that
// many characters), multiplier and the source field (a text record without
// a source sends the variant name).
struct T_MDD_CONVERT {
    int16_t nr;
    uint8_t size;
    uint32_t factor;
    const void* ptr;
};

// 344 parameters in ascending number, then the end marker (number -1).
constexpr uint16_t MODEL_PARAMETER_COUNT = 345;
extern const T_MDD_CONVERT model_parameterConvert[MODEL_PARAMETER_COUNT];

// Derived values the table points at, recomputed by
// prepareMddParameterConversion before every transfer.
constexpr int EXTENDED_MODEL_NAME_LENGTH = 20;
extern char extendedModelName[EXTENDED_MODEL_NAME_LENGTH + 1];
extern uint8_t telemetryProtocol;
extern uint16_t extraK1Current;
extern uint8_t debugBoiler;
extern uint8_t noCurrentUsed;

void prepareMddParameterConversion();
// The leading letters and digits of the variant name, '-', the leading
// letters and digits of the model name; at most 20 characters. Each name is
// read at most 32 bytes.
void model_buildExtendedName(const char* variantName32, const char* modelName32,
                             char out[EXTENDED_MODEL_NAME_LENGTH + 1]);

// Number and value (u8 / u16 / u32 x factor, low 32 bits) or text of one
// record (size above 4: at most size characters, bounded; the variant name
// when the record has no source). Other sizes give 0.
void model_readParameter(const T_MDD_CONVERT* record, T_PARAM_PAIR* out);
// The walk over any model-style table of count records (end marker included).
void model_getBlock(const T_MDD_CONVERT* table, uint16_t count, uint16_t position, T_PARAM_BLOCK* out);
// The block of model_parameterConvert at position (a multiple of 20).
void model_getParameterBlock(uint16_t position, T_PARAM_BLOCK* out);
