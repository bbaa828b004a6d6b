// Placeholders for the machine record, limits and controller parameter
// block module. Missing: the 344 parameters of model_parameterConvert
// (only the end marker is here), the derived values that
// prepareMddParameterConversion computes (extendedModelName,
// telemetryProtocol, extraK1Current) and the name getters of the model
// settings (mdu_getVariantName is taken from mvu as it stands).
#include "config/modelRemoteStubs.h"

#include "config/modelFiles.h"

const T_MDD_CONVERT model_parameterConvert[] = {
    {-1, 0, 0, nullptr},
};

void prepareMddParameterConversion() {}

const char* mdu_getVariantName() {
    static char name[NAME_COPY_SIZE];
    config_copyName(name, mvu.variant.VariantName);
    return name;
}
