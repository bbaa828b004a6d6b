#pragma once
// The controller's report that the model parameters were updated.

typedef void (*FP_ON_PARAMETERS_UPDATED)();

// Registers the function to run when the controller reports that the model
// parameters were updated (null: none).
void remote_setOnParametersUpdated(FP_ON_PARAMETERS_UPDATED onUpdated);
// The registered function (null when none).
FP_ON_PARAMETERS_UPDATED remote_getOnParametersUpdated();
