// The two host channels: messages in memory with exact boundaries, or a
// pseudo-terminal whose slave side the host program opens.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "world/world.h"

namespace simw {

namespace {
constexpr size_t PTY_READ_MAX = 511;
}  // namespace

HostChannel::~HostChannel() { closePty(); }

void HostChannel::reset() {
    closePty();
    toFirmware_.clear();
    fromFirmware_.clear();
}

void HostChannel::hostSend(const std::vector<uint8_t>& message) { toFirmware_.push_back(message); }

bool HostChannel::firmwareTake(std::vector<uint8_t>& message) {
    if (toFirmware_.empty()) {
        return false;
    }
    message = std::move(toFirmware_.front());
    toFirmware_.pop_front();
    return true;
}

void HostChannel::firmwareSend(const uint8_t* data, size_t size) {
    if (master_ >= 0) {
        // The host reads at its own pace; a full terminal drops the message.
        const ssize_t written = write(master_, data, size);
        (void)written;
        return;
    }
    fromFirmware_.emplace_back(data, data + size);
}

bool HostChannel::openPty(const std::string& linkPath) {
    closePty();
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        return false;
    }
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof(name)) != 0) {
        close(master);
        return false;
    }
    // The slave stays open here, so the master never reads EIO when the
    // host closes its side; it is raw before anyone can open it.
    const int slave = open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        close(master);
        return false;
    }
    termios raw;
    if (tcgetattr(slave, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    struct stat st;
    if (lstat(linkPath.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            close(slave);
            close(master);
            return false;  // never replace anything but an old link
        }
        unlink(linkPath.c_str());
    }
    if (symlink(name, linkPath.c_str()) != 0) {
        close(slave);
        close(master);
        return false;
    }
    master_ = master;
    slave_ = slave;
    slavePath_ = name;
    linkPath_ = linkPath;
    return true;
}

void HostChannel::closePty() {
    if (master_ < 0) {
        return;
    }
    struct stat st;
    if (!linkPath_.empty() && lstat(linkPath_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        unlink(linkPath_.c_str());
    }
    close(slave_);
    close(master_);
    master_ = slave_ = -1;
    slavePath_.clear();
    linkPath_.clear();
}

void HostChannel::pollPty() {
    if (master_ < 0) {
        return;
    }
    uint8_t buffer[PTY_READ_MAX];
    for (;;) {
        const ssize_t got = read(master_, buffer, sizeof(buffer));
        if (got <= 0) {
            return;
        }
        toFirmware_.emplace_back(buffer, buffer + got);
    }
}

}  // namespace simw
