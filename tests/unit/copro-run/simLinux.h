#pragma once
// The Linux side of the rpmsg link on a byte array as the IPC area: it
// places the vrings, offers its receive buffers, sets DRIVER_OK, sends
// messages on vring 1 and collects the remote's on vring 0, as the virtio
// driver does.
#include <cstring>
#include <vector>

#include "OPENAMP/mailbox.h"
#include "OPENAMP/resourceTable.h"
#include "OPENAMP/rpmsgVirtio.h"
#include "fakeMailbox.h"

namespace copro_test {

struct T_LINUX_MESSAGE {
    uint32_t source;
    uint32_t dest;
    std::vector<uint8_t> payload;
};

class SimLinux {
public:
    static constexpr uint32_t VRING0 = IPC_AREA_PHYS;            // remote -> Linux
    static constexpr uint32_t VRING1 = IPC_AREA_PHYS + 0x1000;   // Linux -> remote
    static constexpr uint32_t BUFFERS = IPC_AREA_PHYS + 0x2000;  // 32 x 512
    static constexpr uint32_t LOCAL_ADDR = 0x402;                // Linux's own endpoint

    SimLinux() {
        area_ = static_cast<uint8_t*>(aligned_alloc(16, IPC_AREA_SIZE));
        memset(area_, 0, IPC_AREA_SIZE);
        fakeMailbox = T_FAKE_MAILBOX{};
        fakeMailbox.area = area_;
        resource_table.vring[0].da = VRING0;
        resource_table.vring[1].da = VRING1;
        resource_table.gfeatures = VIRTIO_RPMSG_F_NS;
        resource_table.status = 0;
        // Receive buffers 0..15 on vring 0, all offered.
        for (uint16_t i = 0; i < 16; ++i) {
            setDesc(VRING0, i, BUFFERS + 512u * i, 512);
            offer(VRING0, i);
        }
    }
    ~SimLinux() { free(area_); }

    void driverOk() { resource_table.status = VIRTIO_CONFIG_STATUS_DRIVER_OK; }

    uint8_t* at(uint32_t phys) { return area_ + (phys - IPC_AREA_PHYS); }

    // Linux sends one message on vring 1 (buffers 16..31 in turn) and kicks.
    void send(uint32_t dest, const uint8_t* data, uint16_t length) {
        const uint16_t slot = static_cast<uint16_t>(sent_ % 16);
        const uint32_t buffer = BUFFERS + 512u * (16 + slot);
        uint8_t* p = at(buffer);
        store32(p, LOCAL_ADDR);
        store32(p + 4, dest);
        store32(p + 8, 0);
        p[12] = static_cast<uint8_t>(length);
        p[13] = static_cast<uint8_t>(length >> 8);
        p[14] = p[15] = 0;
        memcpy(p + 16, data, length);
        setDesc(VRING1, slot, buffer, 16u + length);
        offer(VRING1, slot);
        ++sent_;
        fakeMailbox.marks |= 2;  // IPCC channel 2: vring 1
    }
    void send(uint32_t dest, const std::vector<uint8_t>& data) {
        send(dest, data.data(), static_cast<uint16_t>(data.size()));
    }

    // Offers a raw descriptor on vring 1 (for refused-descriptor cases).
    void offerRaw(uint16_t head, uint64_t addr, uint32_t length) {
        if (head < 16) {
            setDesc(VRING1, head, addr, length);
        }
        uint8_t* avail = at(VRING1) + 16 * 16;
        const uint16_t idx = load16(avail + 2);
        store16(avail + 4 + 2 * (idx % 16), head);
        store16(avail + 2, static_cast<uint16_t>(idx + 1));
        fakeMailbox.marks |= 2;
    }

    // What the remote sent since the last call; the buffers are offered again.
    std::vector<T_LINUX_MESSAGE> receive() {
        std::vector<T_LINUX_MESSAGE> out;
        uint8_t* used = at(VRING0) + 304;
        const uint16_t usedIdx = load16(used + 2);
        while (lastUsed_ != usedIdx) {
            const uint8_t* element = used + 4 + 8 * (lastUsed_ % 16);
            const uint32_t id = load32(element);
            const uint32_t length = load32(element + 4);
            ++lastUsed_;
            if (id >= 16 || length < 16) {
                continue;
            }
            const uint8_t* p = at(BUFFERS + 512u * id);
            T_LINUX_MESSAGE m;
            m.source = load32(p);
            m.dest = load32(p + 4);
            const uint16_t payload = static_cast<uint16_t>(p[12] | (p[13] << 8));
            m.payload.assign(p + 16, p + 16 + payload);
            out.push_back(m);
            offer(VRING0, static_cast<uint16_t>(id));
        }
        return out;
    }

    // Buffers the remote gave back on vring 1.
    uint16_t returned() { return load16(at(VRING1) + 304 + 2); }

    static uint16_t load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
    static uint32_t load32(const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    static void store16(uint8_t* p, uint16_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
    static void store32(uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            p[i] = static_cast<uint8_t>(v >> (8 * i));
        }
    }

private:
    void setDesc(uint32_t ring, uint16_t index, uint64_t addr, uint32_t length) {
        uint8_t* d = at(ring) + 16 * index;
        store32(d, static_cast<uint32_t>(addr));
        store32(d + 4, static_cast<uint32_t>(addr >> 32));
        store32(d + 8, length);
        store16(d + 12, 0);
        store16(d + 14, 0);
    }
    void offer(uint32_t ring, uint16_t head) {
        uint8_t* avail = at(ring) + 16 * 16;
        const uint16_t idx = load16(avail + 2);
        store16(avail + 4 + 2 * (idx % 16), head);
        store16(avail + 2, static_cast<uint16_t>(idx + 1));
    }

    uint8_t* area_;
    unsigned sent_ = 0;
    uint16_t lastUsed_ = 0;
};

}  // namespace copro_test
