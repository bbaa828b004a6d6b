// Ending the process: the log first, then the exit status.
#include "src/exitHelper.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <unistd.h>

#include "src/diagLog.h"

void sys_exit(int status) {
    diag_flushBeforeExit();
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit: the other threads keep running until the process is gone, so
    // no static object may be torn down under them.
    _exit(status);
}

namespace {

sigset_t terminationSignals;

void* terminationThread(void*) {
    int sig = 0;
    while (sigwait(&terminationSignals, &sig) != 0) {
    }
    diag_flushBeforeExit();
    std::fflush(stdout);
    std::fflush(stderr);
    // End by the signal itself, as without this thread.
    std::signal(sig, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &terminationSignals, nullptr);
    raise(sig);
    _exit(128 + sig);
}

}  // namespace

void sys_installTerminationHandler() {
    sigemptyset(&terminationSignals);
    sigaddset(&terminationSignals, SIGTERM);
    sigaddset(&terminationSignals, SIGINT);
    sigaddset(&terminationSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &terminationSignals, nullptr);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, terminationThread, nullptr) != 0) {
        pthread_sigmask(SIG_UNBLOCK, &terminationSignals, nullptr);
        return;
    }
    pthread_detach(thread);
}
