#include "ptyDevice.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace msim {

namespace {
// A register or controller message is far shorter; more in one read means
// the host wrote twice without waiting, and the firmware cuts at 511 anyway.
constexpr std::size_t READ_MAX = 511;
}  // namespace

bool PtyDevice::open(const std::string& linkPath, std::string* error)
{
    close();
    struct stat st;
    if (lstat(linkPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        *error = linkPath + " exists and is not a link";
        return false;
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        *error = std::string("posix_openpt: ") + std::strerror(errno);
        return false;
    }
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        *error = std::string("pseudo-terminal set-up: ") + std::strerror(errno);
        ::close(master);
        return false;
    }
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) {
        *error = std::string("opening ") + name + ": " + std::strerror(errno);
        ::close(master);
        return false;
    }
    // Raw before anybody can open it through the link.
    termios raw;
    if (tcgetattr(slave, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
    const int flags = fcntl(master, F_GETFL);
    fcntl(master, F_SETFL, flags | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    if (lstat(linkPath.c_str(), &st) == 0) {
        unlink(linkPath.c_str());  // an old link, checked above
    }
    if (symlink(name, linkPath.c_str()) != 0) {
        *error = "linking " + linkPath + ": " + std::strerror(errno);
        ::close(slave);
        ::close(master);
        return false;
    }
    master_ = master;
    slave_ = slave;
    slavePath_ = name;
    linkPath_ = linkPath;
    return true;
}

void PtyDevice::close()
{
    if (master_ < 0) {
        return;
    }
    // Only our own link goes: it still points at our terminal.
    char target[256];
    const ssize_t n = readlink(linkPath_.c_str(), target, sizeof target - 1);
    if (n > 0) {
        target[n] = 0;
        if (slavePath_ == target) {
            unlink(linkPath_.c_str());
        }
    }
    ::close(slave_);
    ::close(master_);
    master_ = slave_ = -1;
    slavePath_.clear();
    linkPath_.clear();
}

bool PtyDevice::read(std::vector<uint8_t>* message)
{
    if (master_ < 0) {
        return false;
    }
    uint8_t buffer[READ_MAX];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) {
        return false;
    }
    message->assign(buffer, buffer + got);
    return true;
}

void PtyDevice::write(const uint8_t* data, std::size_t size)
{
    if (master_ < 0 || size == 0) {
        return;
    }
    const ssize_t written = ::write(master_, data, size);
    (void)written;  // EAGAIN: the host does not read; the bytes are lost as on the board
}

}  // namespace msim
