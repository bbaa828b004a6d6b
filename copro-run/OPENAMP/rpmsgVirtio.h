#pragma once
// rpmsg over virtio, remote (device) side: vring 0 carries messages to
// Linux, vring 1 messages from Linux; both use the buffers Linux offers.
// Everything in the rings is outside input: indexes, descriptor addresses
// and lengths are checked against the IPC area and the buffer size.
#include <cstdint>

struct T_RESOURCE_TABLE;

constexpr uint32_t RPMSG_ADDR_ANY = 0xFFFFFFFFu;
constexpr uint32_t RPMSG_NS_ADDR = 53;
constexpr uint32_t RPMSG_RESERVED_ADDRESSES = 1024;
constexpr uint32_t RPMSG_HEADER_SIZE = 16;
constexpr uint32_t RPMSG_BUFFER_SIZE = 512;
constexpr uint32_t RPMSG_MAX_PAYLOAD = RPMSG_BUFFER_SIZE - RPMSG_HEADER_SIZE;  // 496
constexpr uint32_t RPMSG_NAME_SIZE = 32;
constexpr unsigned RPMSG_MAX_ENDPOINTS = 2;

enum : int {
    RPMSG_SUCCESS = 0,
    RPMSG_ERR_PARAM = -2,
    RPMSG_ERR_NO_BUFF = -3,
    RPMSG_ERR_ADDR = -4,
    RPMSG_ERR_INIT = -5,
};

// An I/O region: where physical addresses of the other side lie here.
struct T_METAL_IO {
    uint8_t* virt;
    uint32_t phys;
    uint32_t size;
};

void metal_io_init(T_METAL_IO* io, uint8_t* virt, uint32_t phys, uint32_t size);
// The region's bytes for [phys, phys + length), or nullptr when any part lies outside.
uint8_t* metal_io_phys_to_virt(const T_METAL_IO* io, uint64_t phys, uint32_t length);

struct T_VRING {
    volatile uint8_t* desc;   // num x {u64 addr, u32 len, u16 flags, u16 next}
    volatile uint8_t* avail;  // u16 flags, u16 idx, u16 ring[num]
    volatile uint8_t* used;   // u16 flags, u16 idx, {u32 id, u32 len}[num]
    uint16_t num;
    uint16_t lastAvail;
    uint32_t notifyId;
};

struct T_RPMSG_ENDPOINT;
typedef int (*T_RPMSG_CALLBACK)(T_RPMSG_ENDPOINT* endpoint, const uint8_t* data, uint16_t length, uint32_t source,
                                void* priv);

struct T_RPMSG_ENDPOINT {
    char name[RPMSG_NAME_SIZE];
    uint32_t addr;
    uint32_t dest;
    T_RPMSG_CALLBACK callback;
    void* priv;
};

struct T_RPMSG_VDEV {
    volatile T_RESOURCE_TABLE* table;
    T_METAL_IO shm;
    T_VRING vring[2];
    int (*notify)(uint32_t id);
    T_RPMSG_ENDPOINT* endpoints[RPMSG_MAX_ENDPOINTS];
    unsigned endpointCount;
    uint32_t nextAddress;
    bool nameService;
    bool ready;
    uint32_t refused;  // buffers refused for bad indexes, addresses or lengths
};

// Remote virtio device on the resource table.
int rproc_virtio_create_vdev(T_RPMSG_VDEV* vdev, volatile T_RESOURCE_TABLE* table, const T_METAL_IO* shm,
                             int (*notify)(uint32_t id));
// Waits until Linux set DRIVER_OK, calling `wait` meanwhile.
void rproc_virtio_wait_remote_ready(T_RPMSG_VDEV* vdev, void (*wait)());
// Vring `index` at the address Linux wrote into the table.
int rproc_virtio_init_vring(T_RPMSG_VDEV* vdev, unsigned index);
// A notification for vring `notifyId` arrived.
void rproc_virtio_notified(T_RPMSG_VDEV* vdev, uint32_t notifyId);
// The buffers Linux offers must lie within the pool.
int rpmsg_virtio_init_shm_pool(T_RPMSG_VDEV* vdev, uint32_t phys, uint32_t size);
int rpmsg_init_vdev(T_RPMSG_VDEV* vdev);
// Creates an endpoint and announces it to the name service of Linux.
int rpmsg_create_ept(T_RPMSG_ENDPOINT* endpoint, T_RPMSG_VDEV* vdev, const char* name, T_RPMSG_CALLBACK callback,
                     void* priv);
// One message from the endpoint to its destination (<= 496 bytes).
int rpmsg_send(T_RPMSG_VDEV* vdev, T_RPMSG_ENDPOINT* endpoint, const uint8_t* data, uint16_t length);
