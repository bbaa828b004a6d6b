#pragma once
// The resource table Linux remoteproc reads from the firmware image: one
// virtio device (rpmsg, name-service feature) with two vrings of 16
// buffers. Linux writes the vring addresses, the negotiated features and
// the device status into it.
#include <cstddef>
#include <cstdint>

constexpr uint32_t RSC_VDEV = 3;
constexpr uint32_t VIRTIO_ID_RPMSG = 7;
constexpr uint32_t VIRTIO_RPMSG_F_NS = 1u << 0;
constexpr uint32_t FW_RSC_ADDR_ANY = 0xFFFFFFFFu;
constexpr uint8_t VIRTIO_CONFIG_STATUS_DRIVER_OK = 0x04;
constexpr uint32_t VRING_NUM = 16;
constexpr uint32_t VRING_ALIGN = 16;

struct __attribute__((packed)) T_RSC_VRING {
    uint32_t da;
    uint32_t align;
    uint32_t num;
    uint32_t notifyid;
    uint32_t reserved;
};

struct __attribute__((packed)) T_RESOURCE_TABLE {
    uint32_t version;
    uint32_t num;
    uint32_t reserved[2];
    uint32_t offset[2];  // one entry announced; the second slot stays 0
    // the rpmsg virtio device
    uint32_t vdevType;
    uint32_t vdevId;
    uint32_t vdevNotifyId;
    uint32_t dfeatures;
    uint32_t gfeatures;
    uint32_t configLength;
    uint8_t status;
    uint8_t numOfVrings;
    uint8_t vdevReserved[2];
    T_RSC_VRING vring[2];
    // Room for one more entry (not announced), keeping the table at its
    // published size.
    uint8_t spare[48];
};
static_assert(sizeof(T_RESOURCE_TABLE) == 140, "the resource table is 140 bytes");

extern volatile T_RESOURCE_TABLE resource_table;
