// Placeholder: the JSON-RPC engine (element handler table, the request
// interpreter registered with the controller transport) is not written yet.
#include "config/jsonRpc.h"

void json_init() {}
