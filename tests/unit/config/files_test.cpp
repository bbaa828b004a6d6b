// Loading, migrating, restoring, saving, exporting and importing the user
// configuration over the real ROM file system.
#include <cstring>
#include <fstream>

#include "config/configFiles.h"
#include "config/modelFiles.h"
#include "config_fixture.h"
#include "drv/flashImage.h"
#include "romfs/romfs.h"
#include "src/diagLog.h"

using namespace config_test;

namespace {

const char* const SINGLE = "42SxS001";
// Variant A is at index 0 of the model's factory files and variant B at index 1.
const char* const VARIANT_A = "42SxA-STANDARD";
const char* const VARIANT_B = "42SxB-ESPRESSO";

constexpr uint16_t WARN = LOG_CONFIG | LOG_WARNING;
constexpr uint16_t NOTE = LOG_CONFIG | LOG_NOTICE;

uint16_t idOf(const recipe_s& r) { return rec_get16(r.Id); }

// The recipes of a factory variant block, as stored.
Bytes factoryRecipe(const std::string& model, int variant, int index) {
    // The step from recipe to recipe is the size given by the block, while the copy takes
    // RECIPE_SIZE bytes.
    const auto& m = sampleModel(model);
    T_RCD_BLOCK b;
    EXPECT_TRUE(rcd_getBlock(m.rcd.data(), m.rcd.size(), static_cast<uint16_t>(variant), &b));
    const uint8_t* r = b.recipes + static_cast<size_t>(index) * b.recipeSize;
    return Bytes(r, r + RECIPE_SIZE);
}

// A "user.rcu" image: header, block head and recipes of the given size.
Bytes userRcu(const std::string& model, const char* variant, const std::vector<Bytes>& recipes, uint8_t sizeByte,
              uint8_t revision = 4) {
    // Header and block head together take 69 bytes. Starting from zeros leaves the shorter names
    // terminated.
    Bytes f(HEADER_SIZE + RCD_VARIANT_SIZE, 0);
    // Header: layout version at 0, revision at 1, model name from 2, number of variants at 34. The
    // block head follows with the variant name, then the size byte at 32 and the recipe count at
    // 33.
    f[0] = 1;
    f[1] = revision;
    std::memcpy(&f[2], model.data(), model.size());
    f[34] = 1;
    std::memcpy(&f[HEADER_SIZE], variant, std::strlen(variant));
    f[HEADER_SIZE + 32] = sizeByte;
    f[HEADER_SIZE + 33] = static_cast<uint8_t>(recipes.size());
    for (const Bytes& r : recipes) f.insert(f.end(), r.begin(), r.end());
    return f;
}

// Factory recipe i has the Id 100 * (i + 1), and a copy adds its own number: 602 is copy 2 of the
// recipe at index 5. The argument is taken by value, so the caller's recipe keeps its Id.
Bytes withId(Bytes recipe, uint16_t id) {
    rec_set16(&recipe[offsetof(recipe_s, Id)], id);
    return recipe;
}

class UserConfigTest : public ConfigTest {
protected:
    void SetUp() override {
        // The base comes first: storing the factory files needs the file system it sets up.
        ConfigTest::SetUp();
        storeFactoryFiles(SINGLE);
    }
    // The user files of the single model's variant A, made as the model choice does.
    void createUserFiles() {
        ASSERT_TRUE(config_createDefaultSettings(SINGLE, VARIANT_A));
        // Drops the lines logged by the creation, so a test sees what its own steps log.
        capturedLog().clear();
    }
};

}  // namespace

// ---------------------------------------------------------------- start-up load

TEST_F(UserConfigTest, ModelChoiceThenStartUpLoadSucceeds) {
    createUserFiles();
    restart();
    // Cleared so that the 12 recipes checked below can only come from the stored file.
    std::memset(&rcu, 0, sizeof rcu);
    bool usedDefaults = false;
    ASSERT_TRUE(config_loadUserConfig(&usedDefaults)) << logText();
    EXPECT_FALSE(usedDefaults);
    EXPECT_EQ(rcu.variant.NrRecipes, 12);
    EXPECT_STREQ(mvu.variant.VariantName, VARIANT_A);
    EXPECT_EQ(std::memcmp(rcu.header.ModelName, SINGLE, 8), 0);
    EXPECT_TRUE(logged(NOTE, "Loaded user mdd: 42SxS001"));
    EXPECT_TRUE(logged(NOTE, "Loaded 12 recipes from user rcu"));
    EXPECT_TRUE(logged(LOG_CONFIG | LOG_DEBUG, "All model/variant files loaded succesfully"));
    EXPECT_FALSE(config_userConfigChanged());
}

