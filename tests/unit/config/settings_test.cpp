// The settings and variant accessors: encodings, guards, show options,
// optional languages, PINs, texts, names and the settings by id.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/mduSettings.h"
#include "config/modelFiles.h"
#include "config_fixture.h"

using config_test::capturedLog;

namespace {

// The images mdu, mvu and mdm, their changed flags and the captured log are globals shared with
// the accessors. The tests write raw bytes into an image and read through an accessor, or do the
// reverse, so each test has to start from zeroed images, lowered flags and an empty log.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&mdu, 0, sizeof mdu);
        std::memset(&mvu, 0, sizeof mvu);
        std::memset(&mdm, 0, sizeof mdm);
        mduChanged = false;
        mvuChanged = false;
        capturedLog().clear();
    }
};

// ---------------------------------------------------------------- encodings

TEST_F(SettingsTest, PaymentSystemReadsOneAndTwoAndStoresThreeForAnythingElse) {
    // Both 0 and 3 read as no payment system, and so does a byte outside the known values. The
    // setter picks 3 for none, so a stored 0 becomes 3 once none is written back.
    const struct {
        uint8_t stored;
        T_PAYMENT_SYSTEM read;
    } reads[] = {{0, PAYMENT_SYSTEM_NONE}, {1, PAYMENT_SYSTEM_G13}, {2, PAYMENT_SYSTEM_MDB},
                 {3, PAYMENT_SYSTEM_NONE}, {4, PAYMENT_SYSTEM_NONE}, {255, PAYMENT_SYSTEM_NONE}};
    for (const auto& c : reads) {
        mdu.PaymentSystem = c.stored;
        EXPECT_EQ(mdu_getPaymentSystem(), c.read) << int(c.stored);
    }
    // The value to set is an int so that the table can hold 7, which has no enumerator; the setter
    // treats it like none and stores 3.
    const struct {
        int set;
        uint8_t stored;
    } writes[] = {{PAYMENT_SYSTEM_NONE, 3}, {PAYMENT_SYSTEM_G13, 1}, {PAYMENT_SYSTEM_MDB, 2}, {7, 3}};
    for (const auto& c : writes) {
        // Lowered before each row, otherwise the flag raised by the first row would hide a setter
        // that fails to raise it later.
        mduChanged = false;
        mdu_setPaymentSystem(static_cast<T_PAYMENT_SYSTEM>(c.set));
        EXPECT_EQ(mdu.PaymentSystem, c.stored) << c.set;
        EXPECT_TRUE(mduChanged);
    }
}

TEST_F(SettingsTest, PaymentVisualizationKeepsTheKindWhenSwitchedOnAndOff) {
    // Bit 7 is the on switch and the low seven bits are the kind. 0x86 is kind 6 switched on. 0x87
    // has an unknown kind, so the kind reads as off while the switch still reads as on: the two
    // getters are independent and callers must not derive one from the other.
    const struct {
        uint8_t stored;
        T_PAYMENT_VISUALIZATION read;
        bool on;
    } reads[] = {{0x00, PAYMENT_VISUALIZATION_OFF, false},     {0x01, PAYMENT_VISUALIZATION_VALIDATOR, false},
                 {0x81, PAYMENT_VISUALIZATION_VALIDATOR, true}, {0x86, PAYMENT_VISUALIZATION_QR_CODE, true},
                 {0x87, PAYMENT_VISUALIZATION_OFF, true},       {0x80, PAYMENT_VISUALIZATION_OFF, true},
                 {0x7F, PAYMENT_VISUALIZATION_OFF, false}};
    for (const auto& c : reads) {
        mdu.PaymentVisualization = c.stored;
        EXPECT_EQ(mdu_getPaymentVisualization(), c.read) << int(c.stored);
        EXPECT_EQ(mdu_getPaymentVisualizationOn(), c.on) << int(c.stored);
    }
    // Off and on change bit 7 alone, while a kind replaces the low seven bits alone. For example,
    // 0x85 set to the validator gives (0x85 & 0x80) | 1 = 0x81, and 0x05 set to the QR code stays
    // switched off and gives 0x06.
    const struct {
        uint8_t before;
        int set;
        uint8_t after;
    } writes[] = {
        {0x83, PAYMENT_VISUALIZATION_OFF, 0x03},      // off keeps the kind
        {0x03, PAYMENT_VISUALIZATION_ON, 0x83},       // on keeps the kind
        {0x85, PAYMENT_VISUALIZATION_VALIDATOR, 0x81},  // a kind keeps bit 7
        {0x05, PAYMENT_VISUALIZATION_QR_CODE, 0x06},
        {0x02, 9, 0x82},  // anything else counts as on
    };
    for (const auto& c : writes) {
        mdu.PaymentVisualization = c.before;
        mdu_setPaymentVisualization(static_cast<T_PAYMENT_VISUALIZATION>(c.set));
        EXPECT_EQ(mdu.PaymentVisualization, c.after) << int(c.before) << " " << c.set;
    }
}

TEST_F(SettingsTest, TelemetryProtocolReadsAndWritesLikeTheVisualization) {
    // The same layout with two kinds, 1 and 2. 0x80 is switched on without a kind and 0x03 has an
    // unknown kind, and both read as off.
    const struct {
        uint8_t stored;
        T_TELEMETRY_INTERFACE read;
    } reads[] = {{0x01, TELEMETRY_MDB}, {0x82, TELEMETRY_DEX_UCS}, {0x80, TELEMETRY_OFF}, {0x03, TELEMETRY_OFF}};
    for (const auto& c : reads) {
        mdu.TelemetryProtocol = c.stored;
        EXPECT_EQ(mdu_getTelemetryInterface(), c.read) << int(c.stored);
        EXPECT_EQ(mdu_getTelemetryInterfaceOn(), (c.stored & 0x80) != 0);
    }
    // Choosing an interface does not switch it on: from 0x01 the DEX kind gives 0x02, with bit 7
    // still clear. From 0x80 the MDB kind gives 0x81, because the switch was already on.
    const struct {
        uint8_t before;
        T_TELEMETRY_INTERFACE set;
        uint8_t after;
    } writes[] = {{0x81, TELEMETRY_OFF, 0x01}, {0x80, TELEMETRY_MDB, 0x81},
                  {0x02, TELEMETRY_ON, 0x82},  {0x01, TELEMETRY_DEX_UCS, 0x02}};
    for (const auto& c : writes) {
        mdu.TelemetryProtocol = c.before;
        mdu_setTelemetryInterface(c.set);
        EXPECT_EQ(mdu.TelemetryProtocol, c.after) << int(c.before);
    }
}

