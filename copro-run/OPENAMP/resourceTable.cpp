#include "OPENAMP/resourceTable.h"

__attribute__((section(".resource_table"), used)) volatile T_RESOURCE_TABLE resource_table = {
    1,                                       // version
    1,                                       // one entry
    {0, 0},
    {offsetof(T_RESOURCE_TABLE, vdevType), 0},
    RSC_VDEV,
    VIRTIO_ID_RPMSG,
    0,                                       // notify id of the device
    VIRTIO_RPMSG_F_NS,
    0,
    0,                                       // no config space
    0,                                       // status: Linux sets DRIVER_OK
    2,
    {0, 0},
    {{FW_RSC_ADDR_ANY, VRING_ALIGN, VRING_NUM, 0, 0}, {FW_RSC_ADDR_ANY, VRING_ALIGN, VRING_NUM, 1, 0}},
    {},
};
