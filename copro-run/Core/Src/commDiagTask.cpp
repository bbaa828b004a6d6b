// Received diagnostic commands: the frame decoding comes with the
// peripheral services; until then reception is only kept running.
#include "Core/Src/commDiag.h"

void commDiag_task() {}