TEST_F(SettingsTest, SmallEncodings) {
    // Overview instruction: 0..3, anything else reads and writes as 0.
    for (int stored : {0, 3, 4, 255}) {
        mdu.RecipeOverviewInstruction = static_cast<uint8_t>(stored);
        EXPECT_EQ(mdu_getRecipeOverviewInstruction(), stored <= 3 ? stored : 0) << stored;
    }
    // The setter applies the same range as the getter, so an out-of-range instruction is stored as
    // 0 and not as 7.
    mdu_setRecipeOverviewInstruction(static_cast<T_MAIN_INSTRUCTION>(7));
    EXPECT_EQ(mdu.RecipeOverviewInstruction, 0);
    mdu_setRecipeOverviewInstruction(MAIN_INSTRUCTION_CHOOSE_AND_PAY);
    EXPECT_EQ(mdu.RecipeOverviewInstruction, 2);

    // The menu key is stored inverted.
    mdu_setMenuAlwaysAccessible(true);
    EXPECT_EQ(mdu.MenuKeyAccess, 0);
    EXPECT_TRUE(mdu_getMenuAlwaysAccessible());
    mdu_setMenuAlwaysAccessible(false);
    EXPECT_EQ(mdu.MenuKeyAccess, 1);
    EXPECT_FALSE(mdu_getMenuAlwaysAccessible());

    // Backlight reads at least 15 below 16.
    for (int stored = 0; stored <= 17; stored++) {
        mdu.BacklightPwm = static_cast<uint8_t>(stored);
        EXPECT_EQ(mdu_getBacklightPwm(), stored < 16 ? 15 : stored) << stored;
    }
    mdu.BacklightPwm = 255;
    EXPECT_EQ(mdu_getBacklightPwm(), 255);

    // Theme 5 or more reads 0.
    for (int stored : {0, 4, 5, 200}) {
        mdu.CustomTheme = static_cast<uint8_t>(stored);
        EXPECT_EQ(mdu_getTheme(), stored < 5 ? stored : 0) << stored;
    }
}

TEST_F(SettingsTest, CurrencySymbolIsTheTokenWhenStoredOrWhenPaymentIsOnlyByExternalRelease) {
    // Symbol 6 is the token. It replaces the stored symbol when external release is on and the
    // payment system does not read as MDB. In the fourth row the payment byte 3 reads as none, but
    // external release is off, so the stored 2 stands.
    const struct {
        uint8_t stored, payment, externalRelease, expected;
    } cases[] = {
        {2, 2, 1, 2},  // MDB with external release: the stored symbol
        {2, 1, 1, 6},  // G13 with external release: only external release
        {2, 0, 1, 6},  // none with external release
        {2, 3, 0, 2},  // none without external release
        {6, 2, 0, 6},  // stored token
    };
    for (const auto& c : cases) {
        mdu.CurrencySymbolSelect = c.stored;
        mdu.PaymentSystem = c.payment;
        mdu.ExternalRelease = c.externalRelease;
        EXPECT_EQ(mdu_getCurrencySymbolSelect(), c.expected) << int(c.stored) << " " << int(c.payment);
        // The token test follows the symbol in effect, not the stored byte: the second row stores
        // 2 and still counts as token.
        EXPECT_EQ(mdu_currentSymbolToken(), c.expected == 6);
    }
}

TEST_F(SettingsTest, BitFieldSettersTouchOnlyTheirBits) {
    // The high nibble is preset so that a setter writing the whole byte would show. Bit 0 is the
    // refill message and bit 1 the per-ingredient switch: 0xF0 becomes 0xF2, then 0xF3, then 0xF1
    // when bit 1 is cleared.
    mdu.IoMachineRefill = 0xF0;
    mdu_setSendRefilledPerIngredient(true);
    EXPECT_EQ(mdu.IoMachineRefill, 0xF2);
    mdu_setSendRefilledMsg(true);
    EXPECT_EQ(mdu.IoMachineRefill, 0xF3);
    mdu_setSendRefilledPerIngredient(false);
    EXPECT_EQ(mdu.IoMachineRefill, 0xF1);
    EXPECT_TRUE(mdu_getSendRefilledMsg());
    EXPECT_FALSE(mdu_getSendRefilledPerIngredient());

    // Three switches share this byte: bit 0 for blend selection, bit 1 for the name of blend 1 and
    // bit 2 for the other name. Bit 7 is preset to reveal a write that goes too far. Setting bits
    // 0 and 1 gives 0x83.
    mdu.LinkBlendSelectActive = 0x80;
    mdu_setLinkBlendSelectActive(true);
    mdu_setUserBlendNameUsed(1, true);
    EXPECT_EQ(mdu.LinkBlendSelectActive, 0x83);
    // Traced from 0x83: blend 7 sets bit 2 for 0x87, then clearing blend 1 removes bit 1 and
    // leaves 0x85.
    mdu_setUserBlendNameUsed(7, true);  // any other blend: bit 2
    mdu_setUserBlendNameUsed(1, false);
    EXPECT_EQ(mdu.LinkBlendSelectActive, 0x85);
    EXPECT_TRUE(mdu_getUserBlendNameUsed(2));
    EXPECT_FALSE(mdu_getUserBlendNameUsed(1));
    setBlendActive(9);  // the access pair touches bit 0 only
    EXPECT_EQ(mdu.LinkBlendSelectActive, 0x85);
    // Clears bit 0 and leaves the name bit, so 0x85 becomes 0x84. Turning blend selection off does
    // not forget which names are in use.
    setBlendActive(0);
    EXPECT_EQ(mdu.LinkBlendSelectActive, 0x84);
}