TEST_F(UserConfigTest, ShortUserMduIsCompletedFromTheFactoryFileAndStoredAgain) {
    createUserFiles();
    // 30 bytes short of 603. The load takes the 573 bytes of the user file, fills the rest from
    // the factory file and writes the result back.
    Bytes shortMdu = resized(romFile("user.mdu"), 573);
    store("user.mdu", shortMdu);
    restart();
    ASSERT_TRUE(config_loadUserConfig(nullptr)) << logText();
    EXPECT_TRUE(logged(WARN, "mdu size is 573 instead of 603"));
    EXPECT_TRUE(logged(NOTE, "Appending settings (30b) to mdu"));
    Bytes stored = romFile("user.mdu");
    ASSERT_EQ(stored.size(), 603u);
    const Bytes& factory = sampleModel(SINGLE).mdd;
    EXPECT_TRUE(std::equal(factory.begin() + 573, factory.end(), stored.begin() + 573));
}

TEST_F(UserConfigTest, ShortFactoryMddCannotCompleteTheSettings) {
    // A factory file that is not whole: the short user file is not accepted
    // and the (short) factory settings are taken instead.
    Bytes factory = resized(sampleModel(SINGLE).mdd, 590);
    // Needs 603 bytes but holds 590, so it cannot supply the 30 bytes missing from the user file.
    store("42SxS001.mdd", factory, 0xC000);
    Bytes user = resized(sampleModel(SINGLE).mdd, 573);
    store("user.mdu", user);
    // A pattern that shows which bytes the load wrote: byte 595 lies behind the 590 of the factory
    // file and must keep it.
    std::memset(&mdu, 0xAB, sizeof mdu);
    ASSERT_FALSE(config_loadUserConfig(nullptr));  // no user mvu / rcu here
    EXPECT_FALSE(logged(NOTE, "Appending settings (30b) to mdu")) << logText();
    EXPECT_TRUE(logged(WARN, "Restoring defaults from 42SxS001.mdd"));
    EXPECT_TRUE(logged(WARN, "MDU is old!"));
    // Bytes 590.. were not read from past the factory file.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&mdu)[595], 0xAB);
}

TEST_F(UserConfigTest, SettingsOfAnotherLayoutVersionAreReplacedByTheFactorySettings) {
    createUserFiles();
    Bytes user = romFile("user.mdu");
    // Byte 0 is the layout version. Unlike a short file, one with another version is not completed
    // but replaced.
    user[0] = 2;
    store("user.mdu", user);
    restart();
    ASSERT_TRUE(config_loadUserConfig(nullptr)) << logText();
    EXPECT_TRUE(logged(WARN, "Model version mismatch"));
    EXPECT_TRUE(logged(WARN, "Restoring defaults from 42SxS001.mdd"));
    Bytes stored = romFile("user.mdu");
    EXPECT_EQ(stored[0], 1);
    // The stored file equals the factory file byte for byte, except for DripTrayDetectEnable,
    // which is 1 after the restore.
    EXPECT_EQ(stored, [] {
        Bytes f = sampleModel(SINGLE).mdd;
        f[offsetof(modelMdd_s, DripTrayDetectEnable)] = 1;
        return f;
    }());
}

TEST_F(UserConfigTest, CorruptSettingsAtStartUpNameNoFactoryFile) {
    createUserFiles();
    // 300 bytes are too few to be completed, where 573 were enough.
    store("user.mdu", resized(romFile("user.mdu"), 300));
    restart();
    // Wipes the model name that createUserFiles left in mdu, so the load cannot lean on it to find
    // a factory file and has to fail.
    std::memset(&mdu, 0, sizeof mdu);
    EXPECT_FALSE(config_loadUserConfig(nullptr));
    EXPECT_TRUE(logged(WARN, "mdu size is 300 instead of 603"));
    EXPECT_TRUE(logged(WARN, "MDU file corrupt"));
    EXPECT_TRUE(logged(WARN, "Loading user mdd failed"));
}

