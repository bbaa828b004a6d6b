#pragma once
// The canister: an ingredient container whose filling level slides the
// ingredient picture; the operator taps it to mark it refilled, which
// reports canisterIndex through onChosen.
#include "views/views.h"

#include <cstdint>

struct T_BITMAP;

struct T_CANISTER_VIEW {
    T_BITMAP* ingredientBitmap;
    T_BITMAP* nameBitmap;
    const char* nameString;
    uint16_t resourceIngredient;
    uint8_t canisterIndex;   // reported on a tap
    uint8_t percentageFull;  // 0..100
};

// Property bit.
constexpr uint16_t CANISTER_REFILLED = 0x8000;

// The shared images (ingredient pictures).
constexpr uint16_t CANISTER_BACKGROUND_IMAGE = 0x8014;
constexpr uint16_t CANISTER_FOREGROUND_IMAGE = 0x8015;
constexpr uint16_t CANISTER_REFILLED_IMAGE = 0x8016;

// How far the content sinks when the canister is empty, and the gap
// between the foreground and the name.
constexpr int16_t CANISTER_EMPTY_DROP = 200;
constexpr int16_t CANISTER_NAME_GAP = 18;

void viewCanisterInit(T_VIEW* view);
bool viewCanisterIsRefilled(const T_VIEW* view);
void viewCanisterResetRefilled(T_VIEW* view);