TEST_F(SettingsTest, BlendNamesNeedTheirBitAndAName) {
    std::memcpy(mdu.BlendName1, "HOUSE", 5);
    // All 32 bytes are used, so the getter has to bound the text by the field width and add the
    // terminator itself; otherwise it would read on into the following bytes of the image.
    std::memset(mdu.BlendName2, 'D', sizeof mdu.BlendName2);  // no terminator
    // The name is present but its bit is still clear, so the result is null and not an empty
    // string. Callers have to test for null before they use a blend name.
    EXPECT_EQ(mdu_getBlendName(1), nullptr);
    mdu.LinkBlendSelectActive = 0x02;
    ASSERT_NE(mdu_getBlendName(1), nullptr);
    EXPECT_STREQ(mdu_getBlendName(1), "HOUSE");
    EXPECT_EQ(mdu_getBlendName(2), nullptr);
    mdu.LinkBlendSelectActive = 0x04;
    // Blend 3 falls back to the second name, as with the bits. The assert ends the test on null,
    // because building a std::string from a null pointer is undefined.
    ASSERT_NE(mdu_getBlendName(3), nullptr);
    EXPECT_EQ(std::string(mdu_getBlendName(3)), std::string(32, 'D'));
    // The bit stays set here; an empty first byte alone is enough to make the getter return null.
    mdu.BlendName2[0] = '\0';
    EXPECT_EQ(mdu_getBlendName(2), nullptr);
}

TEST_F(SettingsTest, ClockOptionsAreFourBitFieldsAndChangeOnlyOnARealChange) {
    // Each option has its own nibble in a little-endian 16-bit word: case in the lowest, then
    // numbers, dial and hand color. 3, 0, 0x1F & 0xF and 9 therefore combine to 0x9F03. Without
    // the mask, the extra bit of 0x1F would spill into the hand color.
    mdu_setScreenSaverClockOption(CLOCK_OPTION_CASE, 3);
    mdu_setScreenSaverClockOption(CLOCK_OPTION_DIAL, 0x1F);  // 4 bits kept
    mdu_setScreenSaverClockOption(CLOCK_OPTION_HANDCOLOR, 9);
    EXPECT_EQ(rec_get16(mdu.clockScreenSaverOptions), 0x9F03);
    EXPECT_EQ(mdu_getScreenSaverClockOption(CLOCK_OPTION_CASE), 3);
    EXPECT_EQ(mdu_getScreenSaverClockOption(CLOCK_OPTION_NUMBERS), 0);
    EXPECT_EQ(mdu_getScreenSaverClockOption(CLOCK_OPTION_DIAL), 0xF);
    EXPECT_EQ(mdu_getScreenSaverClockOption(static_cast<T_CLOCK_OPTION>(4)), 0);

    // Writing the value already stored must leave the flag down, and so must an option past the
    // last one, which is ignored on writing and reads as 0.
    mduChanged = false;
    mdu_setScreenSaverClockOption(CLOCK_OPTION_CASE, 3);
    mdu_setScreenSaverClockOption(static_cast<T_CLOCK_OPTION>(4), 5);
    EXPECT_EQ(rec_get16(mdu.clockScreenSaverOptions), 0x9F03);
    EXPECT_FALSE(mduChanged);

    // A direct write to the field does not raise the flag, so the two setter calls below are
    // judged on their own: the same type leaves it down and a different one raises it.
    mdu.ScreensaverType = SCREENSAVER_CLOCK;
    mdu_setScreensaverType(SCREENSAVER_CLOCK);
    EXPECT_FALSE(mduChanged);
    mdu_setScreensaverType(SCREENSAVER_SLIDESHOW);
    EXPECT_TRUE(mduChanged);
    EXPECT_EQ(mdu_getScreensaverType(), SCREENSAVER_SLIDESHOW);
}

TEST_F(SettingsTest, AccessPairsOfTheLinkSettingsStoreZeroOrOne) {
    // The field pointers refer to the live mdu image, so the byte is checked without going through
    // a getter that might hide a stored 5.
    const struct {
        const char* name;
        void (*set)(uint8_t);
        const uint8_t* field;
    } cases[] = {{"DirectChoice", setDirectChoiceEnabled, &mdu.DirectChoice},
                 {"LinkCupSelectActive", setCupSizeActive, &mdu.LinkCupSelectActive},
                 {"LinkMilkSugarActive", setMilkSugarActive, &mdu.LinkMilkSugarActive}};
    for (const auto& c : cases) {
        c.set(5);
        EXPECT_EQ(*c.field, 1) << c.name;
        c.set(0);
        EXPECT_EQ(*c.field, 0) << c.name;
    }
    // Eco mode does not reduce its value to 0 or 1 as the three pairs above do, so a caller
    // passing 5 gets 5 stored.
    setEnergySafeMode(5);  // a plain byte
    EXPECT_EQ(mdu.EcoMode, 5);
}

