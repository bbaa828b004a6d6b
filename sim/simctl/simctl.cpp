// simctl [--socket PATH | --root DIR] [COMMAND...]
//
// Sends one control command to machine-sim and prints its answer line; the
// exit status is 0 for "ok ..." and 1 otherwise. Without a command it sends
// every line of its standard input in turn. The socket is DIR/sim/control.sock
// (default DIR: run/root, the data root of scripts/run).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Limits each wait for input, not the whole answer: every received byte starts a new 5 s wait.
constexpr int ANSWER_TIMEOUT_MS = 5000;

// Reads up to a newline, which is dropped. Returns false on a timeout, a poll error, or an end or
// read error before any character came; text cut short by the end of the connection still counts
// as a line.
bool readLine(int fd, std::string* line)
{
    line->clear();
    for (;;) {
        pollfd p {fd, POLLIN, 0};
        const int r = poll(&p, 1, ANSWER_TIMEOUT_MS);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            return false;
        }
        char c = 0;
        // One byte at a time, so nothing behind the newline is taken from the socket; there is no
        // buffer that could keep it for the next call.
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return !line->empty();
        }
        if (c == '\n') {
            return true;
        }
        line->push_back(c);
        if (line->size() > 65536) {
            return true;
        }
    }
}

// Loops because write may accept only part of the text; done marks where the next attempt
// continues.
bool sendAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string socketPath;
    std::string root = "run/root";
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--socket" && i + 1 < argc) {
            socketPath = argv[++i];
        } else if (a == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else if (a == "--") {
            // Steps over the separator, so that a command may begin with a dash.
            ++i;
            break;
        } else if (a == "-h" || a == "--help") {
            std::fprintf(stderr, "usage: simctl [--socket PATH | --root DIR] [COMMAND...]\n");
            return 2;
        } else {
            break;
        }
    }
    // An explicit socket path wins over --root, whichever comes first.
    if (socketPath.empty()) {
        socketPath = root + "/sim/control.sock";
    }
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    // A length equal to the array is refused too, since the terminating zero copied below needs
    // the last byte.
    if (socketPath.size() >= sizeof addr.sun_path) {
        std::fprintf(stderr, "simctl: socket path too long\n");
        return 2;
    }
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::fprintf(stderr, "simctl: cannot connect to %s: %s\n", socketPath.c_str(), std::strerror(errno));
        return 2;
    }

    int result = 0;
    // Returns whether the exchange worked, not whether the answer was good: an answer without the
    // ok prefix sets the exit status to 1, yet later input lines are still sent. The status never
    // goes back to 0.
    auto one = [&](const std::string& command) {
        std::string answer;
        if (!sendAll(fd, command + "\n") || !readLine(fd, &answer)) {
            std::fprintf(stderr, "simctl: no answer to \"%s\"\n", command.c_str());
            result = 1;
            return false;
        }
        std::printf("%s\n", answer.c_str());
        if (answer.rfind("ok", 0) != 0) {
            result = 1;
        }
        return true;
    };
    // The remaining arguments become one command, joined by single spaces.
    if (i < argc) {
        std::string command;
        for (; i < argc; ++i) {
            if (!command.empty()) {
                command += ' ';
            }
            command += argv[i];
        }
        one(command);
    } else {
        char buf[8192];
        while (std::fgets(buf, sizeof buf, stdin)) {
            std::string line(buf);
            // Strips CR as well, so input with CRLF line ends gives the same commands.
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
            if (line.empty()) {
                continue;
            }
            if (!one(line)) {
                break;
            }
        }
    }
    close(fd);
    return result;
}