TEST_F(UserConfigTest, MigrationFromRevisionZero) {
    Bytes image = sampleModel(SINGLE).mdd;
    image[1] = 0;
    // Pairs of old and new language. 0 and 1 stay, 2 falls back to 0, and the higher ones tested
    // move down by one: 3 to 2, 7 to 6.
    const int languages[][2] = {{0, 0}, {1, 1}, {2, 0}, {3, 2}, {7, 6}};
    for (const auto& [from, to] : languages) {
        image[offsetof(modelMdd_s, Language1)] = static_cast<uint8_t>(from);
        testedMarks = 0;
        // Starts at 99 so that the 0 below must have been written by the call.
        uint32_t missing = 99;
        ASSERT_TRUE(mdu_setMdu(image.data(), image.size(), &missing));
        EXPECT_EQ(missing, 0u);
        // The migration takes revision 0 to 2. As revision 2 is not migrated again, a stored
        // result does not have its language moved twice.
        EXPECT_EQ(mdu.header.ModelRevision, 2);
        EXPECT_EQ(mdu.Language1, to) << "from " << from;
        EXPECT_EQ(testedMarks, 1);
        EXPECT_EQ(mdu.DripTrayDetectEnable, 1);
    }
    // Revisions 2..4 run no migration.
    for (uint8_t rev : {2, 3, 4}) {
        image[1] = rev;
        // 3 would become 2 if the migration ran, so an unchanged 3 shows that it did not.
        image[offsetof(modelMdd_s, Language1)] = 3;
        testedMarks = 0;
        ASSERT_TRUE(mdu_setMdu(image.data(), image.size(), nullptr));
        EXPECT_EQ(mdu.header.ModelRevision, rev);
        EXPECT_EQ(mdu.Language1, 3);
        EXPECT_EQ(testedMarks, 0);
    }
}

TEST_F(UserConfigTest, SettingsChecksInTheirOrder) {
    Bytes image = sampleModel(SINGLE).mdd;
    Bytes negative = image;
    negative[34] = 0x80;  // NoOfVariants -128
    EXPECT_FALSE(mdu_setMdu(negative.data(), negative.size(), nullptr));
    EXPECT_TRUE(logged(WARN, "MDU file corrupt"));
    // Cleared again, so the next checks show exactly what the refused file leaves behind.
    std::memset(&mdu, 0, sizeof mdu);
    mduChanged = false;
    Bytes version = image;
    // The header is copied before the version is checked, so a refused file still changes the
    // header in mdu. The settings behind it and the change flag stay untouched.
    version[0] = 3;
    EXPECT_FALSE(mdu_setMdu(version.data(), version.size(), nullptr));
    EXPECT_EQ(std::memcmp(&mdu, version.data(), HEADER_SIZE), 0);  // only the header was taken
    EXPECT_EQ(mdu.TemperatureBoiler, 0);
    EXPECT_FALSE(mduChanged);
    // A file that is too long is accepted with a warning, and mdu is marked as changed.
    Bytes longer = resized(image, 700);
    EXPECT_TRUE(mdu_setMdu(longer.data(), longer.size(), nullptr));
    EXPECT_TRUE(logged(WARN, "mdu size is 700 instead of 603"));
    EXPECT_TRUE(mduChanged);
}

TEST_F(UserConfigTest, MissingUserMvuIsRebuiltFromTheVariantInTheRecipes) {
    createUserFiles();
    ASSERT_TRUE(rfs_deleteFileByName("user.mvu"));
    restart();
    // With mvu empty in RAM, the variant name can only come back through the rebuild, which takes
    // it from the user recipes.
    std::memset(&mvu, 0, sizeof mvu);
    bool usedDefaults = false;
    ASSERT_TRUE(config_loadUserConfig(&usedDefaults)) << logText();
    EXPECT_TRUE(usedDefaults);
    EXPECT_TRUE(logged(WARN, "Loading user mvu failed"));
    EXPECT_TRUE(logged(NOTE, "Created mvu based on rcu variant: 42SxA-STANDARD"));
    EXPECT_STREQ(mvu.variant.VariantName, VARIANT_A);
    // The rebuilt record is also stored, so the next start finds it.
    EXPECT_TRUE(romHas("user.mvu"));
}