TEST_F(SettingsTest, SettersMarkTheirImage) {
    // Each setter raises the flag of the image it edits and leaves the other alone. The boiler
    // temperature belongs to mdu, while canister weights and ingredient factors belong to mvu.
    setBoilerTemperature(90);
    EXPECT_TRUE(mduChanged);
    EXPECT_FALSE(mvuChanged);
    mduChanged = false;
    setCanisterWeight3(1200);
    setFactorIngredientFactor6(44);
    EXPECT_TRUE(mvuChanged);
    EXPECT_FALSE(mduChanged);
    EXPECT_EQ(rec_get16(mvu.variant.Canister3Weight), 1200);
    EXPECT_EQ(mvu.variant.FactorTimeToGramsIngredient6, 44);
    // The id route takes a wider value than the field holds. Eco mode has no limits, so 0x1234 is
    // accepted and cut down to 0x34 and not refused.
    EXPECT_TRUE(mdu_writeSettingById(MDU_ECOMODE_ENABLED_ACCESS, 0x1234));  // low 8 bits
    EXPECT_EQ(getEnergySafeMode(), 0x34);
}

// ---------------------------------------------------------------- guards

TEST_F(SettingsTest, CanisterGettersAndOtherIndexedGettersGuardTheirIndex) {
    // Fills six neighbouring fields by offset from the first one: factors and name indexes one
    // byte apart, weights two bytes apart. This relies on the record keeping the six of a kind
    // together and in order. The different bases 10, 1000 and 20 expose a getter that reads the
    // wrong group.
    for (int i = 0; i < 6; i++) {
        uint8_t* v = reinterpret_cast<uint8_t*>(&mvu.variant);
        v[offsetof(modelVariantMvd_s, FactorTimeToGramsIngredient1) + i] = static_cast<uint8_t>(10 + i);
        rec_set16(v + offsetof(modelVariantMvd_s, Canister1Weight) + 2 * i, static_cast<uint16_t>(1000 + i));
        v[offsetof(modelVariantMvd_s, ContentCanister1) + i] = static_cast<uint8_t>(20 + i);
    }
    // contents 1, 2, 3, 4, 5, 7 in 3-bit fields
    rec_set32(mvu.variant.CanisterRangeConfiguration, 1u | 2u << 3 | 3u << 6 | 4u << 9 | 5u << 12 | 7u << 15);
    const uint8_t contents[6] = {1, 2, 3, 4, 5, 7};
    for (uint8_t i = 0; i < 6; i++) {
        EXPECT_EQ(mdu_getIngredientSpeed(i), 10 + i);
        EXPECT_TRUE(mdu_canisterExists(i));
        EXPECT_EQ(mdu_getCanisterWeight(i), 1000 + i);
        EXPECT_EQ(mdu_getCanisterNameIndex(i), 20 + i);
        EXPECT_EQ(mdu_getCanisterContent(i), contents[i]);
        const T_BYTE_PARAM_ACCESS* a = mdu_getIngredientCalibrationAccess(i);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->get(), 10 + i);
    }
    // 6 is the first index past the end and 255 the largest a uint8_t can hold. Numeric getters
    // answer 0, which a caller cannot tell from a stored 0, so mdu_canisterExists is the way to
    // distinguish them. The calibration access answers null and must be tested before use.
    for (uint8_t i : {6, 7, 255}) {
        EXPECT_EQ(mdu_getIngredientSpeed(i), 0) << int(i);
        EXPECT_FALSE(mdu_canisterExists(i));
        EXPECT_EQ(mdu_getCanisterWeight(i), 0);
        EXPECT_EQ(mdu_getCanisterNameIndex(i), 0);
        EXPECT_EQ(mdu_getCanisterContent(i), 0);
        EXPECT_EQ(mdu_getIngredientCalibrationAccess(i), nullptr);
    }
    // Indexes count from 0 while the field names count from 1, so index 2 edits the field of
    // ingredient 3.
    mdu_getIngredientCalibrationAccess(2)->set(77);
    EXPECT_EQ(mvu.variant.FactorTimeToGramsIngredient3, 77);
    EXPECT_EQ(mdu_getVariantCanisterNameIndex(nullptr, 0), 0);

    // With the three switches on, the false for option 3 can come only from the check of the
    // option value and not from a cleared byte.
    mdu.EnableQuickResetCounters = 1;
    mdu.EnableQuickRecipe = 1;
    mdu.EnableFreeDispense = 1;
    EXPECT_TRUE(mdu_getEnabledInOperatorMenu(OPERATOR_PAYMENT_STATUS));
    EXPECT_FALSE(mdu_getEnabledInOperatorMenu(static_cast<T_OPERATOR_OPTION>(3)));
    mdu_setEnabledInOperatorMenu(OPERATOR_QUICK_RECIPE, false);
    EXPECT_EQ(mdu.EnableQuickRecipe, 0);
}

TEST_F(SettingsTest, ShowOptionsAndTheFlagButton) {
    // Listed in the order of the option numbers, which start at 0. Reordering the options breaks
    // this mapping, and the loop then names the first option that lands on the wrong field.
    uint8_t* const fields[10] = {&mdu.ShowBrandName,       &mdu.ShowClock,          &mdu.ShowCredit,
                                 &mdu.ShowCupLogo,         &mdu.ShowAllergyInfo,    &mdu.ShowNutritionialInfo,
                                 &mdu.ShowRecipeRepeat,    &mdu.ScreensaverShowTouchIcon,
                                 &mdu.ScreensaverShowTouchText, &mdu.ShowFlagButton};
    for (uint8_t option = 0; option < 10; option++) {
        // Cleared on each turn so that a 1 left by the previous option cannot satisfy the check.
        std::memset(&mdu, 0, sizeof mdu);
        mdu_setShowOption(option, true);
        EXPECT_EQ(*fields[option], 1) << int(option);
        EXPECT_TRUE(mdu_mustShow(option));
    }
    // Compares the whole image, because an unguarded option 10 could write to a byte outside the
    // ten fields above.
    T_MDU before = mdu;
    mdu_setShowOption(10, true);
    EXPECT_EQ(std::memcmp(&before, &mdu, sizeof mdu), 0);
    EXPECT_FALSE(mdu_mustShow(10));

    std::memset(&mdu, 0, sizeof mdu);
    // The flag button needs both its show option and at least one optional language; the steps
    // below take away one condition at a time.
    mdu.ShowFlagButton = 1;
    EXPECT_FALSE(mdu_getFlagIconVisible());  // no optional language
    mdu_addOptionalLanguage(4);
    EXPECT_TRUE(mdu_getFlagIconVisible());
    mdu.ShowFlagButton = 0;
    EXPECT_FALSE(mdu_getFlagIconVisible());
}

