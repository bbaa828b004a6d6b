// The provisioning record: getters only, refusals with a warning, and no
// code in the log.
#include <cstring>

#include "config/provisioning.h"
#include "config_fixture.h"
#include "src/diagLog.h"

using namespace config_test;

namespace {

// Compiles the record from the JSON data, so the expected PIN in the test below has to match that
// source.
Bytes sampleProvisioning() {
    return datatools::compileProvisioning(std::string(TAVRO_DATA_DIR) + "/provisioning.json");
}

}  // namespace

TEST_F(ConfigTest, ProvisioningFromTheRomFileSystem) {
    // With nothing stored yet, both the load and the getter must fail.
    EXPECT_FALSE(prov_load());
    uint32_t code = 1;
    EXPECT_FALSE(prov_getDefaultHiddenMenuPin(&code));
    store("provisioning", sampleProvisioning(), 0xC000);
    ASSERT_TRUE(prov_load());
    ASSERT_TRUE(prov_getDefaultHiddenMenuPin(&code));
    EXPECT_EQ(code, 52619u);
    EXPECT_TRUE(prov_getMakerCode(&code));
    // Entries of a fallback table count from 1 to 20; 0 and 21 are refused.
    for (int t = 0; t < PROV_TABLE_COUNT; t++) {
        EXPECT_FALSE(prov_getFallbackCode(static_cast<T_PROVISIONING_TABLE>(t), 0, &code));
        EXPECT_TRUE(prov_getFallbackCode(static_cast<T_PROVISIONING_TABLE>(t), 1, &code));
        EXPECT_TRUE(prov_getFallbackCode(static_cast<T_PROVISIONING_TABLE>(t), 20, &code));
        // This is the code of entry 20. At least 10000 means that it really has five digits, with
        // no leading zero.
        EXPECT_GE(code, 10000u);
        EXPECT_FALSE(prov_getFallbackCode(static_cast<T_PROVISIONING_TABLE>(t), 21, &code));
    }
    // Neither loading nor reading may write the PIN to the log.
    EXPECT_FALSE(loggedContaining("52619")) << logText();
}

// Damages a good record in one way at a time, so that each refusal has a single cause and its own
// warning.
TEST_F(ConfigTest, ProvisioningRefusals) {
    Bytes good = sampleProvisioning();
    struct Case {
        const char* what;
        Bytes data;
        const char* warning;
    } cases[] = {
        {"short", Bytes(good.begin(), good.end() - 1), "provisioning size is 410 instead of 411"},
        {"long", [&] { Bytes b = good; b.push_back(0); return b; }(), "provisioning size is 412 instead of 411"},
        {"version", [&] { Bytes b = good; b[0] = 2; return b; }(), "provisioning version 2 instead of 1"},
        {"letter", [&] { Bytes b = good; b[300] = 'x'; return b; }(), "provisioning holds a code that is not five digits"},
    };
    for (const Case& c : cases) {
        capturedLog().clear();
        // Loads the good record first, so the check that nothing is provisioned afterwards proves
        // that a refused load also drops the earlier record.
        ASSERT_TRUE(prov_loadFromData(good.data(), good.size()));
        EXPECT_FALSE(prov_loadFromData(c.data.data(), c.data.size())) << c.what;
        EXPECT_FALSE(prov_isProvisioned()) << c.what;
        EXPECT_TRUE(logged(LOG_CONFIG | LOG_WARNING, c.warning)) << c.what << "\n" << logText();
    }
}