TEST_F(UserConfigTest, MissingUserRcuIsRebuiltFromTheVariant) {
    createUserFiles();
    // The reverse of the missing mvu: model and variant are known from the other two user files,
    // and the factory recipes of that variant are taken.
    ASSERT_TRUE(rfs_deleteFileByName("user.rcu"));
    restart();
    std::memset(&rcu, 0, sizeof rcu);
    bool usedDefaults = false;
    ASSERT_TRUE(config_loadUserConfig(&usedDefaults)) << logText();
    EXPECT_TRUE(usedDefaults);
    EXPECT_TRUE(logged(NOTE, "Created rcu based on: 42SxS001, 42SxA-STANDARD"));
    EXPECT_EQ(rcu.variant.NrRecipes, 12);
    EXPECT_TRUE(romHas("user.rcu"));
}

TEST_F(UserConfigTest, FilesOfAnotherModelMakeTheLoadFail) {
    createUserFiles();
    Bytes rcuFile = romFile("user.rcu");
    // Both names have 8 characters, so only the name changes and its terminator stays. A mismatch
    // is not repaired from the factory files as a missing file is; the load fails.
    std::memcpy(&rcuFile[2], "99XxS001", 8);
    store("user.rcu", rcuFile);
    restart();
    EXPECT_FALSE(config_loadUserConfig(nullptr));
    EXPECT_TRUE(logged(WARN, "RCU doesn't match model 42SxS001"));
    EXPECT_TRUE(logged(NOTE, "No point loading mda/mdm"));
}

TEST_F(UserConfigTest, VariantChoiceByIndexKeepsTheModelNameInTheStoredRecipes) {
    createUserFiles();
    // Recipes and variant record are chosen and saved by separate calls; both have to go to index
    // 1, or the stored files would name different variants.
    ASSERT_TRUE(rcd_setRcuByIndexInRcd(1));
    ASSERT_TRUE(mdu_setMvuByIndexInMvd(1));
    ASSERT_TRUE(config_saveUserConfig());
    ASSERT_TRUE(config_saveUserRecipies());
    restart();
    // Cleared after the restart, so the search for a mismatch covers only the load.
    capturedLog().clear();
    ASSERT_TRUE(config_loadUserConfig(nullptr)) << logText();
    EXPECT_FALSE(loggedContaining("doesn't match"));
    EXPECT_STREQ(rcu.variant.VariantName, VARIANT_B);
    // The same for the clean load of a named variant.
    ASSERT_TRUE(rcu_loadVariantDefaults(VARIANT_A));
    EXPECT_EQ(std::memcmp(rcu.header.ModelName, SINGLE, 8), 0);
    // The factory file holds several variants, but the user recipes hold just the chosen one.
    EXPECT_EQ(rcu.header.NoOfVariants, 1);
}

// ---------------------------------------------------------------- recipes

TEST_F(UserConfigTest, ShortRecipesAreCompletedFromTheirFactoryRecipes) {
    createUserFiles();
    // 140-byte recipes: the first 140 bytes of the factory recipes, with a
    // changed price and byPassEnabled set in the factory data.
    std::vector<Bytes> recipes;
    for (int i = 0; i < 12; i++) {
        Bytes r = factoryRecipe(SINGLE, 0, i);
        // Prices 200 to 211 differ from recipe to recipe and lie within the first 140 bytes, so
        // they show that the user's part survives and stays with its own recipe.
        rec_set16(&r[offsetof(recipe_s, PriceHighNormal)], static_cast<uint16_t>(200 + i));
        r.resize(140);
        recipes.push_back(r);
    }
    // The size byte says 140, so the load steps through the file by 140 bytes and takes the last
    // 14 of each recipe from the factory file.
    store("user.rcu", userRcu(SINGLE, VARIANT_A, recipes, 140));
    restart();
    std::memset(&rcu, 0, sizeof rcu);
    ASSERT_TRUE(config_loadUserConfig(nullptr)) << logText();
    EXPECT_TRUE(logged(WARN, "updating recipes. Current size, revision = 140, 4. New size, revision: 154, 0"));
    ASSERT_EQ(rcu.variant.NrRecipes, 12);
    // After the update the field holds the new size, so the same recipes are not taken for short
    // ones again.
    EXPECT_EQ(rcu.variant.VariantRevisionRecipeSize, 154);
    for (int i = 0; i < 12; i++) {
        Bytes factory = factoryRecipe(SINGLE, 0, i);
        const uint8_t* got = reinterpret_cast<const uint8_t*>(&rcu.recipes[i]);
        EXPECT_EQ(rec_get16(rcu.recipes[i].PriceHighNormal), 200 + i);
        EXPECT_TRUE(std::equal(factory.begin() + 140, factory.end(), got + 140)) << "recipe " << i;
        EXPECT_EQ(rcu.recipes[i].byPassEnabled, 0);  // from the empty slot at start-up
    }
}

