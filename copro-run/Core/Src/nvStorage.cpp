#include "Core/Src/nvStorage.h"

#include <cstring>

#include "Core/Drv/spiEeprom.h"
#include "Core/Src/diagLog.h"
#include "Core/Src/sysInfo.h"
#include "Core/Src/sysTick.h"

namespace {
constexpr uint8_t FLAG_CHANGED = 0x02;
constexpr uint16_t POSITION_MAGIC = 2040;
constexpr uint16_t NO_CYCLE = 0x7FFF;
constexpr uint16_t UPDATE_LIMIT = 4799;  // tenths: a cycle every 480 s
constexpr uint16_t STEP_MS = 100;
constexpr uint16_t SPECIAL_REMOVE = 20;
constexpr uint16_t SPECIAL_MARK_VALID = 21;
constexpr uint16_t SPECIAL_FORCE_CYCLE = 22;
// Status reads while a write of before the start may still run (5 ms at
// most; a read takes about 40 us).
constexpr unsigned INIT_READY_POLLS = 500;
constexpr uint32_t ERASED = 0xFFFFFFFFu;

uint32_t counters[NV_VALUE_COUNT];
uint8_t counterFlags[NV_VALUE_COUNT];
uint32_t countersMagicWord = ERASED;
uint8_t countersMagicWordFlags = 0;
uint16_t updatePeriod = 0;
uint16_t counterToUpdate = 0;
uint16_t stepStamp = 0;
uint32_t fillStartAddress = 0;
uint32_t fillQuantity = 0;
// Whether the EEPROM holds the magic word now (the RAM copy keeps what the
// start read until a write sets it).
bool storedMagicPresent = false;
// The removal of the magic word waits for a chip that was busy.
bool magicRemovalPending = false;

bool writeWord(uint16_t address, uint32_t value) {
    uint8_t bytes[4];
    memcpy(bytes, &value, sizeof(bytes));
    return eep_writeBytes(address, sizeof(bytes), bytes);
}

void removeMagicWord() {
    if (writeWord(NV_MAGIC_ADDRESS, ERASED)) {
        magicRemovalPending = false;
    }
}

void endCycle() {
    if ((countersMagicWordFlags & FLAG_CHANGED) != 0 && writeWord(NV_MAGIC_ADDRESS, NV_COUNTERS_MAGIC)) {
        countersMagicWord = NV_COUNTERS_MAGIC;
        countersMagicWordFlags = static_cast<uint8_t>(countersMagicWordFlags & ~FLAG_CHANGED);
        storedMagicPresent = true;
    }
    counterToUpdate = NO_CYCLE;
    sysInfo_setLog(SYSINFO_EEPROM_CYCLE_ENDED);
    diag_logmsg(LOG_NV | LOG_NOTICE, "Ended update cycle @ %dms", static_cast<int>(msTicker.load()));
}

// One step of the running cycle: at most one EEPROM write.
void cycleStep() {
    if (counterToUpdate == 0) {
        sysInfo_setLog(SYSINFO_EEPROM_CYCLE_STARTED);
        diag_logmsg(LOG_NV | LOG_NOTICE, "Starting update cycle @ %dms", static_cast<int>(msTicker.load()));
    }
    while (counterToUpdate < NV_VALUE_COUNT) {
        const uint16_t index = counterToUpdate++;
        if ((counterFlags[index] & FLAG_CHANGED) != 0) {
            if (writeWord(static_cast<uint16_t>(4 * index), counters[index])) {
                counterFlags[index] = static_cast<uint8_t>(counterFlags[index] & ~FLAG_CHANGED);
            }
            return;
        }
    }
    counterToUpdate = POSITION_MAGIC;
    endCycle();
}
}  // namespace

