// The romfs host tool: round trips of every size class, the CRC state in
// its listing, and its refusals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drv/flashImage.h"
#include "romfs/romfs.h"
#include "src/paths.h"
#include "support/temp_root.h"

// POSIX leaves this declaration to the program.
extern char** environ;

namespace {

// The status is the exit code, or -1 when the tool did not exit normally, for example through a
// signal.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the real executable on an image in a temporary root. Each run is a separate process, so
// nothing but the image file carries over from one command to the next.
class RomfsToolTest : public ::testing::Test {
protected:
    std::string image() const { return root.file("home/tavro/QMT/data/QMT.rom"); }

    ToolRun tool(std::vector<std::string> args) {
        const std::string exe = ROMFS_TOOL_PATH;
        args.insert(args.begin(), exe);
        std::vector<char*> argv;
        // The pointers lead into the strings of args, which must not change from here until the
        // spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string out = root.file("stdout"), err = root.file("stderr");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Output goes to files instead of pipes, so the tool cannot block on a full pipe while the
        // test waits for it. O_TRUNC keeps the text of an earlier run out.
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        EXPECT_EQ(rc, 0) << exe;
        int status = 0;
        waitpid(pid, &status, 0);
        // The files are read only after waitpid, when the output is complete.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, root.readFile("stdout"), root.readFile("stderr")};
    }

    // Leaves the input under in/, where later commands can use it again, and returns what the tool
    // wrote to stderr.
    std::string put(const std::string& name, const std::string& content, const std::string& attributes) {
        root.writeFile("in/" + name, content);
        ToolRun r = tool({"put", image(), name, root.file("in/" + name), attributes});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.err;
    }

    static std::string bytes(size_t n, unsigned seed) {
        std::string s(n, '\0');
        // Advances the generator and keeps bits 16..23, so the content is binary and repeatable.
        for (auto& c : s) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
        return s;
    }

    tavro_test::TempRoot root;
};

TEST_F(RomfsToolTest, RoundTripsEverySizeClassAndListsThem) {
    root.makeDirs("home/tavro/QMT/data");
    // One byte, exactly one full sector (4080 + 16) and a long run: 28 header bytes and 300000
    // data bytes take 74 sectors, 2..75.
    const std::string one = bytes(1, 1), sector = bytes(4080, 2), blocks = bytes(300000, 3);
    put("one", one, "0");
    EXPECT_TRUE(root.exists("home/tavro/QMT/data/QMT.rom"));
    put("sector", sector, "0");
    put("blocks.bin", blocks, "0xC000");

    ToolRun ls = tool({"ls", image()});
    ASSERT_EQ(ls.status, 0) << ls.err;
    std::istringstream lines(ls.out);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string w; words >> w;) row.push_back(w);
        rows.push_back(row);
    }
    // The columns are name, attributes, size, first and last sector, and CRC state, which is
    // "none" without bit 14.
    const std::vector<std::vector<std::string>> expected = {
        {"one", "0x0000", "1", "0..0", "none"},
        {"sector", "0x0000", "4080", "1..1", "none"},
        {"blocks.bin", "0xC000", "300000", "2..75", "good"},
    };
    EXPECT_EQ(rows, expected) << ls.out;

    for (const auto& [name, content] : {std::pair{"one", one}, std::pair{"sector", sector},
                                         std::pair{"blocks.bin", blocks}}) {
        ToolRun g = tool({"get", image(), name, root.file(std::string("out-") + name)});
        EXPECT_EQ(g.status, 0) << g.err;
        EXPECT_EQ(root.readFile(std::string("out-") + name), content) << name;
    }

    // The product reads the tool's image as it is.
    ASSERT_TRUE(paths_setRoot(root.path().c_str()));
    // Starts as true, so the check below passes only if ext_flash_init clears it for an existing
    // image.
    bool created = true;
    ASSERT_TRUE(ext_flash_init(&created));
    EXPECT_FALSE(created);
    rfs_initFileSystem();
    size_t len = 0;
    uint16_t attributes = 0;
    const uint8_t* p = rfs_getFile("blocks.bin", &len, &attributes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), len), blocks);
    EXPECT_EQ(attributes, 0xC000);
}

TEST_F(RomfsToolTest, ShowsABadCrcAndRefusesWhatTheFileSystemRefuses) {
    root.makeDirs("home/tavro/QMT/data");
    put("sys", "system data", "0xC000");
    {
        // Spoil one data byte on disk.
        std::fstream f(image(), std::ios::in | std::ios::out | std::ios::binary);
        // The file is in sector 0 and its 18-byte header is padded to 20, so this hits the fourth
        // data byte, the 't' of "system". Leaving the block closes the stream before the tool
        // opens the image.
        f.seekp(20 + 3);
        f.put('X');
    }
    // This has to run before get: ls reports the bad CRC and leaves the file in place, while the
    // scan in get erases its header, after which the listing is empty.
    ToolRun ls = tool({"ls", image()});
    EXPECT_EQ(ls.status, 0);
    EXPECT_NE(ls.out.find("bad"), std::string::npos) << ls.out;

    // The start-up scan of get drops the spoilt file, as the machine does.
    ToolRun r = tool({"get", image(), "sys", root.file("out")});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("wrong CRC"), std::string::npos) << r.err;
    EXPECT_EQ(tool({"ls", image()}).out, "");

    put("sys2", "system data", "0x8000");
    // Attributes 0 lack the system bit, so the existing system file wins.
    r = tool({"put", image(), "sys2", root.file("in/sys2"), "0"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("System file sys2 not replaced"), std::string::npos) << r.err;
    // One more than 16 bits of attributes can hold.
    r = tool({"put", image(), "x", root.file("in/sys2"), "0x10000"});
    EXPECT_NE(r.status, 0);
    r = tool({"put", image(), std::string(45, 'n'), root.file("in/sys2"), "0"});
    EXPECT_NE(r.status, 0);
    r = tool({"rm", image(), "nothing*"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("no file matches nothing*"), std::string::npos) << r.err;
    r = tool({"get", image(), "absent", root.file("out")});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(tool({"frobnicate", image()}).status, 0);

    // The star also removes the system file sys2; only replacing is restricted, not deleting.
    r = tool({"rm", image(), "*"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tool({"ls", image()}).out, "");
    // None of the tool runs may leave a log file in the data directory.
    EXPECT_FALSE(root.exists("home/tavro/QMT/data/qmtlog0.log"));
}

}  // namespace