TEST_F(UserConfigTest, RecipeRestoreKeepsTheCopiesBehindTheFactoryRecipes) {
    createUserFiles();
    // Two copies behind the 12 real recipes.
    std::memcpy(&rcu.recipes[12], &rcu.recipes[0], RECIPE_SIZE);
    // 101 marks copy 1 of the first recipe, and 602 below copy 2 of the sixth.
    rec_set16(rcu.recipes[12].Id, 101);
    std::memcpy(&rcu.recipes[13], &rcu.recipes[5], RECIPE_SIZE);
    rec_set16(rcu.recipes[13].Id, 602);
    // The count has to cover indexes 12 and 13, or the copies would not belong to the list.
    rcu.variant.NrRecipes = 14;
    // A changed price that the restore has to undo, while the copies behind the real recipes stay.
    rec_set16(rcu.recipes[3].PriceHighNormal, 999);
    ASSERT_TRUE(config_restoreDefaultRcd(SINGLE, VARIANT_A));
    EXPECT_EQ(rcu.variant.NrRecipes, 14);
    EXPECT_EQ(idOf(rcu.recipes[12]), 101);
    EXPECT_EQ(idOf(rcu.recipes[13]), 602);
    EXPECT_NE(rec_get16(rcu.recipes[3].PriceHighNormal), 999);
    // 69 + 14 * 154 = 2225 bytes: the copies are in the stored file too.
    EXPECT_EQ(romFile("user.rcu").size(), 69u + 14 * 154);
}

TEST_F(UserConfigTest, RecipeCountsBeyondTheRoomOrTheFileAreDropped) {
    createUserFiles();
    std::vector<Bytes> recipes;
    // 80 recipes made from the 12 factory ones, with the Ids 100 to 8000, so an Id tells the
    // position in the file.
    for (int i = 0; i < 80; i++) recipes.push_back(withId(factoryRecipe(SINGLE, 0, i % 12), static_cast<uint16_t>(100 * (i + 1))));
    Bytes file = userRcu(SINGLE, VARIANT_A, recipes, 154);
    file[HEADER_SIZE + 33] = 255;  // claims 255 recipes; the file holds 80, rcu has room for 70
    std::memset(&rcu, 0, sizeof rcu);
    ASSERT_TRUE(rcd_setRcuByName(file.data(), file.size(), nullptr));
    EXPECT_EQ(rcu.variant.NrRecipes, 70);
    // Index 69 is the last place, and 100 * 70 = 7000 shows that the first 70 were taken in order.
    // Two limits apply: the file cuts 255 to 80, then the room cuts 80 to 70.
    EXPECT_EQ(idOf(rcu.recipes[69]), 7000);
    EXPECT_TRUE(logged(WARN, "RCD variant 42SxA-STANDARD holds 80 of 255 recipes")) << logText();
    EXPECT_TRUE(logged(WARN, "RCD variant 42SxA-STANDARD: 10 recipes dropped, room for 70"));
    // A file that ends inside its recipes: only the whole ones are taken.
    Bytes cut(file.begin(), file.begin() + HEADER_SIZE + RCD_VARIANT_SIZE + 3 * 154 + 50);
    std::memset(&rcu, 0, sizeof rcu);
    ASSERT_TRUE(rcd_setRcuByName(cut.data(), cut.size(), nullptr));
    EXPECT_EQ(rcu.variant.NrRecipes, 3);
    // rcu was cleared, so a 0 here shows that the 50 bytes of the fourth recipe were not copied.
    EXPECT_EQ(idOf(rcu.recipes[3]), 0);
}

