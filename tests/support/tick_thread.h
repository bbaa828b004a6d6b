#pragma once
// touchui's time base running in real time beside a test, as its timer
// thread runs it (for tests against real peers such as machine-sim).
#include <atomic>
#include <chrono>
#include <thread>

#include "bsp/sysTick.h"

namespace sim_test {

// touchui's millisecond tick in real time, as its timer thread runs it.
class TickThread {
public:
    TickThread() : thread_([this] {
        while (!stop_) {
            SysTick_Handler();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }) {}
    ~TickThread() {
        stop_ = true;
        thread_.join();
    }
    TickThread(const TickThread&) = delete;
    TickThread& operator=(const TickThread&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace sim_test
