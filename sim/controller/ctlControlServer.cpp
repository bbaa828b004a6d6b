/*
 * Serves text commands on a non-blocking unix socket from the caller's own loop. Each poll()
 * accepts waiting clients, then for every client reads what has arrived, passes complete lines to
 * the handler and sends the answers. Partial lines and unsent output stay in the client's two
 * buffers until a later poll(). open() must succeed before poll() does anything, and close()
 * undoes it.
 */
#include "ctlControlServer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ctl {

namespace {
constexpr std::size_t MAX_LINE = 16384;
}

ControlServer::~ControlServer() { close(); }

bool ControlServer::open(const std::string& path, Handler handler, std::string* error)
{
    // An earlier socket and its clients go first, so a failure further down leaves the server
    // closed.
    close();
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    // An equal length is refused too, because the terminating zero needs a place.
    if (path.size() >= sizeof addr.sun_path) {
        *error = "socket path too long";
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    struct stat st {};
    // lstat() does not follow links, so a symbolic link at this path is refused like a plain file.
    // Only a socket is removed, as bind() fails on a path that exists.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            *error = "not a socket: " + path;
            return false;
        }
        unlink(path.c_str());
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
        *error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    path_ = path;
    handler_ = std::move(handler);
    return true;
}

int ControlServer::poll()
{
    if (listenFd_ < 0) {
        return 0;
    }
    for (;;) {
        const int c = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (c < 0) {
            break;
        }
        clients_.push_back({c, {}, {}});
    }
    int handled = 0;
    for (std::size_t i = 0; i < clients_.size();) {
        Client& cl = clients_[i];
        bool closed = false;
        char buf[4096];
        for (;;) {
            const ssize_t n = read(cl.fd, buf, sizeof buf);
            if (n > 0) {
                cl.in.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            // Zero means the peer has finished sending. Lines already received are still answered
            // below before the descriptor is closed.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                closed = true;
            }
            break;
        }
        std::size_t nl;
        while ((nl = cl.in.find('\n')) != std::string::npos) {
            std::string line = cl.in.substr(0, nl);
            cl.in.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            // The handler must not call open() or close() on this server: both empty clients_
            // while cl still refers into it.
            std::string answer = handler_ ? handler_(line) : "error no handler";
            // A line break inside an answer would look like a second answer and put the client out
            // of step.
            for (char& ch : answer) {
                if (ch == '\n' || ch == '\r') {
                    ch = ' ';
                }
            }
            cl.out += answer + "\n";
            ++handled;
        }
        // Complete lines are already taken out, so the limit applies to the unfinished rest.
        if (cl.in.size() > MAX_LINE) {
            cl.out += "error line too long\n";
            cl.in.clear();
        }
        // send() may take a part only; the remainder stays in out for the next poll().
        // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE.
        while (!cl.out.empty()) {
            const ssize_t n = send(cl.fd, cl.out.data(), cl.out.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    closed = true;
                }
                break;
            }
            cl.out.erase(0, static_cast<std::size_t>(n));
        }
        if (closed) {
            ::close(cl.fd);
            // Erasing moves the next client to index i, so i must not advance.
            clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return handled;
}

void ControlServer::close()
{
    for (Client& c : clients_) {
        ::close(c.fd);
    }
    clients_.clear();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        unlink(path_.c_str());
    }
}

}  // namespace ctl
