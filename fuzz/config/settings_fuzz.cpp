// The settings, variant, machine and limit records filled from the input:
// every getter, the text functions, writes by id with values from the input
// and the whole model parameter block walk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "config/mdaMachine.h"
#include "config/mddParameters.h"
#include "config/mduSettings.h"
#include "config/modelFiles.h"

namespace {

// Takes the sums of the results; the volatile store keeps them in use.
volatile uint32_t sink;

// Fills one record from the front of the input and moves the cursor on. A record the input cannot
// cover completely is zero from there on, and data and size always change together.
template <typename T>
void fill(T* image, const uint8_t*& data, size_t& size) {
    size_t n = size < sizeof *image ? size : sizeof *image;
    std::memset(image, 0, sizeof *image);
    std::memcpy(image, data, n);
    data += n;
    size -= n;
}

// Returns 0 at the end of the input instead of reading past it.
uint8_t next(const uint8_t*& data, size_t& size) {
    if (size == 0) return 0;
    size--;
    return *data++;
}

// Reads the settings through their getters and sums the answers. It runs once on the raw records
// and again after the writes, so the getters must cope with any byte pattern in the records. The
// texts measured without a null check must be terminated strings.
void readEverything() {
    uint32_t s = 0;
    s += static_cast<uint32_t>(mdu_getPaymentSystem()) + static_cast<uint32_t>(mdu_getPaymentVisualization());
    s += mdu_getPaymentVisualizationOn() + static_cast<uint32_t>(mdu_getTelemetryInterface());
    s += mdu_getTelemetryInterfaceOn() + static_cast<uint32_t>(mdu_getRecipeOverviewInstruction());
    s += mdu_getCurrencySymbolSelect() + mdu_currentSymbolToken() + mdu_payOnlyByExternalRelease();
    s += mdu_getMenuAlwaysAccessible() + static_cast<uint32_t>(mdu_getTheme()) + mdu_getBacklightPwm();
    s += static_cast<uint32_t>(mdu_getScreensaverType());
    s += mdu_getSendRefilledMsg() + mdu_getSendRefilledPerIngredient() + mdu_getLinkBlendSelectActive();
    s += mdu_getFlagIconVisible() + mdu_getNoOfOptionalLanguages() + mdu_isDuoModel();
    for (uint8_t k = 0; k < 6; k++) s += mdu_getScreenSaverClockOption(static_cast<T_CLOCK_OPTION>(k));
    for (uint8_t k = 0; k < 4; k++) s += mdu_getEnabledInOperatorMenu(static_cast<T_OPERATOR_OPTION>(k));
    for (uint8_t k = 0; k < 12; k++) s += mdu_mustShow(k);
    for (uint8_t k = 0; k < 7; k++) s += mdu_getOptionalLanguage(k) + static_cast<uint32_t>(mdu_getIndexOfOptionalLanguage(k));
    for (uint8_t b = 0; b < 4; b++) {
        const char* name = mdu_getBlendName(b);
        // A blend may have no name, so nullptr is skipped here.
        if (name != nullptr) s += static_cast<uint32_t>(std::strlen(name));
        s += mdu_getUserBlendNameUsed(b);
    }
    for (uint8_t i = 0; i < 8; i++) {
        s += mdu_getIngredientSpeed(i) + mdu_canisterExists(i) + mdu_getCanisterWeight(i);
        s += mdu_getCanisterNameIndex(i) + mdu_getCanisterContent(i) + mda_getValveFlowRate(i) + mda_unitPresent(i);
        // Not every canister needs a calibration accessor; the value is read only when there is
        // one.
        if (const T_BYTE_PARAM_ACCESS* a = mdu_getIngredientCalibrationAccess(i)) s += a->get();
    }
    s += mdu_getOperatorPin() + mdu_getServicePin() + mdu_getFreeVendPin() + mdu_getReleasePin();
    s += mdu_getServicePlusPincode() + mda_getHiddenMenuPincode() + mda_getPinCodeValidTime();
    s += mda_getDispenseLedBlinkTime() + mda_getDispenseLedsIdlePercentage() + mda_getCleanTouchScreenTime();
    s += static_cast<uint32_t>(std::strlen(mdu_getModelName()) + std::strlen(mdu_getVariantName()));
    s += static_cast<uint32_t>(std::strlen(mdu_getVariantLetter()) + std::strlen(mda_getModelDesciption()));
    for (uint16_t id : {176, 177, 178, 238, 112}) s += static_cast<uint32_t>(std::strlen(mdu_getString(id)));
    for (const T_MDU_ACCESS_ROW& row : mdu_accessTable) {
        uint16_t v = 0;
        // The value counts only when the read reports success.
        if (mdu_readSettingById(row.id, &v)) s += v;
    }
    for (int id = 0; id < 60; id++) {
        T_MDM_LIMIT_DATA l;
        mdm_getMdmLimits(static_cast<T_MDM_LIMITS>(id), &l);
        s += l.min + l.max + l.step;
    }
    sink = s;
}

}  // namespace

