// The field tables agree with the records they describe.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/configRecords.h"

namespace {

// One expected span per field table. The end is exclusive: the header stops at 35, which is where
// the mdd and mda tables begin, since their offsets count on from the header and not from zero.
struct Table {
    const char* name;
    const T_RECORD_FIELD* fields;
    uint16_t count;
    uint16_t start, end;  // the bytes the table covers
};

}  // namespace

TEST(RecordTables, EveryTableCoversItsRecordWithoutGapsOrOverlaps) {
    const Table tables[] = {
        {"header", header_fields, header_fieldsCount, 0, 35},
        {"mdd", mdd_fields, mdd_fieldsCount, 35, 603},
        {"mvd", mvd_fields, mvd_fieldsCount, 0, 61},
        {"mda", mda_fields, mda_fieldsCount, 35, 149},
        {"unit", unit_fields, unit_fieldsCount, 0, 16},
    };
    for (const Table& t : tables) {
        // The offset the next field must have. A gap makes the real offset larger and an overlap
        // makes it smaller, so both fail at the field where they start.
        uint16_t at = t.start;
        std::set<std::string> names;
        for (uint16_t i = 0; i < t.count; i++) {
            EXPECT_EQ(t.fields[i].offset, at) << t.name << " " << t.fields[i].name;
            EXPECT_TRUE(names.insert(t.fields[i].name).second) << t.fields[i].name;
            at = static_cast<uint16_t>(at + t.fields[i].width);
        }
        // Fields missing from the tail of a table pass the loop unnoticed; this comparison catches
        // them.
        EXPECT_EQ(at, t.end) << t.name;
    }
    // The recipe table leaves out the three 16-byte units at 70..117.
    uint16_t at = 0;
    for (uint16_t i = 0; i < recipe_fieldsCount; i++) {
        // Skips 3 * 16 = 48 bytes, from 70 to 118, so the fields after the units are still checked
        // for gaps.
        if (at == 70) at = 118;
        EXPECT_EQ(recipe_fields[i].offset, at) << recipe_fields[i].name;
        at = static_cast<uint16_t>(at + recipe_fields[i].width);
    }
    EXPECT_EQ(at, RECIPE_SIZE);
}

TEST(RecordTables, LimitTriplesAndTheirIds) {
    uint16_t at = 35;
    std::set<int> ids;
    int wide = 0;
    for (const auto& t : mdm_triples) {
        EXPECT_EQ(t.offset, at) << t.name;
        // A triple holds a one-byte minimum, a maximum of one or two bytes and a one-byte step, so
        // it takes 3 or 4 bytes.
        at = static_cast<uint16_t>(at + 2 + t.maxWidth);
        EXPECT_TRUE(ids.insert(t.limitId).second) << t.name;
        wide += t.maxWidth == 2;
    }
    EXPECT_EQ(at, MDM_SIZE);
    EXPECT_EQ(wide, 10);
    EXPECT_EQ(ids.count(MDM_CUPSIZES_LIMITS), 0u);  // fixed values, no triple
    std::set<int> off;
    for (const auto& t : mdm_triples) {
        if (t.canBeOff) off.insert(t.limitId);
    }
    EXPECT_EQ(off, (std::set<int>{20, 23, 31, 43, 47, 55}));
    EXPECT_STREQ(rec_findTriple(MDM_RECIPE_READY_DELAY_LIMITS)->name, "RecipeReadyDelay");
    EXPECT_EQ(rec_findTriple(MDM_CUPSIZES_LIMITS), nullptr);
    EXPECT_EQ(rec_findField(mdd_fields, mdd_fieldsCount, "MachineLocation")->offset, 573);
    EXPECT_EQ(rec_findField(recipe_fields, recipe_fieldsCount, "CupVolumeNormal")->limitId, MDM_CUPVOLUME_LIMITS);
}

TEST(RecordTables, LittleEndianHelpersAtOddOffsets) {
    uint8_t b[7] = {};
    rec_set16(b + 1, 0xBEEF);
    // Fills bytes 3 to 6, up to the end of the array. Reading the 16-bit value at 1 and 2
    // afterwards shows that this write did not spill into it.
    rec_set32(b + 3, 0x12345678u);
    EXPECT_EQ(b[1], 0xEF);
    EXPECT_EQ(b[2], 0xBE);
    EXPECT_EQ(b[3], 0x78);
    EXPECT_EQ(rec_get16(b + 1), 0xBEEF);
    EXPECT_EQ(rec_get32(b + 3), 0x12345678u);
}
