// launcher [--os VERSION] [--no-attempt] [--restart-delay MS] [--max-starts N] -- touchui [ARGS...]
//
// Starts touchui as the machine's start script does: the OS version and the
// start attempt first, then touchui's own arguments; and restarts it by its
// exit status, a second apart: 1 or a crash -> the next attempt; 0 -> a
// plain restart (attempt 0); 2 -> the software update (nothing to install
// in the simulation), then a plain restart. With --no-attempt the attempt
// is left out (touchui takes that as a watchdog reset). Starts and exits
// are logged to DIR/sim/launcher.log when touchui gets --root DIR.
// SIGINT and SIGTERM end touchui and the launcher.
#include <cerrno>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Zero means no signal yet, and real signal numbers are positive, so the value serves both as the
// stop flag and as the number to log. The handler may run between two instructions of the main
// flow, hence volatile sig_atomic_t.
volatile sig_atomic_t stopSignal = 0;

// Only stores the number, because logging or allocating is not allowed inside a signal handler.
// The loops in main and pause() act on it.
void onSignal(int sig) { stopSignal = sig; }

FILE* logFile = nullptr;

// The attribute has the compiler check the arguments from the second on against the format in the
// first. It sits on a separate declaration because GCC does not accept it there on a definition.
void logLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Messages over 2047 characters are cut. The stamp goes to the file only; without an open log file
// the message still reaches stderr.
void logLine(const char* fmt, ...)
{
    char text[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm {};
    localtime_r(&ts.tv_sec, &tm);
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03ld", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ts.tv_nsec / 1000000);
    std::fprintf(stderr, "launcher: %s\n", text);
    if (logFile) {
        std::fprintf(logFile, "%s %s\n", stamp, text);
        // Flushing after each line keeps the file current while touchui runs and leaves nothing
        // buffered for the forked child to inherit.
        std::fflush(logFile);
    }
}

void usage()
{
    std::fprintf(stderr,
                 "usage: launcher [--os VERSION] [--no-attempt] [--restart-delay MS] [--max-starts N] -- "
                 "touchui [ARGS...]\n");
}

// Accepts a whole decimal number within lo..hi: "12x", an empty string and an overflow (through
// errno) all fail. On failure *out stays untouched.
bool parseCount(const char* s, long lo, long hi, long* out)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (errno || !end || *end || end == s || v < lo || v > hi) {
        return false;
    }
    *out = v;
    return true;
}

// Sleeps ms unless a stop signal arrives.
void pause(long ms)
{
    while (ms > 0 && !stopSignal) {
        // Short steps bound the delay when a signal lands just between the test and the sleep: 120
        // ms is slept as 50, 50 and 20.
        const long step = ms > 50 ? 50 : ms;
        timespec ts {step / 1000, (step % 1000) * 1000000L};
        nanosleep(&ts, nullptr);
        ms -= step;
    }
}

