#include "src/paths.h"

#include <gtest/gtest.h>

#include <string>

TEST(Paths, BoardPathsWithoutRoot) {
    ASSERT_TRUE(paths_setRoot(nullptr));
    EXPECT_FALSE(paths_isSimulated());
    EXPECT_STREQ(paths_get(PATH_ROM_IMAGE), "/home/tavro/QMT/data/QMT.rom");
    EXPECT_STREQ(paths_get(PATH_TTY_RPMSG1), "/dev/ttyRPMSG1");
}

TEST(Paths, EveryPathResolvesUnderTheRoot) {
    ASSERT_TRUE(paths_setRoot("/tmp/x/"));
    EXPECT_TRUE(paths_isSimulated());
    EXPECT_STREQ(paths_getRoot(), "/tmp/x");
    for (int i = 0; i < PATH_COUNT; i++) {
        std::string p = paths_get(static_cast<T_FIXED_PATH>(i));
        EXPECT_EQ(p, std::string("/tmp/x") + paths_getBoardPath(static_cast<T_FIXED_PATH>(i)));
    }
    char out[64];
    ASSERT_TRUE(paths_join(PATH_MEDIUM_DIR, "a.png", out, sizeof out));
    EXPECT_STREQ(out, "/tmp/x/mnt/QMTmedium/a.png");
}

TEST(Paths, TooLongRootOrResultIsRefused) {
    std::string longRoot(PATHS_MAX_LENGTH, 'a');
    EXPECT_FALSE(paths_setRoot(longRoot.c_str()));
    EXPECT_FALSE(paths_isSimulated());
    char small[8];
    EXPECT_FALSE(paths_resolve("/dev/ttyRPMSG0", small, sizeof small));
}
