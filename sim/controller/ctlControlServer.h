#pragma once
// The control socket: a unix stream socket, one text command a line, one
// answer line each. Never blocks: poll() does what is ready and returns.
#include <functional>
#include <string>
#include <vector>

namespace ctl {

class ControlServer {
public:
    using Handler = std::function<std::string(const std::string& line)>;

    ControlServer() = default;
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Creates the socket at path (an old socket file there is replaced).
    bool open(const std::string& path, Handler handler, std::string* error);
    // Accepts, reads and answers what is waiting; returns the commands handled.
    int poll();
    // Closes every connection and removes the socket file.
    void close();
    bool isOpen() const { return listenFd_ >= 0; }

private:
    struct Client {
        int fd;
        std::string in;
        std::string out;
    };
    int listenFd_ = -1;
    std::string path_;
    Handler handler_;
    std::vector<Client> clients_;
};

}  // namespace ctl
