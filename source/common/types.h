#pragma once
// Types shared by every part of touchui.
#include <cstdint>

// Local date and time; year 0..99 means 2000..2099.
struct T_DATETIME {
    uint8_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hours;
    uint8_t minutes;
    uint8_t seconds;
};

// Bits 0..14: zero-based index; bit 15 set for a copied recipe.
typedef uint16_t T_RECIPE_INDEX;
typedef uint16_t T_RECIPE_COUNTER_INDEX;
constexpr uint16_t RECIPE_INDEX_COPY_BIT = 0x8000;
constexpr uint16_t RECIPE_INDEX_MASK = 0x7FFF;

// One controller message.
constexpr int MESSAGE_ENTRY_SIZE = 250;
struct T_MESSAGE_ENTRY {
    uint16_t length;
    uint8_t message[MESSAGE_ENTRY_SIZE];
};