// ---------------------------------------------------------------- optional languages

TEST_F(SettingsTest, OptionalLanguagesStayCompact) {
    // Five slots of 5 bits fill bits 0 to 24, so 31 is the largest language that fits. The upper
    // seven bits are preset to show that adding and removing leave them alone.
    rec_set32(mdu.temporaryLanguages, 0xFE000000u);  // bits 25..31 are not ours
    for (uint8_t l : {3, 7, 9, 12, 31}) mdu_addOptionalLanguage(l);
    EXPECT_EQ(mdu_getNoOfOptionalLanguages(), 5);
    uint32_t full = rec_get32(mdu.temporaryLanguages);
    // The list is full, so the request is dropped without an error. A caller who needs to know has
    // to look the language up afterwards, and gets -1 when it was not added.
    mdu_addOptionalLanguage(5);  // a sixth changes nothing
    EXPECT_EQ(rec_get32(mdu.temporaryLanguages), full);
    EXPECT_EQ(mdu_getIndexOfOptionalLanguage(31), 4);
    EXPECT_EQ(mdu_getIndexOfOptionalLanguage(5), -1);
    EXPECT_EQ(full >> 25, 0x7Fu);

    const uint8_t three[5] = {3, 7, 9, 0, 0};
    // Replaces the whole list: 12 and 31 from the earlier five are gone, and 0 marks a free slot.
    arrayToOptionalLanguages(three);
    // The 9 moves from slot 2 down to slot 1 and slot 2 becomes 0. Without closing the gap, the
    // free slot would sit in the middle of the list.
    mdu_removeOptionalLanguage(7);  // the second of three
    const uint8_t expected[5] = {3, 9, 0, 0, 0};
    for (uint8_t j = 0; j < 5; j++) EXPECT_EQ(mdu_getOptionalLanguage(j), expected[j]) << int(j);
    EXPECT_EQ(mdu_getIndexOfOptionalLanguage(9), 1);
    EXPECT_EQ(mdu_getNoOfOptionalLanguages(), 2);
    EXPECT_EQ(mdu_getOptionalLanguage(5), 0);
    // A new language takes the first free slot, here 2, right behind 3 and 9.
    mdu_addOptionalLanguage(20);
    EXPECT_EQ(mdu_getIndexOfOptionalLanguage(20), 2);
    EXPECT_EQ(rec_get32(mdu.temporaryLanguages) >> 25, 0x7Fu);
}

// ---------------------------------------------------------------- PINs

TEST_F(SettingsTest, PinsReadNonDigitsAsZeroAndStoreTheLastFiveDigits) {
    // A PIN is stored as five ASCII digits without a terminator. A character that is not a digit
    // counts as 0 in its own place, so 1a345 reads as 10345 and 9999x as 99990; the other digits
    // keep their weight.
    const struct {
        const char* stored;
        uint32_t value;
    } reads[] = {{"12345", 12345}, {"1a345", 10345}, {"00000", 0}, {"9999x", 99990}, {"     ", 0}};
    for (const auto& c : reads) {
        std::memcpy(mdu.PinCodeOperatorMenu, c.stored, 5);
        EXPECT_EQ(mdu_getOperatorPin(), c.value) << c.stored;
    }
    // Values are padded with zeros on the left and reduced modulo 100000, so 123456 becomes 23456.
    // A setter does not refuse a number that is too long, so a caller has to check the length
    // before this point. The value above 2^31 shows that the arithmetic is unsigned.
    const struct {
        uint32_t value;
        const char* stored;
    } writes[] = {{7, "00007"}, {4321, "04321"}, {99999, "99999"}, {123456, "23456"}, {4000000000u, "00000"}};
    struct Pin {
        void (*set)(uint32_t);
        uint32_t (*get)();
        // Points into the live image and has no terminator, so it has to be read with an explicit
        // length of 5.
        const char* field;
    } pins[] = {{mdu_setOperatorPin, mdu_getOperatorPin, mdu.PinCodeOperatorMenu},
                {mdu_setServicePin, mdu_getServicePin, mdu.PinCodeServiceMenu},
                {mdu_setFreeVendPin, mdu_getFreeVendPin, mdu.PinCodeFreeVend},
                {mdu_setReleasePin, mdu_getReleasePin, mdu.PinCodeRecipe}};
    for (const Pin& p : pins) {
        for (const auto& c : writes) {
            mduChanged = false;
            p.set(c.value);
            EXPECT_EQ(std::string(p.field, 5), c.stored);
            EXPECT_EQ(p.get(), c.value % 100000);
            EXPECT_TRUE(mduChanged);
        }
    }
    // SetUp left this field zeroed, so a digit here would mean that one of the four setters had
    // written into the wrong PIN.
    EXPECT_EQ(mdu.PinCodeServicePLus[0], '\0');
    std::memcpy(mdu.PinCodeServicePLus, "55x55", 5);
    EXPECT_EQ(mdu_getServicePlusPincode(), 55055u);
    EXPECT_TRUE(capturedLog().empty());  // no PIN ever reaches the log
}

// ---------------------------------------------------------------- texts and names

