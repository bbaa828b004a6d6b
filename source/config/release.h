#pragma once
// Release conditions and free vend.

// Whether the customer must pay for a drink.
bool release_mustPay();
