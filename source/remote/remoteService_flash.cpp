// The controller firmware update.
//
// Placeholder: the service node is here. Missing: its start (the erase,
// flash and verify steps) and the updater's query functions.
#include "remote/remoteService_flash.h"

namespace {

void flashStart(const T_REMOTE_SERVICE*) {}

T_REMOTE_SERVICE_DATA flashData;

}  // namespace

const T_REMOTE_SERVICE remote_flashService = {flashStart, &flashData, nullptr};