TEST_F(SettingsTest, TextsAreReadAndWrittenBounded) {
    // The fields are filled to their last byte, so the getter has to stop at the field width: 32
    // for the names and 30 for the location. For the location, reading further would leave the mdu
    // image.
    std::memset(mdu.DealerName, 'N', 32);  // no terminator
    std::memset(mdu.DealerEmail, 'E', 32);
    std::memset(mdu.MachineLocation, 'L', 30);  // ends at the last byte of mdu
    EXPECT_EQ(std::string(mdu_getString(MDU_DEALER_NAME_ACCESS)), std::string(32, 'N'));
    EXPECT_EQ(std::string(mdu_getString(MDU_MACHINE_LOCATION_ACCESS)), std::string(30, 'L'));
    EXPECT_STREQ(mdu_getString(MDU_DEALER_TELEPHONE_ACCESS), "");
    // An id that is not a text yields an empty string and not null, so the result can be printed
    // without a check.
    EXPECT_STREQ(mdu_getString(MDU_BOILERTEMPERATURE_ACCESS), "");

    // Longer than both field widths, so the same text exercises the cut at 32 and at 30 bytes.
    std::string long40(40, 'x');
    mdu_setString(MDU_DEALER_TELEPHONE_ACCESS, long40.c_str());
    // The telephone keeps 31 characters and a terminator in its 32 bytes. The location below
    // differs: it uses all 30 bytes for text and has no terminator in the image, so it must be
    // read through mdu_getString or with a length.
    EXPECT_EQ(std::string(mdu.DealerTelephone, 31), std::string(31, 'x'));
    EXPECT_EQ(mdu.DealerTelephone[31], '\0');
    EXPECT_EQ(mdu.DealerEmail[0], 'E');  // the next field is untouched
    mdu_setString(MDU_DEALER_NAME_ACCESS, "ACME");
    EXPECT_EQ(std::string(mdu.DealerName, 5), std::string("ACME\0", 5));
    // This byte held an N before the call. Finding zero here shows that the setter reaches the end
    // of the field even for a short text.
    EXPECT_EQ(mdu.DealerName[31], '\0');
    mdu_setString(MDU_MACHINE_LOCATION_ACCESS, long40.c_str());
    EXPECT_EQ(std::string(mdu.MachineLocation, 30), std::string(30, 'x'));
    EXPECT_EQ(std::string(mdu_getString(MDU_MACHINE_LOCATION_ACCESS)), std::string(30, 'x'));
    // A short text after a full one must not bring back the tail of the old one.
    mdu_setString(MDU_MACHINE_LOCATION_ACCESS, "HALL 2");
    EXPECT_STREQ(mdu_getString(MDU_MACHINE_LOCATION_ACCESS), "HALL 2");

    mduChanged = false;
    // A copy of the whole image, since a wrong id could damage a field other than the texts.
    T_MDU before = mdu;
    mdu_setString(MDU_BOILERTEMPERATURE_ACCESS, "x");
    EXPECT_EQ(std::memcmp(&before, &mdu, sizeof mdu), 0);
    EXPECT_FALSE(mduChanged);
}

TEST_F(SettingsTest, NamesComeBackTerminated) {
    // Both names fill their 32 bytes without a terminator, so the getters must supply one. The
    // variant letter is upper-cased, which turns v into V.
    std::memset(mdu.header.ModelName, 'M', 32);
    std::memset(mvu.variant.VariantName, 'v', 32);
    EXPECT_EQ(std::string(mdu_getModelName()), std::string(32, 'M'));
    EXPECT_EQ(std::string(mdu_getVariantName()), std::string(32, 'v'));
    EXPECT_STREQ(mdu_getVariantLetter(), "V");

    // The check is case-sensitive, so the lower-case form of the first name is not a duo model,
    // and the shortened name 63BB is not enough either.
    const struct {
        const char* model;
        bool duo;
    } models[] = {{"63BBD001", true}, {"42SxS001", false}, {"63BB", false}, {"63bbd001", false}};
    for (const auto& c : models) {
        // Clears the tail first. Otherwise 63BB would be copied over 42SxS001 and keep its last
        // four characters.
        std::memset(mdu.header.ModelName, 0, 32);
        std::memcpy(mdu.header.ModelName, c.model, std::strlen(c.model));
        EXPECT_EQ(mdu_isDuoModel(), c.duo) << c.model;
    }
    std::memset(mvu.variant.VariantName, 0, 32);
    // Copies 14 characters without a terminator; the cleared field supplies it. The letter is the
    // a in fifth place, returned as A. The three-character name below has no fifth character and
    // gives an empty string.
    std::memcpy(mvu.variant.VariantName, "42Sxa-STANDARD", 14);
    EXPECT_STREQ(mdu_getVariantLetter(), "A");
    std::memset(mvu.variant.VariantName, 0, 32);
    std::memcpy(mvu.variant.VariantName, "42S", 3);
    EXPECT_STREQ(mdu_getVariantLetter(), "");
}

// ---------------------------------------------------------------- settings by id

struct PartRow {
    uint16_t id;
    bool isByte;
    const void* get;
    const void* set;
    T_MDM_LIMITS limit;
};