TEST_F(UserConfigTest, VariantLookupsStayInsideTheFile) {
    const Bytes& rcd = sampleModel(SINGLE).rcd;
    T_RCD_BLOCK b;
    ASSERT_TRUE(rcd_getBlock(rcd.data(), rcd.size(), 1, &b));
    EXPECT_EQ(b.recipesHeld, 12);
    // The first block cut short: the second cannot be found, the first is held in part.
    Bytes cut(rcd.begin(), rcd.begin() + HEADER_SIZE + RCD_VARIANT_SIZE + 5 * 154);
    // The second block starts behind the 12 recipes of the first, which is past the end of the cut
    // file.
    EXPECT_FALSE(rcd_getBlock(cut.data(), cut.size(), 1, &b));
    EXPECT_EQ(rcd_getVariantByName(cut.data(), cut.size(), VARIANT_B), nullptr);
    ASSERT_TRUE(rcd_getBlock(cut.data(), cut.size(), 0, &b));
    EXPECT_EQ(b.recipesHeld, 5);
    // Factory defaults come only from what the file holds.
    rcu_setOriginalRcd(cut.data(), cut.size());
    std::memcpy(rcu.variant.VariantName, VARIANT_A, std::strlen(VARIANT_A) + 1);
    uint16_t size = 0;
    // 503 is copy 3 of recipe 500, the fifth and last one in the cut file, so a copy finds the
    // defaults of its real recipe. 600 would be the sixth and is not found.
    EXPECT_NE(rcu_getDefaultRecipe(503, &size), nullptr);
    EXPECT_EQ(size, 154);
    EXPECT_EQ(rcu_getDefaultRecipe(600, &size), nullptr);
    EXPECT_TRUE(logged(WARN, "Recipe 600 not found for RCD variant 42SxA-STANDARD"));
    // Variant records likewise: a mvd cut inside its second variant holds one.
    Bytes mvd = sampleModel(SINGLE).mvd;
    mvd.resize(HEADER_SIZE + MVD_VARIANT_SIZE + 20);
    mdu_setOriginalMvd(mvd.data(), mvd.size());
    // Only whole records count: the 20 bytes of the second variant are left out, and index 1 is
    // treated as out of range by the calls below.
    EXPECT_EQ(mdu_getNoOfVariants(), 1);
    EXPECT_STREQ(mdu_getAvailableVariantName(1), "unknown");
    EXPECT_FALSE(mdu_setMvuByIndexInMvd(1));
    EXPECT_FALSE(mdu_setMvuByName(mvd.data(), VARIANT_B, mvd.size()));
}

