#pragma once
// The JSON-RPC parameter interface.
void json_init();
