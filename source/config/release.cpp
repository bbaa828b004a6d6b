// Release conditions and free vend.
//
// Placeholder: drinks never need paying for. Missing: the general free
// vend, the free price policy, the release conditions by time or by cups
// with their PIN, the menu state, and the other release functions.
#include "config/release.h"

bool release_mustPay() { return false; }
