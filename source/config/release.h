#pragma once
// Release conditions and free vend.

// Whether the customer must pay for a drink: false under general free vend,
// with the controller's free price policy, while a release condition is
// true or in the menu state; else true.
bool release_mustPay();
// Starts a release (after the free-vend or release PIN).
void release_startReleaseCondition();
// Ends a release.
void release_stopReleaseCondition();
// A release by time or by cups is running.
bool release_releaseConditionTrue();
// Each drink needs the release PIN (general free vend with
// RecipesRequirePincode and no release running).
bool release_pincodeRequired();
// A brew started: a cup release counts down.
void release_cupDispensed();
