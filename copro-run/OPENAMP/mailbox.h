#pragma once
// Notifications between the two processors (IPCC channels 1 and 2 on the
// board) and the shared memory the rings live in.
#include <cstdint>

struct T_RPMSG_VDEV;

constexpr uint32_t IPC_AREA_PHYS = 0x10040000u;
constexpr uint32_t IPC_AREA_SIZE = 0x8000u;

void MAILBOX_Init();
// Notifies the other side for vring `id` (0 or 1); -1 for other ids.
int MAILBOX_Notify(uint32_t id);
// Handles the received marks: channel 1 -> vring 0, channel 2 -> vring 1.
void MAILBOX_Poll(T_RPMSG_VDEV* vdev);
// Where the IPC area is mapped for this core.
uint8_t* mailbox_ipcArea();
// Called while waiting for the Linux side.
void mailbox_wait();
