// The control socket with the simctl client.
#include "ctlControlServer.h"
#include "ctlInterpreter.h"
#include "support/temp_root.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Runs a shell command to its end and returns its standard output. The status is the raw wait
// status from pclose, so compare it with zero only; it stays unset when popen fails.
std::string run(const std::string& command, int* status)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
        out.append(buf, n);
    }
    *status = pclose(p);
    return out;
}

// Polls the server on a second thread, because run() blocks the test thread until the client has
// exited and the client needs its answer meanwhile.
class ControlSocket : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The socket's directory has to exist before the server opens it.
        root.makeDirs("sim");
        std::string err;
        ASSERT_TRUE(server.open(root.file("sim/control.sock"), [this](const std::string& l) {
            std::lock_guard<std::mutex> g(lock);
            return in.execute(l);
        }, &err)) << err;
        poller = std::thread([this] {
            while (!stop) {
                server.poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void TearDown() override
    {
        // The poller must have ended before close(), or poll() could run on a server being closed.
        stop = true;
        poller.join();
        server.close();
        EXPECT_FALSE(root.exists("sim/control.sock"));
    }
    tavro_test::TempRoot root;
    ctl::Model model;
    // Holds a reference to the model, so model must be declared first.
    ctl::Interpreter in {model};
    ctl::ControlServer server;
    std::mutex lock;
    // Atomic because the test thread sets it while the poller reads it.
    std::atomic<bool> stop {false};
    std::thread poller;
};

}  // namespace

TEST_F(ControlSocket, SimctlSendsOneCommandAndPrintsTheAnswer)
{
    int status = 0;
    EXPECT_EQ(run(std::string(SIMCTL_PATH) + " --root " + root.path() + " failure 69", &status), "ok failure=69\n");
    EXPECT_EQ(status, 0);
    // Reaches the same server by its socket path; failure=69 from the previous client is still
    // there, since state lives in the model and not in the connection.
    const std::string st = run(std::string(SIMCTL_PATH) + " --socket " + root.file("sim/control.sock") + " status",
                               &status);
    EXPECT_EQ(st.rfind("ok state=bootloader ", 0), 0u) << st;
    EXPECT_NE(st.find(" failure=69 "), std::string::npos);
    // An error answer is also printed to standard output, but the exit status is then nonzero.
    EXPECT_EQ(run(std::string(SIMCTL_PATH) + " --root " + root.path() + " mode x", &status), "error usage: mode N\n");
    EXPECT_NE(status, 0);
}

TEST_F(ControlSocket, LinesFromStandardInputInTurn)
{
    int status = 0;
    const std::string out =
        run("printf 'coins 20\\ncoins 30\\nget credit\\n' | " + std::string(SIMCTL_PATH) + " --root " + root.path(),
            &status);
    // One answer per input line, in order: the second coin adds to the first, 20 + 30 = 50.
    EXPECT_EQ(out, "ok credit=20 tokens=0 price=0\nok credit=50 tokens=0 price=0\nok 50\n");
    EXPECT_EQ(status, 0);
}