// The four records take the input in this order, so a short input fills mdu first and leaves the
// later ones zero. What remains after them drives the writes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fill(&mdu, data, size);
    fill(&mvu, data, size);
    fill(&mda, data, size);
    fill(&mdm, data, size);
    readEverything();

    // Writes by id, texts and the list functions with values from the input.
    while (size >= 4) {
        uint8_t op = next(data, size);
        // Ids run from 100 to 355, as the byte is shifted by 100.
        uint16_t id = static_cast<uint16_t>(next(data, size) + 100);
        // Sign-extended from 16 bits, so 0xFFFF is written as -1.
        int32_t value = static_cast<int16_t>(next(data, size) | next(data, size) << 8);
        switch (op % 8) {
            case 0:
                mdu_writeSettingById(id, value);
                break;
            case 1: {
                char text[48];
                // Copies up to 47 bytes and leaves room for the terminator. The cursor does not
                // move, so the same bytes also serve as the next operations.
                size_t n = size < sizeof text - 1 ? size : sizeof text - 1;
                std::memcpy(text, data, n);
                text[n] = '\0';
                // Text ids become 176 to 431, which takes in 176, 177, 178 and 238 that
                // readEverything reads back.
                mdu_setString(static_cast<uint16_t>(id + 76), text);
                break;
            }
            case 2:
                // Only the low byte is used: -1 asks for language 255.
                mdu_addOptionalLanguage(static_cast<uint8_t>(value));
                break;
            case 3:
                mdu_removeOptionalLanguage(static_cast<uint8_t>(value));
                break;
            case 4:
                // The low byte goes to the payment setting and the high byte to the telemetry
                // setting, cast without a range check, so values outside the enumerations reach
                // the setters.
                mdu_setPaymentVisualization(static_cast<T_PAYMENT_VISUALIZATION>(value & 0xFF));
                mdu_setTelemetryInterface(static_cast<T_TELEMETRY_INTERFACE>((value >> 8) & 0xFF));
                break;
            case 5:
                // Options 6 and 7 lie beyond the six that readEverything reads; the show options
                // below likewise go up to 15 where 0 to 11 are read.
                mdu_setScreenSaverClockOption(static_cast<T_CLOCK_OPTION>(value & 7), static_cast<uint8_t>(value >> 3));
                mdu_setShowOption(static_cast<uint8_t>(value & 15), (value & 16) != 0);
                break;
            case 6:
                // The unsigned product spreads 16 bits over the 32-bit range and wraps for
                // negatives: -1 gives 4294959377.
                mdu_setOperatorPin(static_cast<uint32_t>(value) * 7919u);
                mdu_setUserBlendNameUsed(static_cast<uint8_t>(value), (value & 1) != 0);
                break;
            default:
                mdu_setEnabledInOperatorMenu(static_cast<T_OPERATOR_OPTION>(value & 7), (value & 8) != 0);
                break;
        }
    }
    readEverything();

    // The conversion is prepared before the first block is read, after the writes above have
    // changed the settings.
    prepareMddParameterConversion();
    uint32_t s = 0;
    // Runs 40 positions past the last parameter to request blocks beyond the end as well.
    for (uint16_t position = 0; position < MODEL_PARAMETER_COUNT + 40; position += PARAM_BLOCK_PAIRS) {
        T_PARAM_BLOCK b;
        model_getParameterBlock(position, &b);
        // Visits all pairs of the block, not just the used ones, so the text of each pair must be
        // a terminated string even in blocks beyond the end.
        for (const T_PARAM_PAIR& p : b.pairs) s += static_cast<uint32_t>(p.value) + static_cast<uint32_t>(std::strlen(p.text));
    }
    sink = s;
    return 0;
}
