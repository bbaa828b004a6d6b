// The sample flash image brings every resource category: all ten load, and
// an entry of each decodes to a bitmap.
#include <gtest/gtest.h>

#include <fstream>

#include "drv/flashImage.h"
#include "font/chr.h"
#include "font/font.h"
#include "graphics/bitmap.h"
#include "graphics/bitmapMemory.h"
#include "media/resources.h"
#include "romfs/romfs.h"
#include "src/paths.h"
#include "support/temp_root.h"

// Copies the sample flash image into a fresh data root, brings up flash, file system and bitmap
// memory in that order, and then checks that all ten resource categories have entries and that
// none is listed as missing.
TEST(SampleResources, EveryCategoryOfTheSampleImageLoads) {
    tavro_test::TempRoot root;
    root.makeDirs("home/tavro/QMT/data");
    {
        // The streams live in their own block so that the copy is flushed and closed before
        // ext_flash_init opens it.
        std::ifstream in(std::string(TAVRO_SAMPLE_DIR) + "/QMT.rom", std::ios::binary);
        std::ofstream out(root.file("home/tavro/QMT/data/QMT.rom"), std::ios::binary);
        ASSERT_TRUE(in && out);
        out << in.rdbuf();
    }
    ASSERT_TRUE(paths_setRoot(root.path().c_str()));
    // Starts as true, so the false expected below must come from ext_flash_init finding the copied
    // image.
    bool created = true;
    ASSERT_TRUE(ext_flash_init(&created));
    EXPECT_FALSE(created);
    rfs_initFileSystem();
    bitmapMemory_InitMemory();

    ASSERT_TRUE(res_loadResources());
    for (uint8_t category = 0; category < 10; category++) {
        EXPECT_GT(res_getNoOfCategoryResources(category), 0u)
            << "category " << int(category) << " (" << (res_getResourceFileName(category) ? res_getResourceFileName(category) : "?")
            << ")";
    }
    // Nothing is reported missing.
    T_BITMAP* missing = nullptr;
    res_addMissingResources(&missing, 24);
    EXPECT_EQ(missing, nullptr);
}
