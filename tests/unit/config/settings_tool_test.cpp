// qmt-settings on a copy of the sample flash image: fields set by name are
// read back, refused changes leave the settings as they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/temp_root.h"

namespace {

// A failed pipe also leaves status at -1, and a failed execv gives 127. Neither equals the 0, 1 or
// 2 that the tests expect, so a tool that could not be started never counts as a refusal.
struct Result {
    int status = -1;  // exit status, -1 when the tool did not exit normally
    std::string out;
};

// Runs the tool with args (no shell); standard error is dropped.
Result tool(const std::vector<std::string>& args) {
    Result r;
    int fds[2];
    if (::pipe(fds) != 0) return r;
    const std::string exe = tavro_test::buildDir() + "/tools/qmt-settings";
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(fds[1], 1);
        ::dup2(null, 2);
        ::close(fds[0]);
        // execv wants a null-terminated array of non-const pointers. These point into exe and
        // args, which outlive the call.
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // read returns 0 only when no write end of the pipe is open, which is why the parent has
    // closed its own copy first.
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) r.out.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    // The pipe is drained before waiting: a child blocked on a full pipe would never exit, and
    // waitpid would never return.
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
    return r;
}

class SettingsTool : public ::testing::Test {
protected:
    void SetUp() override {
        image = root.file("QMT.rom");
        copyImage("QMT.rom", image);
    }
    // The target must lie under root, because its path is cut to the part after root and one
    // separator: with root "/tmp/x", "/tmp/x/QMT.rom" becomes "QMT.rom".
    void copyImage(const std::string& sample, const std::string& to) {
        root.writeFile(to.substr(root.path().size() + 1),
                       readAll(tavro_test::buildDir() + "/sample/" + sample));
    }
    // A file that cannot be opened reads as empty, just like an empty one, so the tests check for
    // content before they compare.
    static std::string readAll(const std::string& f) {
        std::string s;
        int fd = ::open(f.c_str(), O_RDONLY);
        if (fd < 0) return s;
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) s.append(buffer, static_cast<size_t>(n));
        ::close(fd);
        return s;
    }
    // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. The
    // text keeps the tool's trailing newline.
    std::string get(const std::string& name) {
        Result r = tool({image, "get", name});
        EXPECT_EQ(r.status, 0) << name;
        return r.out;
    }

    tavro_test::TempRoot root;
    std::string image;
};

}  // namespace

TEST_F(SettingsTool, SetFieldsAreReadBack) {
    ASSERT_FALSE(readAll(image).empty()) << "no sample image";
    // A 2-byte number beyond one byte, a period and a byte in one store.
    ASSERT_EQ(tool({image, "set", "CoinChannel1", "300", "PowerPeriodMonday1", "60,1020", "PricePolicyMonday1", "0x7"})
                  .status,
              0);
    // 300 is 0x012C; if only the low byte were stored, 44 would come back.
    EXPECT_EQ(get("CoinChannel1"), "300\n");
    EXPECT_EQ(get("PowerPeriodMonday1"), "60,1020\n");
    // Set in hexadecimal, read back in decimal.
    EXPECT_EQ(get("PricePolicyMonday1"), "7\n");
    // The widest value of the field still fits.
    ASSERT_EQ(tool({image, "set", "CoinChannel1", "65535"}).status, 0);
    EXPECT_EQ(get("CoinChannel1"), "65535\n");
}

TEST_F(SettingsTool, RefusedChangesLeaveTheSettings) {
    const std::string before = get("CoinChannel1");
    ASSERT_FALSE(before.empty());
    // Comparing the whole file also catches a change outside the field that is read back.
    const std::string original = readAll(image);
    struct Case {
        std::vector<std::string> args;  // after the image
        int status;
    };
    // Status 1 is for a field or value that is refused, 2 for a command line that is malformed: a
    // name without a value, or an unknown command.
    const Case cases[] = {
        {{"set", "NoSuchField", "1"}, 1},
        {{"get", "NoSuchField"}, 1},
        {{"set", "CoinChannel1", "65536"}, 1},
        {{"set", "CoinChannel1", "-1"}, 1},
        {{"set", "CoinChannel1", "12x"}, 1},
        {{"set", "PowerPeriodMonday1", "60"}, 1},
        // One bad pair refuses the whole command.
        {{"set", "PricePolicyMonday1", "3", "CoinChannel1", "70000"}, 1},
        {{"set", "CoinChannel1"}, 2},
        {{"frob", "CoinChannel1"}, 2},
    };
    // All cases run on the same image, which is compared once after the loop. The failure text
    // uses the first two arguments, so each case needs at least two.
    for (const Case& c : cases) {
        std::vector<std::string> args{image};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(tool(args).status, c.status) << c.args[0] << " " << c.args[1];
    }
    EXPECT_EQ(readAll(image), original);
    EXPECT_EQ(get("CoinChannel1"), before);
}

TEST_F(SettingsTool, ImageWithoutUserSettingsIsRefused) {
    const std::string factory = root.file("factory.rom");
    copyImage("QMT-factory.rom", factory);
    const std::string original = readAll(factory);
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(tool({factory, "set", "CoinChannel1", "5"}).status, 1);
    EXPECT_EQ(readAll(factory), original);
    // Reading from a missing image must fail without creating the file.
    EXPECT_EQ(tool({root.file("missing.rom"), "get", "CoinChannel1"}).status, 1);
    EXPECT_FALSE(root.exists("missing.rom"));
}
