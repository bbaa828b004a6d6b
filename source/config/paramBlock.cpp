// The one walk over the controller conversion tables (commands 20 and 26).
#include "config/paramBlock.h"

#include <cstring>

void param_getBlock(const T_PARAM_TABLE* table, uint16_t position, T_PARAM_BLOCK* out) {
    if (out == nullptr) return;
    std::memset(out, 0, sizeof *out);
    // A table without records or readers counts as ended from the first pair, so the block comes
    // out as twenty pairs of -1 with last set.
    bool ended = table == nullptr || table->numberAt == nullptr || table->read == nullptr;
    for (int k = 0; k < PARAM_BLOCK_PAIRS; k++) {
        T_PARAM_PAIR& pair = out->pairs[k];
        // Added in 32 bits: position 65535 with k = 1 gives 65536, which is not below a 16-bit
        // count and so ends the walk instead of wrapping to record 0.
        uint32_t index = static_cast<uint32_t>(position) + static_cast<uint32_t>(k);
        if (!ended && (index >= table->count || table->numberAt(table->records, static_cast<uint16_t>(index)) == -1)) {
            ended = true;
        }
        if (ended) {
            pair.nr = -1;
            pair.value = -1;
            continue;
        }
        table->read(table->records, static_cast<uint16_t>(index), &pair);
        out->parameters++;
    }
    out->last = ended;
}
