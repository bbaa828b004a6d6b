/*
 * Sets the owner of each resource entry to zero and hands any status but RESMGR_OK to the error
 * handler.
 */
#include "Core/Src/resMgr.h"

#include "Core/Src/errorHandler.h"

namespace {
uint8_t resourceOwner[RESMGR_ENTRIES];
}  // namespace

T_RESMGR_STATUS ResMgr_Init() {
    for (uint8_t& owner : resourceOwner) {
        owner = 0;
    }
    return RESMGR_OK;
}

void MX_RESMGR_UTILITY_Init() {
    if (ResMgr_Init() != RESMGR_OK) {
        Error_Handler();
    }
}
