// JSON request transport.
//
// Placeholder: the announcement is kept. Missing: the JSON service that
// fetches the request in parts, runs the interpreter and sends the
// response in parts.
#include "remote/remoteService_json.h"

namespace {

uint16_t announcedLength = 0;
uint16_t requestIdentifier = 0;

}  // namespace

void remote_handleJson(uint16_t length, uint16_t identifier) {
    announcedLength = length;
    requestIdentifier = identifier;
}

namespace {

void jsonStart(const T_REMOTE_SERVICE*) {}

T_REMOTE_SERVICE_DATA jsonData;

}  // namespace

const T_REMOTE_SERVICE remote_jsonService = {jsonStart, &jsonData, nullptr};
