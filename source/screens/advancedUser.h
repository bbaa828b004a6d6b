#pragma once
// The operator screen ("advanced user") behind the menu button of the
// recipe screen.
//
// For now a stub: entering only logs the request (module Views, debug).

void enterAdvancedUserScreen();
// Number of requests so far (for tests of the callers).
unsigned advancedUser_requestCount();