// For the log only: arguments are not quoted, so one containing a space looks like two.
std::string joined(const std::vector<std::string>& v)
{
    std::string out;
    for (const std::string& s : v) {
        if (!out.empty()) {
            out += ' ';
        }
        out += s;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string osVersion = "sim-os";
    bool withAttempt = true;
    long restartDelayMs = 1000;
    long maxStarts = 0;  // 0 = for ever
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--os" && i + 1 < argc) {
            osVersion = argv[++i];
        } else if (a == "--no-attempt") {
            withAttempt = false;
        } else if (a == "--restart-delay" && i + 1 < argc && parseCount(argv[i + 1], 0, 600000, &restartDelayMs)) {
            // parseCount has already read the value, so it is only skipped here. A missing or
            // out-of-range value fails the condition and ends in the usage text.
            ++i;
        } else if (a == "--max-starts" && i + 1 < argc && parseCount(argv[i + 1], 1, 1000000, &maxStarts)) {
            ++i;
        } else {
            usage();
            return 2;
        }
    }
    if (i >= argc) {
        usage();
        return 2;
    }
    const std::string program = argv[i];
    std::vector<std::string> childArgs(argv + i + 1, argv + argc);

    // touchui's data root names the log's place.
    std::string root;
    // The arguments are only read, and touchui still receives them all. If the root is given more
    // than once, the last one counts.
    for (std::size_t k = 0; k < childArgs.size(); ++k) {
        if (childArgs[k] == "--root" && k + 1 < childArgs.size()) {
            root = childArgs[k + 1];
        } else if (childArgs[k].rfind("--root=", 0) == 0) {
            root = childArgs[k].substr(7);
        }
    }
    if (!root.empty()) {
        const std::string dir = root + "/sim";
        // The results are ignored since the directories may already exist; a real problem shows up
        // when fopen fails, and the launcher then runs on without a file.
        mkdir(root.c_str(), 0755);
        mkdir(dir.c_str(), 0755);
        logFile = std::fopen((dir + "/launcher.log").c_str(), "a");
        if (!logFile) {
            std::fprintf(stderr, "launcher: cannot open %s/launcher.log: %s\n", dir.c_str(), std::strerror(errno));
        }
    }

    struct sigaction sa {};
    // sa_flags stays 0, so without SA_RESTART a signal makes a blocked waitpid return EINTR, which
    // lets the loop below pass the stop on.
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    long attempt = 0;
    long starts = 0;
    int result = 0;
    while (!stopSignal) {
        std::vector<std::string> args;
        args.push_back(program);
        args.push_back(osVersion);
        if (withAttempt) {
            args.push_back(std::to_string(attempt));
        }
        args.insert(args.end(), childArgs.begin(), childArgs.end());
        // These pointers refer into the strings of args, so args must be complete before this and
        // stay unchanged until the exec.
        std::vector<char*> cargs;
        for (std::string& s : args) {
            cargs.push_back(s.data());
        }
        cargs.push_back(nullptr);

        int errPipe[2];
        // Tells a failed exec from a touchui that ran: a successful exec closes the write end
        // through O_CLOEXEC and the parent reads 0 bytes, while a failed one sends errno.
        if (pipe2(errPipe, O_CLOEXEC) != 0) {
            logLine("cannot create a pipe: %s", std::strerror(errno));
            result = 1;
            break;
        }
        logLine("start %s", joined(args).c_str());
        ++starts;
        const pid_t pid = fork();
        if (pid < 0) {
            logLine("cannot fork: %s", std::strerror(errno));
            result = 1;
            break;
        }
        if (pid == 0) {
            // Until the exec, the inherited handler would merely set the child's own copy of
            // stopSignal, and a stop request would be lost.
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            close(errPipe[0]);
            execvp(cargs[0], cargs.data());
            const int e = errno;
            if (write(errPipe[1], &e, sizeof e) < 0) {
                // nothing more to tell
            }
            // _exit skips the exit handlers and stdio buffers copied from the parent. The parent
            // learns of the failure from the pipe, not from 127.
            _exit(127);
        }
        // The parent must drop its own write end, or the read below would never see the end of the
        // pipe.
        close(errPipe[1]);
        int execErr = 0;
        ssize_t got;
        do {
            got = read(errPipe[0], &execErr, sizeof execErr);
        } while (got < 0 && errno == EINTR);
        close(errPipe[0]);
        if (got == static_cast<ssize_t>(sizeof execErr)) {
            // Reaps the failed child. Trying again would not help a program that cannot be
            // executed, so the launcher ends with 1.
            waitpid(pid, nullptr, 0);
            logLine("cannot start %s: %s", program.c_str(), std::strerror(execErr));
            result = 1;
            break;
        }

        int status = 0;
        bool forwarded = false;
        for (;;) {
            const pid_t w = waitpid(pid, &status, 0);
            if (w == pid) {
                break;
            }
            if (w < 0 && errno != EINTR) {
                logLine("waitpid failed: %s", std::strerror(errno));
                break;
            }
            // Reached after a signal interrupted the wait. SIGTERM is sent once, whichever signal
            // came in, and the loop goes on waiting until touchui has ended.
            if (stopSignal && !forwarded) {
                kill(pid, SIGTERM);
                forwarded = true;
            }
        }
        // Tested before the status, so an end caused by the stop is neither counted as a crash nor
        // followed by a restart.
        if (stopSignal) {
            logLine("stopping on signal %d (touchui %s)", static_cast<int>(stopSignal),
                    WIFEXITED(status) ? "exited" : "ended");
            break;
        }
        if (WIFSIGNALED(status)) {
            logLine("touchui crashed (signal %d) -> attempt %ld", WTERMSIG(status), attempt + 1);
            // Failures add up until a clean exit: crash, status 1, status 0 gives the attempts 1,
            // 2, 0.
            ++attempt;
        } else if (WIFEXITED(status)) {
            const int code = WEXITSTATUS(status);
            if (code == 1) {
                logLine("exit status 1 -> attempt %ld", attempt + 1);
                ++attempt;
            } else if (code == 0) {
                logLine("exit status 0 -> restart");
                attempt = 0;
            } else if (code == 2) {
                logLine("exit status 2 -> software update (nothing to install in the simulation), restart");
                attempt = 0;
            } else {
                logLine("exit status %d -> attempt %ld", code, attempt + 1);
                ++attempt;
            }
        }
        // Checked once the child has ended and before the pause, so with a maximum of 3 the
        // launcher leaves right after the third run.
        if (maxStarts > 0 && starts >= maxStarts) {
            logLine("%ld starts done", starts);
            break;
        }
        pause(restartDelayMs);
    }
    if (logFile) {
        std::fclose(logFile);
    }
    // Remains 0 after a stop signal or the last allowed start; 1 means that the pipe, the fork or
    // the exec failed.
    return result;
}