TEST_F(UserConfigTest, NamesWithoutTerminatorComeBackTerminated) {
    Bytes mvd = sampleModel(SINGLE).mvd;
    // Fills all 32 bytes of the name and leaves no room for a terminator. The result must still
    // end after 32 characters and not run on into the next field.
    std::memset(&mvd[HEADER_SIZE], 'N', 32);
    mdu_setOriginalMvd(mvd.data(), mvd.size());
    EXPECT_EQ(std::string(mdu_getAvailableVariantName(0)), std::string(32, 'N'));
    Bytes mdd = sampleModel(SINGLE).mdd;
    std::memset(&mdd[2], 'M', 32);
    // The file is called ZZ but the list shows the 32 letters, so a model's name comes from the
    // header and not from the file name.
    store("ZZ.mdd", mdd, 0xC000);
    bool found = false;
    // Looks through the whole list, so the test does not depend on where the new model is placed.
    for (uint8_t i = 0; i < config_getNoOfModels(); i++) {
        if (std::string(config_getAvailableModelName(i)) == std::string(32, 'M')) found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(UserConfigTest, ModelListAndCompleteness) {
    storeFactoryFiles("63BBD001");
    // One of the five files is gone: the model is still listed, but it does not count as complete.
    ASSERT_TRUE(rfs_deleteFileByName("63BBD001.mdm"));
    EXPECT_EQ(config_getNoOfModels(), 2);
    EXPECT_STREQ(config_getAvailableModelName(0), SINGLE);
    EXPECT_STREQ(config_getAvailableModelName(1), "63BBD001");
    EXPECT_STREQ(config_getAvailableModelName(2), "");
    EXPECT_TRUE(config_modelFilesComplete(SINGLE));
    EXPECT_FALSE(config_modelFilesComplete("63BBD001"));
}

// ---------------------------------------------------------------- saving

namespace {
// Image file calls whose writes fail: every store ends failed.
void* openAny(const char* path, T_EXT_FLASH_OPEN_MODE mode, int* error) {
    // Opening goes through the real operation, so it is the write that fails.
    return ext_flash_fileOpsReal.open(path, mode, error);
}
// 0 bytes written tells the caller that nothing reached the file.
size_t failWrite(void*, const uint8_t*, size_t) { return 0; }
}  // namespace

TEST_F(UserConfigTest, AFailedStoreLeavesTheChangeFlagSet) {
    createUserFiles();
    // Marks the settings as changed, so there is something to save.
    mdu_notifyMduChanged();
    static T_EXT_FLASH_FILE_OPS failing;
    failing = ext_flash_fileOpsReal;
    failing.open = openAny;
    failing.write = failWrite;
    // Only switched now, because createUserFiles above needs stores that work.
    ext_flash_setFileOps(&failing);
    EXPECT_FALSE(config_saveUserConfig());
    EXPECT_TRUE(mdu_mduChanged());
    ext_flash_setFileOps(nullptr);
    // The flag was still set, so a second try with the real operations stores the settings, and
    // only then is the flag cleared.
    EXPECT_TRUE(config_saveUserConfig());
    EXPECT_FALSE(mdu_mduChanged());
    EXPECT_TRUE(logged(NOTE, "Stored user.mdu"));
}

// ---------------------------------------------------------------- medium

TEST_F(UserConfigTest, SettingsExportTakesTheFirstFreeSequenceNumber) {
    createUserFiles();
    root.writeFile("medium/Export/42SxS00100.mdu", "x");
    root.writeFile("medium/Export/42SxS00101.mdu", "x");
    // Number 02 of another model does not take up a number: for 42SxS001 only 00 and 01 are used,
    // so 02 is free.
    root.writeFile("medium/Export/63BBD00102.mdu", "x");
    const char* name = config_exportUserParametersToSD();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "42SxS00102.mdu");
    EXPECT_EQ(root.readFile("medium/Export/42SxS00102.mdu").size(), 603u);
}

TEST_F(UserConfigTest, RecipeExportWritesVariantRecordThenRecipes) {
    createUserFiles();
    const char* name = config_exportRecipiesToSD();
    ASSERT_NE(name, nullptr);
    // The export makes two files with the same base and number and returns the name of the recipe
    // file. That one has 69 + 12 * 154 = 1917 bytes.
    EXPECT_STREQ(name, "42SxS001A00.rcu");
    EXPECT_EQ(root.readFile("medium/Export/42SxS001A00.mvu").size(), 96u);
    EXPECT_EQ(root.readFile("medium/Export/42SxS001A00.rcu").size(), 69u + 12 * 154);
}

TEST_F(UserConfigTest, ExportFormsNoPathFromAnUnusableModelName) {
    createUserFiles();
    // 7 characters and the terminator replace the whole name. Used in a path, it would lead out of
    // the export folder.
    std::memcpy(mdu.header.ModelName, "../../x", 8);
    EXPECT_EQ(config_exportUserParametersToSD(), nullptr);
    EXPECT_EQ(config_exportRecipiesToSD(), nullptr);
    // The refusal comes before the medium is touched: not even the folder is made.
    EXPECT_FALSE(root.exists("medium/Export"));
    EXPECT_FALSE(root.exists("x"));
}

TEST_F(UserConfigTest, ImportedRecipesGoOverTheFactoryRecipes) {
    createUserFiles();
    // 8 real recipes and two copies: factory recipes 9..12 stay, the copies
    // come behind all real recipes.
    std::vector<Bytes> recipes;
    for (int i = 0; i < 8; i++) recipes.push_back(factoryRecipe(SINGLE, 0, i));
    // A price that tells the imported recipe from the factory one at the same place.
    rec_set16(&recipes[2][offsetof(recipe_s, PriceHighNormal)], 777);
    // The copies sit at indexes 8 and 9 in the file but end up at 12 and 13, behind the four
    // factory recipes the file lacks: 12 + 2 = 14.
    recipes.push_back(withId(factoryRecipe(SINGLE, 0, 0), 101));
    recipes.push_back(withId(factoryRecipe(SINGLE, 0, 5), 602));
    root.makeDirs("medium/Export");
    std::ofstream(mediumPath("Export/42SxS001A03.rcu"), std::ios::binary)
        .write(reinterpret_cast<const char*>(userRcu(SINGLE, VARIANT_A, recipes, 154).data()), 69 + 10 * 154);
    ASSERT_TRUE(config_importUserRecipiesFromSD("42SxS001A03.rcu")) << logText();
    ASSERT_EQ(rcu.variant.NrRecipes, 14);
    EXPECT_EQ(rec_get16(rcu.recipes[2].PriceHighNormal), 777);
    for (int i = 0; i < 12; i++) EXPECT_EQ(idOf(rcu.recipes[i]), 100 * (i + 1)) << i;
    EXPECT_EQ(idOf(rcu.recipes[12]), 101);
    EXPECT_EQ(idOf(rcu.recipes[13]), 602);
    // Copies 1 and 2 were not in rcu: their counters were reset and the
    // recipes stored at once.
    EXPECT_EQ(resetCopies, (std::vector<int>{0, 1}));
    EXPECT_EQ(romFile("user.rcu").size(), 69u + 14 * 154);
}

TEST_F(UserConfigTest, CopyCheckStridesByTheRecipeSizeRule) {
    createUserFiles();
    // Copy 3 in rcu with Id 303; the import's size byte is a revision (5),
    // so its recipes are 154 bytes apart.
    std::memcpy(&rcu.recipes[12], &rcu.recipes[2], RECIPE_SIZE);
    // This copy is already in rcu, so importing the same one must leave its counters alone.
    rec_set16(rcu.recipes[12].Id, 303);
    rcu.variant.NrRecipes = 13;
    std::vector<Bytes> recipes;
    for (int i = 0; i < 12; i++) recipes.push_back(factoryRecipe(SINGLE, 0, i));
    recipes.push_back(withId(factoryRecipe(SINGLE, 0, 2), 303));
    recipes.push_back(withId(factoryRecipe(SINGLE, 0, 4), 504));
    // The 5 must not be used as a step: with a wrong distance the check would read the Ids from
    // the middle of recipes.
    Bytes file = userRcu(SINGLE, VARIANT_A, recipes, 5);
    root.makeDirs("medium/Export");
    std::ofstream(mediumPath("Export/42SxS001A04.rcu"), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    ASSERT_TRUE(config_importUserRecipiesFromSD("42SxS001A04.rcu"));
    // The indexes count from 0, so copy 4 with the Id 504 is reported as 3.
    EXPECT_EQ(resetCopies, (std::vector<int>{3}));  // copy 4 only; copy 3 is the same recipe
    EXPECT_EQ(rcu.variant.NrRecipes, 14);
}

TEST_F(UserConfigTest, ImportRefusals) {
    createUserFiles();
    EXPECT_FALSE(config_importUserParametersFromSD("42SxS00107.mdu"));
    EXPECT_TRUE(logged(LOG_CONFIG | LOG_ERROR, "Export/42SxS00107.mdu could not be opened"));
    // One byte less than the 69 of header and block head, so the file is refused before rcu is
    // changed.
    root.writeFile("medium/Export/small.rcu", std::string(68, 'x'));
    EXPECT_FALSE(config_importUserRecipiesFromSD("small.rcu"));
    EXPECT_TRUE(logged(LOG_CONFIG | LOG_ERROR, "small.rcu is too small for an RCU file"));
    EXPECT_EQ(rcu.variant.NrRecipes, 12);  // unchanged
    // 47 bytes are refused, while the 60 of the next test are accepted and filled up.
    root.writeFile("medium/Export/small.mvu", std::string(47, 'x'));
    EXPECT_FALSE(config_importUserMvuFromSD("small.mvu"));
    EXPECT_TRUE(logged(WARN, "mvbu size is 47 instead of 96"));
}

TEST_F(UserConfigTest, ShortVariantRecordImportZeroesWhatTheFileLacks) {
    createUserFiles();
    // A pattern other than zero, so the zeros from byte 60 on must have been written by the
    // import.
    std::memset(&mvu, 0x5A, sizeof mvu);
    Bytes part = resized(sampleModel(SINGLE).mvd, 60);
    root.writeFile("medium/Export/part.mvu", std::string(part.begin(), part.end()));
    ASSERT_TRUE(config_importUserMvuFromSD("part.mvu"));
    const uint8_t* m = reinterpret_cast<const uint8_t*>(&mvu);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), m));
    for (int i = 60; i < 96; i++) EXPECT_EQ(m[i], 0) << i;
}

TEST_F(UserConfigTest, SettingsImportIsNotFilledUp) {
    createUserFiles();
    // The same 573 bytes that the start-up load completes from the factory file; the import takes
    // them as they are.
    Bytes part = resized(sampleModel(SINGLE).mdd, 573);
    // A value set only in the file, so finding it in mdu shows that the imported bytes arrived.
    part[offsetof(modelMdd_s, TemperatureBoiler)] = 90;
    root.writeFile("medium/Export/42SxS00109.mdu", std::string(part.begin(), part.end()));
    ASSERT_TRUE(config_importUserParametersFromSD("42SxS00109.mdu"));
    EXPECT_EQ(mdu.TemperatureBoiler, 90);
    EXPECT_FALSE(loggedContaining("Appending"));
}