#define B(id, g, s, l) {id, true, reinterpret_cast<const void*>(g), reinterpret_cast<const void*>(s), l}
#define W(id, g, s, l) {id, false, reinterpret_cast<const void*>(g), reinterpret_cast<const void*>(s), l}
// Some limits serve two settings: the rinse and clean counters share theirs, as do the slideshow
// and brew screen times. Changing such a triple in mdm therefore moves the range of both settings.
// Rows with MDM_NO_LIMITS accept a value without a range check.
const PartRow partRows[] = {
    B(112, getBoilerTemperature, setBoilerTemperature, MDM_BOILTEMPERATURE_LIMITS),
    B(113, getBoilerHysteresis, setBoilerHysteresis, MDM_TEMPERATUREHYST_LIMITS),
    B(114, getTemperatureBlock, setTemperatureBlock, MDM_DISPENSEBLOCK_LIMITS),
    B(115, getTemperatureRelease, setTemperatureRelease, MDM_DISPENSERELEASE_LIMITS),
    B(116, getStandbyTemperature, setStandbyTemperature, MDM_TEMPERATURESTBY_LIMITS),
    B(117, getPostHeatingTime, setPostHeatingTime, MDM_POSTHEATINGTIME_LIMITS),
    B(118, getEcoBoilerTemp, setEcoBoilerTemp, MDM_ECOBOILTEMPERATURE_LIMITS),
    W(127, getAcceptationLimit, setAcceptationLimit, MDM_ACCEPTATIONLIMIT_LIMITS),
    B(128, getPointPosition, setPointPosition, MDM_POINTPOSITION_LIMITS),
    B(135, getExternalReleaseTime, setExternalReleaseTime, MDM_EXTERNALRELEASETIME_LIMITS),
    B(137, getFreeDispenseCups, setFreeDispenseCups, MDM_FREEDISPENSECUP_LIMITS),
    B(138, mdu_getFreeDispenseMinutes, setFreeDispenseMinutes, MDM_FREEDISPENSETIME_LIMITS),
    B(146, getCashlessTimeout, setCashlessTimeout, MDM_MDBTIMEOUTCASHLESS_LIMITS),
    W(149, getRinseCups, setRinseCups, MDM_RINSECUPS_LIMITS),
    B(150, getRinseDays, setRinseDays, MDM_RINSEDAYS_LIMITS),
    W(151, getCleanCups, setCleanCups, MDM_RINSECUPS_LIMITS),
    B(152, getCleanDays, setCleanDays, MDM_RINSEDAYS_LIMITS),
    W(154, getExtraFanTime, setExtraFanTime, MDM_EXTRAFANTIME_LIMITS),
    B(155, getIdleFanSpeed, setIdleFanSpeed, MDM_IDLEFANSPEED_LIMITS),
    B(156, getBusyFanSpeed, setBusyFanSpeed, MDM_BUSYFANSPEED_LIMITS),
    B(165, getDirectChoiceEnabled, setDirectChoiceEnabled, MDM_NO_LIMITS),
    B(175, mdu_getBacklightPwm, setBacklightPwm, MDM_BACKLIGHTPWM_LIMITS),
    B(182, getMilkSugarActive, setMilkSugarActive, MDM_NO_LIMITS),
    B(183, getCupSizeActive, setCupSizeActive, MDM_NO_LIMITS),
    B(186, getBlendActive, setBlendActive, MDM_NO_LIMITS),
    B(189, getEnergySafeMode, setEnergySafeMode, MDM_NO_LIMITS),
    B(190, getEcoCoolDownTime, setEcoCoolDownTime, MDM_ECOCOOLDOWNTIME_LIMITS),
    B(194, getScreenSaverTime, setScreenSaverTime, MDM_SCREENSAVERTIMER_LIMITS),
    B(197, getSlideshowIdleTime, setSlideshowIdleTime, MDM_SLIDESHOWIDLETIME_LIMITS),
    B(199, getScreenSaverTransitionTime, setScreenSaverTransitionTime, MDM_SLIDESTRANSITTIME_LIMITS),
    B(203, getBrewScreenSlideInterval, setBrewScreenSlideInterval, MDM_SLIDESHOWIDLETIME_LIMITS),
    B(205, getBrewScreenTransitionTime, setBrewScreenTransitionTime, MDM_SLIDESTRANSITTIME_LIMITS),
    B(211, getSystemVolume, setSystemVolume, MDM_SYSTEMVOLUME_LIMITS),
    W(218, getServiceLiters, setServiceLiters, MDM_SERVICELITERS_LIMITS),
    B(219, getServiceMonths, setServiceMonths, MDM_SERVICEMONTHS_LIMITS),
    B(225, getDispenseLedPwmEco, setDispenseLedPwmEco, MDM_LEDECO_LIMITS),
    B(227, getRecipeReadyDelayTime, setRecipeReadyDelayTime, MDM_RECIPE_READY_DELAY_LIMITS),
    W(250, getCanisterWeight1, setCanisterWeight1, MDM_CANISTERWEIGHT_LIMITS),
    W(251, getCanisterWeight2, setCanisterWeight2, MDM_CANISTERWEIGHT_LIMITS),
    W(252, getCanisterWeight3, setCanisterWeight3, MDM_CANISTERWEIGHT_LIMITS),
    W(253, getCanisterWeight4, setCanisterWeight4, MDM_CANISTERWEIGHT_LIMITS),
    W(254, getCanisterWeight5, setCanisterWeight5, MDM_CANISTERWEIGHT_LIMITS),
    W(255, getCanisterWeight6, setCanisterWeight6, MDM_CANISTERWEIGHT_LIMITS),
};
#undef B
#undef W
// Text settings have no byte or word access, so they are kept apart from partRows and counted as
// the 4 in the size check below.
const uint16_t textIds[] = {176, 177, 178, 238};

