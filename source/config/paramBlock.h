#pragma once
// The numbered parameter blocks sent to the machine controller: 20 pairs of
// parameter number and value (or text) per message, taken from a conversion
// table from a block position on. One walk serves every table; each table
// brings its own record reader.
#include <cstdint>

constexpr int PARAM_BLOCK_PAIRS = 20;
constexpr int PARAM_TEXT_SIZE = 33;  // a text value of at most 32 characters, terminated

struct T_PARAM_PAIR {
    int16_t nr;     // -1 from the table's end marker on
    bool isText;    // the value is text (records of size above 4)
    int32_t value;  // -1 from the end marker on; 0 for texts
    char text[PARAM_TEXT_SIZE];
};

struct T_PARAM_BLOCK {
    T_PARAM_PAIR pairs[PARAM_BLOCK_PAIRS];
    uint8_t parameters;  // pairs before the end marker
    bool last;           // the block reached the end marker: the transfer is complete
};

// One table: its records and their count (end marker included; the walk
// never reads beyond it), the number of record i, and the reader that fills
// a pair with the number and value or text of record i.
struct T_PARAM_TABLE {
    const void* records;
    uint16_t count;
    int16_t (*numberAt)(const void* records, uint16_t index);
    void (*read)(const void* records, uint16_t index, T_PARAM_PAIR* out);
};

// The 20 pairs from position on. The end marker (number -1) or the end of
// the table gives the pair -1, -1, and so does every later record of that
// block; last is then set.
void param_getBlock(const T_PARAM_TABLE* table, uint16_t position, T_PARAM_BLOCK* out);
