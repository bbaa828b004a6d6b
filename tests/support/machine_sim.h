/*
 * Runs the simulator as a child process and lets a test steer and observe it. start launches it on
 * a data root and waits for its device nodes. After that, control exchanges one line over a Unix
 * socket under the root, while requestCodes and count work from the trace file there. stop, also
 * called by the destructor, ends the process.
 */
#pragma once
// machine-sim for tests: started on a data root, its devices awaited, its
// control socket and its trace read.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_root.h"

extern char** environ;

namespace sim_test {

inline std::string simPath() { return tavro_test::buildDir() + "/sim/machine-sim/machine-sim"; }

inline bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MachineSim {
public:
    explicit MachineSim(const std::string& root) : root_(root) {}
    ~MachineSim() { stop(); }

    // Starts it with a short boot-firmware stage and waits for both
    // devices; false when they did not appear.
    bool start(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {simPath(), "--root", root_, "--boot-delay", "200"};
        args.insert(args.end(), extra.begin(), extra.end());
        // argv points into the strings of args, so args must not change from here until the spawn.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string out = root_ + "/machine-sim.out";
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Comes after the open, so that descriptor 1 is already the output file when standard
        // error is made a copy of it.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = -1;
            return false;
        }
        // At most 1000 waits of 10 ms, about 10 s in total.
        for (int i = 0; i < 1000 && !devicesReady(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return devicesReady();
    }
    bool devicesReady() const { return exists(root_ + "/dev/ttyRPMSG0") && exists(root_ + "/dev/ttyRPMSG1"); }

    void stop() {
        // pid_ is -1 before a start, after a failed one and after a stop, so repeated calls do
        // nothing. Otherwise the child is reaped before pid_ is reset.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // One control command; the answer line.
    std::string control(const std::string& command) const {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::string path = root_ + "/sim/control.sock";
        // Copies at most one byte less than the field holds; the zeroed addr supplies the
        // terminator.
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        std::string answer;
        bool connected = false;
        // Retries for about 2 s, 100 times 20 ms, as the socket may not be listening yet. Without
        // a connection the answer stays empty.
        for (int i = 0; i < 100 && !connected; i++) {
            connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::string line = command + "\n";
        if (connected && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
            char c;
            while (::read(fd, &c, 1) == 1 && c != '\n') answer += c;
        }
        ::close(fd);
        return answer;
    }

    std::string trace() const { return readFile(root_ + "/sim/trace.log"); }

    // The codes of the requests the controller executed or answered, in order.
    std::vector<int> requestCodes() const {
        std::vector<int> codes;
        std::string t = trace();
        // In " req seq=12 34" the captured code is 34. The trace is read anew on each call, so
        // later calls include newer requests.
        std::regex re(" req seq=\\d+ (\\d+)");
        for (std::sregex_iterator it(t.begin(), t.end(), re), end; it != end; ++it) codes.push_back(std::stoi((*it)[1]));
        return codes;
    }
    int count(int code) const {
        int n = 0;
        for (int c : requestCodes()) n += c == code;
        return n;
    }

private:
    std::string root_;
    pid_t pid_ = -1;
};

}  // namespace sim_test
