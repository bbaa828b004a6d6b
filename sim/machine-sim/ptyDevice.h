#pragma once
// One virtual serial device of the simulated coprocessor: a pseudo-terminal
// whose slave is reached through a symbolic link (DIR/dev/ttyRPMSG0 ...).
// The slave stays open here, so the master never reads EIO while the host
// has the device closed. Everything is non-blocking.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace msim {

class PtyDevice {
public:
    PtyDevice() = default;
    ~PtyDevice() { close(); }
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    // Creates the terminal (raw) and the link. Refuses to replace anything
    // at linkPath but an old symbolic link.
    bool open(const std::string& linkPath, std::string* error);
    // Removes the link (when it is still ours) and closes both sides.
    void close();
    bool isOpen() const { return master_ >= 0; }

    // What the host wrote since the last call, as one message (the host
    // writes a request in one piece and waits for its answer). False when
    // nothing is waiting.
    bool read(std::vector<uint8_t>* message);
    // Sends bytes to the host; a full terminal (nobody reading) drops them.
    void write(const uint8_t* data, std::size_t size);

    const std::string& slavePath() const { return slavePath_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::string linkPath_;
};

}  // namespace msim
