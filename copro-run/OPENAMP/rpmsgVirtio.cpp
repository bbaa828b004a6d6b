/*
 * Implements the device side of rpmsg over two vrings in shared memory. Linux offers buffers in
 * the available ring; takeBuffer() fetches one, the code fills or reads it, and giveBack() returns
 * it through the used ring. Vring 0 carries messages to Linux and vring 1 messages from it. Set-up
 * runs in order: create the device, wait for Linux, initialise both vrings, set the pool, then
 * rpmsg_init_vdev(), which opens sending, receiving and endpoint creation.
 */
#include "OPENAMP/rpmsgVirtio.h"

#include <cstring>

#include "OPENAMP/resourceTable.h"

namespace {
constexpr uint32_t DESC_SIZE = 16;
constexpr uint32_t NS_MESSAGE_SIZE = RPMSG_NAME_SIZE + 8;

// Keeps ring contents and ring indexes in order as the other processor sees them.
inline void fence() { __atomic_thread_fence(__ATOMIC_SEQ_CST); }

inline uint16_t load16(const volatile uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t load32(const volatile uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void store16(volatile uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void store32(volatile uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// Bytes from the descriptors to the end of the used ring. For 16 buffers aligned to 16, the
// available ring ends at 256 + 4 + 32 + 2 = 294, the used ring starts at 304 and the total is 304
// + 4 + 128 + 2 = 438.
uint32_t vringSize(uint32_t num, uint32_t align) {
    const uint32_t availEnd = num * DESC_SIZE + 4 + 2 * num + 2;
    const uint32_t usedStart = (availEnd + align - 1) & ~(align - 1);
    return usedStart + 4 + 8 * num + 2;
}

// Takes the next buffer Linux offers on a ring; false when there is none.
// `head` is valid (< num); `buffer` is nullptr when the descriptor points
// outside the pool or is too short/long.
bool takeBuffer(T_RPMSG_VDEV* vdev, T_VRING& ring, uint16_t& head, uint8_t*& buffer, uint32_t& length) {
    // Bounded by the ring size, so a run of invalid heads cannot hold the loop here.
    for (unsigned tries = 0; tries < ring.num; ++tries) {
        const uint16_t availIdx = load16(ring.avail + 2);
        if (availIdx == ring.lastAvail) {
            return false;
        }
        // The index must be read before the entry it announces, or a stale entry could be taken.
        fence();
        // lastAvail runs freely and wraps at 65,536, a multiple of 16, so the slot sequence has no
        // jump. A value of 18 reads slot 2.
        head = load16(ring.avail + 4 + 2 * (ring.lastAvail % ring.num));
        ++ring.lastAvail;
        if (head >= ring.num) {
            ++vdev->refused;  // cannot even be given back
            continue;
        }
        const volatile uint8_t* desc = ring.desc + DESC_SIZE * head;
        const uint64_t addr = static_cast<uint64_t>(load32(desc)) | (static_cast<uint64_t>(load32(desc + 4)) << 32);
        length = load32(desc + 8);
        buffer = nullptr;
        if (length >= RPMSG_HEADER_SIZE && length <= RPMSG_BUFFER_SIZE) {
            buffer = metal_io_phys_to_virt(&vdev->shm, addr, length);
        }
        if (buffer == nullptr) {
            ++vdev->refused;
        }
        // True even with a null buffer: the head is valid and the caller must still give it back,
        // or Linux would lose that buffer.
        return true;
    }
    return false;
}

void giveBack(T_VRING& ring, uint16_t head, uint32_t length) {
    const uint16_t usedIdx = load16(ring.used + 2);
    volatile uint8_t* element = ring.used + 4 + 8 * (usedIdx % ring.num);
    store32(element, head);
    store32(element + 4, length);
    // The element must be visible before the index that publishes it; otherwise Linux could read
    // an old head or length.
    fence();
    store16(ring.used + 2, static_cast<uint16_t>(usedIdx + 1));
    fence();
}

// Sends by filling a buffer that Linux has offered on vring 0. It does not wait: with no buffer on
// offer it returns RPMSG_ERR_NO_BUFF and the caller has to try again later.
int sendRaw(T_RPMSG_VDEV* vdev, uint32_t source, uint32_t dest, const uint8_t* data, uint16_t length) {
    if (!vdev->ready) {
        return RPMSG_ERR_INIT;
    }
    if (length > RPMSG_MAX_PAYLOAD) {
        return RPMSG_ERR_PARAM;
    }
    T_VRING& ring = vdev->vring[0];
    for (unsigned attempt = 0; attempt < ring.num; ++attempt) {
        uint16_t head;
        uint8_t* buffer;
        uint32_t size;
        if (!takeBuffer(vdev, ring, head, buffer, size)) {
            return RPMSG_ERR_NO_BUFF;
        }
        // An unusable buffer goes back with length 0 and the next one is tried, up to one ring's
        // worth.
        if (buffer == nullptr || size < RPMSG_HEADER_SIZE + length) {
            if (buffer != nullptr) {
                ++vdev->refused;
            }
            giveBack(ring, head, 0);
            continue;
        }
        // Zeroed first, so the header fields not set below go out as 0.
        uint8_t header[RPMSG_HEADER_SIZE] = {};
        store32(header, source);
        store32(header + 4, dest);
        store16(header + 12, length);
        memcpy(buffer, header, RPMSG_HEADER_SIZE);
        if (length > 0) {
            memcpy(buffer + RPMSG_HEADER_SIZE, data, length);
        }
        giveBack(ring, head, RPMSG_HEADER_SIZE + length);
        if (vdev->notify != nullptr) {
            vdev->notify(ring.notifyId);
        }
        return RPMSG_SUCCESS;
    }
    return RPMSG_ERR_NO_BUFF;
}

// Handles at most one ring's worth of messages per call and notifies Linux once for the whole
// batch, not for each buffer.
void receiveAll(T_RPMSG_VDEV* vdev) {
    T_VRING& ring = vdev->vring[1];
    bool gaveBack = false;
    for (unsigned n = 0; n < ring.num; ++n) {
        uint16_t head;
        uint8_t* buffer;
        uint32_t size;
        if (!takeBuffer(vdev, ring, head, buffer, size)) {
            break;
        }
        if (buffer != nullptr) {
            const uint32_t source = load32(buffer);
            const uint32_t dest = load32(buffer + 4);
            const uint16_t length = load16(buffer + 12);
            // The subtraction cannot wrap: takeBuffer() returns a buffer only when its size covers
            // the header.
            if (length > size - RPMSG_HEADER_SIZE || length > RPMSG_MAX_PAYLOAD) {
                ++vdev->refused;
            } else {
                for (unsigned i = 0; i < vdev->endpointCount; ++i) {
                    T_RPMSG_ENDPOINT* endpoint = vdev->endpoints[i];
                    if (endpoint->addr != dest) {
                        continue;
                    }
                    if (endpoint->dest == RPMSG_ADDR_ANY) {
                        endpoint->dest = source;  // replies go to the first sender
                    }
                    if (endpoint->callback != nullptr) {
                        endpoint->callback(endpoint, buffer + RPMSG_HEADER_SIZE, length, source, endpoint->priv);
                    }
                    break;
                }
            }
        }
        // Given back after the callback, since the callback reads the payload in place. Messages
        // without a matching endpoint are dropped here, but their buffers still return.
        giveBack(ring, head, buffer != nullptr ? size : 0);
        gaveBack = true;
    }
    if (gaveBack && vdev->notify != nullptr) {
        vdev->notify(ring.notifyId);
    }
}
}  // namespace

void metal_io_init(T_METAL_IO* io, uint8_t* virt, uint32_t phys, uint32_t size) {
    io->virt = virt;
    io->phys = phys;
    io->size = size;
}

// Maps a range only if all of it lies inside the area. With base 0x10040000 and size 0x8000,
// address 0x10047FF0 has 0x10 bytes left, so a length of 0x20 gives nullptr. Comparing with the
// remainder avoids a sum that could overflow.
uint8_t* metal_io_phys_to_virt(const T_METAL_IO* io, uint64_t phys, uint32_t length) {
    if (io->virt == nullptr || phys < io->phys) {
        return nullptr;
    }
    const uint64_t offset = phys - io->phys;
    if (offset > io->size || length > io->size - offset) {
        return nullptr;
    }
    return io->virt + offset;
}

int rproc_virtio_create_vdev(T_RPMSG_VDEV* vdev, volatile T_RESOURCE_TABLE* table, const T_METAL_IO* shm,
                             int (*notify)(uint32_t id)) {
    // Also clears ready, the endpoint count and the ring pointers that rpmsg_init_vdev() checks.
    memset(vdev, 0, sizeof(*vdev));
    if (table == nullptr || shm == nullptr || table->vdevId != VIRTIO_ID_RPMSG || table->numOfVrings != 2) {
        return RPMSG_ERR_PARAM;
    }
    vdev->table = table;
    vdev->shm = *shm;
    vdev->notify = notify;
    vdev->nextAddress = RPMSG_RESERVED_ADDRESSES;
    return RPMSG_SUCCESS;
}

void rproc_virtio_wait_remote_ready(T_RPMSG_VDEV* vdev, void (*wait)()) {
    // The table is volatile, so each round reads the status afresh.
    while ((vdev->table->status & VIRTIO_CONFIG_STATUS_DRIVER_OK) == 0) {
        if (wait != nullptr) {
            wait();
        }
    }
    // Keeps the later reads of the vring addresses behind the status that announces them.
    fence();
}

int rproc_virtio_init_vring(T_RPMSG_VDEV* vdev, unsigned index) {
    if (index > 1) {
        return RPMSG_ERR_PARAM;
    }
    const volatile T_RSC_VRING& entry = vdev->table->vring[index];
    const uint32_t da = entry.da;
    const uint32_t num = entry.num;
    const uint32_t align = entry.align;
    // An address Linux has not filled in is refused here too: 0xFFFFFFFF leaves 15 when divided by
    // 16. Testing align first keeps the modulo from dividing by zero.
    if (num != VRING_NUM || align != VRING_ALIGN || (da % align) != 0) {
        return RPMSG_ERR_PARAM;
    }
    uint8_t* base = metal_io_phys_to_virt(&vdev->shm, da, vringSize(num, align));
    if (base == nullptr) {
        return RPMSG_ERR_ADDR;
    }
    T_VRING& ring = vdev->vring[index];
    ring.num = static_cast<uint16_t>(num);
    ring.desc = base;
    ring.avail = base + num * DESC_SIZE;
    const uint32_t availEnd = num * DESC_SIZE + 4 + 2 * num + 2;
    ring.used = base + ((availEnd + align - 1) & ~(align - 1));
    ring.lastAvail = 0;
    ring.notifyId = entry.notifyid;
    return RPMSG_SUCCESS;
}

void rproc_virtio_notified(T_RPMSG_VDEV* vdev, uint32_t notifyId) {
    if (!vdev->ready) {
        return;
    }
    // Vring 0 returns buffers to us: taken when a message is sent.
    if (notifyId == vdev->vring[1].notifyId) {
        receiveAll(vdev);
    }
}

// Narrows the window that message buffers must lie in. The rings are mapped through the earlier
// window, so they come first.
int rpmsg_virtio_init_shm_pool(T_RPMSG_VDEV* vdev, uint32_t phys, uint32_t size) {
    if (phys < vdev->shm.phys || size > vdev->shm.size || phys - vdev->shm.phys > vdev->shm.size - size) {
        return RPMSG_ERR_PARAM;
    }
    // Uses the old physical base, so it has to precede the next line.
    vdev->shm.virt += phys - vdev->shm.phys;
    vdev->shm.phys = phys;
    vdev->shm.size = size;
    return RPMSG_SUCCESS;
}

int rpmsg_init_vdev(T_RPMSG_VDEV* vdev) {
    if (vdev->vring[0].desc == nullptr || vdev->vring[1].desc == nullptr) {
        return RPMSG_ERR_INIT;
    }
    // Read only now because Linux writes the negotiated features during its own set-up.
    vdev->nameService = (vdev->table->gfeatures & VIRTIO_RPMSG_F_NS) != 0;
    vdev->ready = true;
    return RPMSG_SUCCESS;
}

// Stores the pointer, not a copy, so the endpoint must outlive the device. If Linux accepted the
// name service, the new address is announced to it, which takes one free buffer on vring 0.
int rpmsg_create_ept(T_RPMSG_ENDPOINT* endpoint, T_RPMSG_VDEV* vdev, const char* name, T_RPMSG_CALLBACK callback,
                     void* priv) {
    if (!vdev->ready || vdev->endpointCount >= RPMSG_MAX_ENDPOINTS) {
        return RPMSG_ERR_INIT;
    }
    memset(endpoint, 0, sizeof(*endpoint));
    strncpy(endpoint->name, name, RPMSG_NAME_SIZE - 1);
    endpoint->addr = vdev->nextAddress++;
    endpoint->dest = RPMSG_ADDR_ANY;
    endpoint->callback = callback;
    endpoint->priv = priv;
    vdev->endpoints[vdev->endpointCount++] = endpoint;
    if (!vdev->nameService) {
        return RPMSG_SUCCESS;
    }
    uint8_t announcement[NS_MESSAGE_SIZE] = {};
    memcpy(announcement, endpoint->name, RPMSG_NAME_SIZE);
    store32(announcement + RPMSG_NAME_SIZE, endpoint->addr);
    store32(announcement + RPMSG_NAME_SIZE + 4, 0);  // create
    const int status = sendRaw(vdev, endpoint->addr, RPMSG_NS_ADDR, announcement, sizeof(announcement));
    if (status != RPMSG_SUCCESS) {
        // Withdraws the endpoint just added; its address is not used again.
        --vdev->endpointCount;
    }
    return status;
}

int rpmsg_send(T_RPMSG_VDEV* vdev, T_RPMSG_ENDPOINT* endpoint, const uint8_t* data, uint16_t length) {
    // The destination becomes known when the first message arrives in receiveAll(), so Linux has
    // to speak first.
    if (endpoint->dest == RPMSG_ADDR_ANY) {
        return RPMSG_ERR_ADDR;
    }
    return sendRaw(vdev, endpoint->addr, endpoint->dest, data, length);
}
