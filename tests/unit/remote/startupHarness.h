#pragma once
// The start-up and ready services through the real handler, transport and
// coprocessor module over the socketpair seam, with a scripted controller
// answering every message and the time base moved by the test (10 ms per
// pass of the protocol task).
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "bsp/rcc.h"
#include "bsp/sysTick.h"
#include "fakeCopro.h"
#include "remote/remoteMessageHandler.h"
#include "remote/remoteService_boot.h"
#include "src/diagLog.h"
#include "src/paths.h"
#include "src/sysinfo.h"
#include "support/temp_root.h"

namespace startup_test {

// One message the controller received.
struct Received {
    uint16_t ms;
    int code;
    std::string fields;
};

// The controller: bootloader or application, answering as the command set
// expects.
struct Controller {
    bool application = false;
    bool applicationPresent = true;
    bool stayInBootloader = false;
    std::deque<int> aliveValues;  // the bootloader's next alive values (then 5)
    int syncAfter = 2;            // start-up replies before the synchronised one; -1 never
    std::string status = "1;116;0;0;0;150";
    std::deque<std::string> nextStatus;  // replies for the next status requests, then `status`
    uint32_t inputs = 860;
    std::string machineId = "7;2;1;1;8;412";
    std::map<int, int> badReplies;  // code -> bad replies still to give
    bool silent = false;            // no reply at all

    std::vector<Received> received;
    int startupReplies = 0;

    static std::string of(int code, const std::string& fields = "") {
        return std::string(1, static_cast<char>(code)) + fields;
    }

    std::string answer(int code, const std::string& fields) {
        auto bad = badReplies.find(code);
        if (bad != badReplies.end() && bad->second > 0) {
            bad->second--;
            return of(3);  // no command accepts a bare 3
        }
        if (code == 34) {
            application = false;
            return of(1);
        }
        if (!application) {
            switch (code) {
                case 19: {
                    int alive = 5;
                    if (!aliveValues.empty()) {
                        alive = aliveValues.front();
                        aliveValues.pop_front();
                    }
                    return of(19, std::to_string(alive));
                }
                case 200:
                    if (fields == "0" && applicationPresent && !stayInBootloader) application = true;
                    return of(200, std::string(applicationPresent ? "1" : "0") + ";7.2.1");
                case 21: return of(2, "1");
                default: return of(2);
            }
        }
        switch (code) {
            case 19: return of(1);
            case 200: return of(200, "0");
            case 21: {
                std::string s = status;
                if (!nextStatus.empty()) {
                    s = nextStatus.front();
                    nextStatus.pop_front();
                }
                return of(21, s);
            }
            case 32: return of(32, machineId);
            case 65: {
                bool sync = syncAfter >= 0 && startupReplies >= syncAfter;
                startupReplies++;
                return of(65, std::string(sync ? "1" : "0") + ";1;0;0");
            }
            case 66: return of(66);
            case 72: return of(72, std::to_string(inputs));
            case 73: case 74: case 75: case 79: return of(code);
            default: return of(2);
        }
    }

    int count(int code) const {
        int n = 0;
        for (const auto& r : received) n += r.code == code;
        return n;
    }
    std::vector<int> codes() const {
        std::vector<int> c;
        for (const auto& r : received) c.push_back(r.code);
        return c;
    }
    const Received* last(int code) const {
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (it->code == code) return &*it;
        }
        return nullptr;
    }
};

inline std::string& logPath() {
    static std::string path;
    return path;
}

inline uint32_t fileWriter(const char* buffer, uint32_t length, bool* rotate) {
    *rotate = false;
    FILE* f = std::fopen(logPath().c_str(), "ab");
    if (f == nullptr) return 0;
    size_t n = std::fwrite(buffer, 1, length, f);
    std::fclose(f);
    return static_cast<uint32_t>(n);
}

inline int occurrences(const std::string& haystack, const std::string& needle) {
    return fake::LogCapture::count(haystack, needle);
}

// Whether text holds the lines in this order.
inline ::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& l : lines) {
        size_t found = text.find(l, at);
        if (found == std::string::npos) {
            return ::testing::AssertionFailure() << "missing (in order): " << l << "\n" << text;
        }
        at = found + l.size();
    }
    return ::testing::AssertionSuccess();
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        paths_setRoot(root.path().c_str());
        logPath() = root.file("qmt.log");
        diag_startLoggingToRam(fileWriter, nullptr);
        msTicker = 1000;
        secondsTicker = 100;
        copro.install();
    }
    // attempt < 0: started without an attempt (not a power-on start).
    void start(int attempt = 1) {
        if (attempt < 0) {
            rcc_setResetDueToWatchdog();
            attempt = 0;
        }
        sys_setStartAttempt(attempt);
        remote_init();
    }
    // One pass of the protocol task; the controller answers what it got.
    void pass() {
        remote_task();
        for (; served < copro.requests.size(); served++) {
            const fake::Request& r = copro.requests[served];
            if (r.channel != 1 || r.bytes.empty()) continue;
            int code = r.bytes[0];
            std::string fields(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
            fields.erase(0, 1);
            controller.received.push_back({msTicker.load(), code, fields});
            if (controller.silent) continue;
            std::string a = controller.answer(code, fields);
            std::vector<uint8_t> v(a.size() + 1);
            v[0] = static_cast<uint8_t>(a.size());
            for (size_t i = 0; i < a.size(); i++) v[i + 1] = static_cast<uint8_t>(a[i]);
            copro.send(1, v);
        }
    }
    // ms of time, a pass every 10 ms.
    void run(int ms) {
        for (int t = 0; t < ms; t += 10) {
            pass();
            for (int i = 0; i < 10; i++) SysTick_Handler();
        }
    }
    // Runs until the log holds text (at most ms); true when it does.
    bool runUntil(const std::string& text, int ms = 20000) {
        for (int t = 0; t < ms; t += 100) {
            if (log().find(text) != std::string::npos) return true;
            run(100);
        }
        return log().find(text) != std::string::npos;
    }
    // Power-on start to a running ready phase.
    void toReady(int attempt = 1) {
        start(attempt);
        remote_startApplication();
        ASSERT_TRUE(runUntil("Bootloader: 7.2.1 App: 1.8.412")) << log();
        run(20);
    }
    std::string log() {
        diag_flushLog();
        std::string relative = logPath().substr(root.path().size() + 1);
        return root.exists(relative) ? root.readFile(relative) : std::string();
    }
    // A log file of its own (for each of several children).
    void ownLog(const std::string& name) { logPath() = root.file(name); }
    // The log from the first line holding `from` on.
    std::string logFrom(const std::string& from) {
        std::string l = log();
        size_t at = l.find(from);
        return at == std::string::npos ? std::string() : l.substr(at);
    }
    tavro_test::TempRoot root;
    fake::Copro copro;
    Controller controller;
    size_t served = 0;
};

}  // namespace startup_test
