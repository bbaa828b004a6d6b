/*
 * Checks how the fixed board paths become the paths the program uses. The root is shared state
 * that paths_get, paths_join and paths_logFile put in front of the board path; a null root leaves
 * the board path as it is. An override replaces one path as a whole, root included, until it is
 * cleared.
 */
#include "src/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_root.h"

TEST(Paths, BoardPathsWithoutRoot) {
    ASSERT_TRUE(paths_setRoot(nullptr));
    EXPECT_FALSE(paths_isSimulated());
    EXPECT_STREQ(paths_get(PATH_ROM_IMAGE), "/home/tavro/QMT/data/QMT.rom");
    EXPECT_STREQ(paths_get(PATH_TTY_RPMSG1), "/dev/ttyRPMSG1");
}

TEST(Paths, EveryPathResolvesUnderTheRoot) {
    // The trailing slash is dropped, because the board paths begin with one themselves.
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
    // With this many characters no room is left for the terminator; the refused root doesn't take
    // effect.
    std::string longRoot(PATHS_MAX_LENGTH, 'a');
    EXPECT_FALSE(paths_setRoot(longRoot.c_str()));
    EXPECT_FALSE(paths_isSimulated());
    char small[8];
    // The path has 14 characters and needs 15 bytes, so it is refused and not cut to 8.
    EXPECT_FALSE(paths_resolve("/dev/ttyRPMSG0", small, sizeof small));
}

TEST(Paths, LogFilesAndTheDataDirectoryLiveUnderTheRoot) {
    tavro_test::TempRoot root;
    // A root holding a '%' is a directory name, never a format.
    std::string dir = root.path() + "/odd%sname";
    ASSERT_TRUE(paths_setRoot(dir.c_str()));
    ASSERT_TRUE(paths_makeDataDir());
    EXPECT_TRUE(root.exists("odd%sname/home/tavro/QMT/data"));
    EXPECT_TRUE(paths_makeDataDir());  // already there
    char out[PATHS_MAX_LENGTH];
    ASSERT_TRUE(paths_logFile(24, out, sizeof out));
    EXPECT_EQ(std::string(out), dir + "/home/tavro/QMT/data/qmtlog24.log");

    ASSERT_TRUE(paths_setRoot(nullptr));
    ASSERT_TRUE(paths_logFile(3, out, sizeof out));
    EXPECT_STREQ(out, "/home/tavro/QMT/data/qmtlog3.log");
    char small[10];
    EXPECT_FALSE(paths_logFile(3, small, sizeof small));
}

TEST(Paths, OverrideReplacesOnePathAndSurvivesANewRoot) {
    ASSERT_TRUE(paths_setRoot("/r"));
    ASSERT_TRUE(paths_setOverride(PATH_ROM_IMAGE, "/elsewhere/image.rom"));
    EXPECT_STREQ(paths_get(PATH_ROM_IMAGE), "/elsewhere/image.rom");
    ASSERT_TRUE(paths_setRoot("/s"));
    EXPECT_STREQ(paths_get(PATH_ROM_IMAGE), "/elsewhere/image.rom");
    EXPECT_STREQ(paths_get(PATH_COUNTERS_FILE), "/s/home/tavro/QMT/data/counters.bin");
    // Clearing the override brings back the path under the present root, "/s", not the one in
    // force when the override was set.
    ASSERT_TRUE(paths_setOverride(PATH_ROM_IMAGE, nullptr));
    EXPECT_STREQ(paths_get(PATH_ROM_IMAGE), "/s/home/tavro/QMT/data/QMT.rom");
}
