// The clock service.
//
// Placeholder: the service nodes are here. Missing: the start (the
// controller's time every minute) and the time and date senders.
#include "remote/remoteService_rtc.h"

namespace {

void rtcStart(const T_REMOTE_SERVICE*) {}

T_REMOTE_SERVICE_DATA rtcData;
T_REMOTE_SERVICE_DATA setTimeData;
T_REMOTE_SERVICE_DATA setDateData;
const T_REMOTE_SERVICE* const rtcChildren[] = {&setTimeService, &setDateService, nullptr};

}  // namespace

const T_REMOTE_SERVICE remote_rtcService = {rtcStart, &rtcData, rtcChildren};
const T_REMOTE_SERVICE setTimeService = {nullptr, &setTimeData, nullptr};
const T_REMOTE_SERVICE setDateService = {nullptr, &setDateData, nullptr};