TEST_F(SettingsTest, TheIdTableMatchesThePartRowByRow) {
    // The loop can only find faults in rows listed here. The count catches the opposite case, a
    // row added to the id table but not to this list.
    EXPECT_EQ(sizeof partRows / sizeof partRows[0] + 4, static_cast<size_t>(MDU_ACCESS_COUNT));
    for (const PartRow& r : partRows) {
        SCOPED_TRACE(r.id);
        T_MDU_SETTING s;
        ASSERT_TRUE(mdu_getMduSettingData(r.id, &s));
        EXPECT_EQ(s.isByte, r.isByte);
        if (r.isByte) {
            const T_BYTE_PARAM_ACCESS* a = mdu_getByteParameterAccess(r.id);
            // Both lookups must return the same object, not just equal contents. The assert also
            // stops the test before a mismatched pointer is dereferenced.
            ASSERT_EQ(a, s.byteAccess);
            EXPECT_EQ(reinterpret_cast<const void*>(a->get), r.get);
            EXPECT_EQ(reinterpret_cast<const void*>(a->set), r.set);
            EXPECT_EQ(mdu_getWordParameterAccess(r.id), nullptr);
        } else {
            const T_WORD_PARAM_ACCESS* a = mdu_getWordParameterAccess(r.id);
            ASSERT_EQ(a, s.wordAccess);
            EXPECT_EQ(reinterpret_cast<const void*>(a->get), r.get);
            EXPECT_EQ(reinterpret_cast<const void*>(a->set), r.set);
            EXPECT_EQ(mdu_getByteParameterAccess(r.id), nullptr);
        }
        EXPECT_EQ(mdu_getSettingLimitId(r.id), r.limit);
        // The limits pointer is null exactly for rows without limits, so code using a setting has
        // to test it first. It is set for the others even though mdm is zeroed here.
        EXPECT_EQ(s.limits == nullptr, r.limit == MDM_NO_LIMITS);
        // The row's field is the field its accessors edit.
        const T_RECORD_FIELD* f = mdu_accessField(mdu_findAccess(r.id));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->width, r.isByte ? 1 : 2);
    }
    // These ids are in the table, so mdu_findAccess succeeds, but the numeric lookup refuses them.
    // A failed mdu_getMduSettingData therefore does not mean that the id is unknown.
    for (uint16_t id : textIds) {
        T_MDU_SETTING s;
        EXPECT_FALSE(mdu_getMduSettingData(id, &s)) << id;
        ASSERT_NE(mdu_findAccess(id), nullptr);
        EXPECT_EQ(mdu_findAccess(id)->kind, MDU_KIND_TEXT);
    }
    // Ids just outside used ranges, such as 111 before 112 and 119 after 118. 256 would turn into
    // 0 if an id were cut to eight bits.
    for (uint16_t id : {0, 111, 119, 240, 256, 1000}) {
        T_MDU_SETTING s;
        EXPECT_FALSE(mdu_getMduSettingData(id, &s)) << id;
        EXPECT_EQ(mdu_getByteParameterAccess(id), nullptr);
    }
}

TEST_F(SettingsTest, EveryAccessPairEditsItsRowsField) {
    // Walks the real table and not the expected list, so a new row is covered without touching
    // this test. It catches a row whose accessors edit one field while its name leads to another.
    for (const T_MDU_ACCESS_ROW& row : mdu_accessTable) {
        if (row.kind == MDU_KIND_TEXT) continue;
        SCOPED_TRACE(row.id);
        std::memset(&mdu, 0, sizeof mdu);
        std::memset(&mvu, 0, sizeof mvu);
        const T_RECORD_FIELD* f = mdu_accessField(&row);
        ASSERT_NE(f, nullptr);
        // Offsets of variant fields count from mvu.variant and the others from mdu, so the base
        // has to be chosen per row before an offset is used.
        uint8_t* base = row.variantField ? reinterpret_cast<uint8_t*>(&mvu.variant) : reinterpret_cast<uint8_t*>(&mdu);
        if (row.kind == MDU_KIND_BYTE) {
            // The value is 1 because the switch setters turn a larger number into 1. The byte is
            // read from the image and not through the getter, since the backlight getter would
            // return 15 for a stored 1.
            row.byteAccess.set(1);
            EXPECT_EQ(base[f->offset], 1);
        } else {
            // The two bytes differ, so a swapped order or a write of one byte shows up. The pair
            // does no range check: the value is kept although the limits in mdm are zero.
            row.wordAccess.set(0x1234);
            EXPECT_EQ(rec_get16(base + f->offset), 0x1234);
            EXPECT_EQ(row.wordAccess.get(), 0x1234);
        }
    }
}

TEST_F(SettingsTest, WritingByIdChecksTheLimitsButNotTheStep) {
    // The order is minimum, maximum, step. The two-byte maximum of the canister weight is stored
    // low byte first: 0x10, 0x27 is 0x2710, which is 10000.
    mdm.TemperatureBoiler = {5, 95, 5};
    mdm.TemperatureStandby = {5, 70, 5};  // can be off
    mdm.CanisterWeight = {1, {0x10, 0x27}, 50};  // max 10000
    // Rows depend on their order: stored is the content after the call, so a refused row repeats
    // what the last accepted row for that id left behind. After 93 is accepted, the refused 96, 4
    // and 0 must all leave 93. The value is signed and 32 bits wide so that -1 and 10001 reach the
    // check unchanged.
    const struct {
        uint16_t id;
        int32_t value;
        bool accepted;
        uint16_t stored;
    } cases[] = {
        {MDU_BOILERTEMPERATURE_ACCESS, 93, true, 93},  // off-step accepted
        {MDU_BOILERTEMPERATURE_ACCESS, 96, false, 93},
        {MDU_BOILERTEMPERATURE_ACCESS, 4, false, 93},
        {MDU_BOILERTEMPERATURE_ACCESS, 0, false, 93},  // min 5, no "off"
        {MDU_STANDBYTEMPERATURE_ACCESS, 0, true, 0},   // min 5, "off" allowed
        {MDU_STANDBYTEMPERATURE_ACCESS, 71, false, 0},
        {MDU_STANDBYTEMPERATURE_ACCESS, -1, false, 0},
        {MDU_CANISTER2WEIGHT_ACCESS, 10000, true, 10000},
        {MDU_CANISTER2WEIGHT_ACCESS, 10001, false, 10000},
        {MDU_ECOMODE_ENABLED_ACCESS, 0x1234, true, 0x34},  // no limits: low 8 bits
        {MDU_DIRECT_CHOICE_ACCESS, 7, true, 1},
        {MDU_DEALER_NAME_ACCESS, 1, false, 0},  // not a byte or word setting
        {300, 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(mdu_writeSettingById(c.id, c.value), c.accepted) << c.value;
        uint16_t now = 0;
        // The dealer name and id 300 cannot be read as numbers, so this is false for them and the
        // 0 in their stored column is not compared.
        if (mdu_readSettingById(c.id, &now)) {
            EXPECT_EQ(now, c.stored) << c.value;
        }
    }
}

}  // namespace