void nv_init() {
    eep_init();
    for (unsigned i = 0; i < INIT_READY_POLLS && !eep_chipReady(); ++i) {
    }
    uint8_t word[4];
    eep_readBytes(NV_MAGIC_ADDRESS, sizeof(word), word);
    memcpy(&countersMagicWord, word, sizeof(word));
    storedMagicPresent = countersMagicWord == NV_COUNTERS_MAGIC;
    // Page by page: a read may not cross a page boundary.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(counters);
    for (uint16_t address = 0; address < 4 * NV_VALUE_COUNT; address = static_cast<uint16_t>(address + EEP_PAGE_SIZE)) {
        eep_readBytes(address, EEP_PAGE_SIZE, bytes + address);
    }
    memset(counterFlags, 0, sizeof(counterFlags));
    countersMagicWordFlags = 0;
    magicRemovalPending = false;
    updatePeriod = 0;
    counterToUpdate = 0;
    stepStamp = msTicker.load();
    fillStartAddress = 0;
    fillQuantity = 0;
}

uint32_t nv_getValue(uint32_t index) {
    if (index >= NV_VALUE_COUNT || counters[index] == ERASED) {
        return 0;
    }
    return counters[index];
}

void nv_setValue(uint32_t index, uint32_t value) {
    if (index >= NV_VALUE_COUNT) {
        return;
    }
    if (counters[index] == value) {
        diag_logmsg(LOG_NV | LOG_DEBUG, "Index %d already at %u", static_cast<int>(index), static_cast<unsigned>(value));
        return;
    }
    counters[index] = value;
    diag_logmsg(LOG_NV | LOG_DEBUG, "Set index %d to %u", static_cast<int>(index), static_cast<unsigned>(value));
    counterFlags[index] = static_cast<uint8_t>(counterFlags[index] | FLAG_CHANGED);
}

bool nv_countersAvailable() { return countersMagicWord == NV_COUNTERS_MAGIC; }

void nv_setSpecial(uint32_t value) {
    switch (value) {
    case SPECIAL_REMOVE:
        // At once when the chip is free; a busy chip would ignore the write,
        // so the removal then waits for the next ready pass.
        storedMagicPresent = false;
        magicRemovalPending = true;
        if (eep_chipReady()) {
            removeMagicWord();
        }
        break;
    case SPECIAL_MARK_VALID:
        if (!storedMagicPresent) {
            countersMagicWordFlags = static_cast<uint8_t>(countersMagicWordFlags | FLAG_CHANGED);
        }
        break;
    case SPECIAL_FORCE_CYCLE:
        updatePeriod = UPDATE_LIMIT;
        break;
    default:
        break;
    }
}

bool nv_setFillStart(uint32_t index) {
    if (index >= NV_VALUE_COUNT) {
        return false;
    }
    fillStartAddress = index;
    diag_logmsg(LOG_NV | LOG_NOTICE, "Fill start address: %d", static_cast<int>(index));
    return true;
}

bool nv_setFillQuantity(uint32_t quantity) {
    // Compared without a sum that could wrap; the start may lie beyond the
    // values after a fill.
    if (fillStartAddress > NV_VALUE_COUNT || quantity > NV_VALUE_COUNT - fillStartAddress) {
        return false;
    }
    fillQuantity = quantity;
    diag_logmsg(LOG_NV | LOG_NOTICE, "Fill quantity: %d", static_cast<int>(quantity));
    return true;
}

void nv_setFillValue(uint32_t value) {
    for (uint32_t i = 0; i < fillQuantity; ++i) {
        nv_setValue(fillStartAddress + i, value);
    }
    fillStartAddress += fillQuantity;
    diag_logmsg(LOG_NV | LOG_NOTICE, "Filled with value: %d", static_cast<int>(value));
}

void nv_storageTask() {
    if ((counterToUpdate != NO_CYCLE || magicRemovalPending) && eep_chipReady()) {
        if (magicRemovalPending) {
            removeMagicWord();
        } else {
            cycleStep();
        }
    }
    if (sysTick_elapsed(stepStamp) >= STEP_MS) {
        stepStamp = static_cast<uint16_t>(stepStamp + STEP_MS);
        ++updatePeriod;
        if (updatePeriod > UPDATE_LIMIT && counterToUpdate == NO_CYCLE) {
            updatePeriod = 0;
            counterToUpdate = 0;
        }
    }
}
