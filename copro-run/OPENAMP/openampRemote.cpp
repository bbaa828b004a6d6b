// The remote side of the inter-processor link: set-up on the resource
// table and the IPC area, and the virtual UARTs on two rpmsg endpoints.
#include "OPENAMP/mailbox.h"
#include "OPENAMP/openamp.h"
#include "OPENAMP/resourceTable.h"
#include "OPENAMP/rpmsgVirtio.h"

namespace {
constexpr char TTY_SERVICE[] = "rpmsg-tty-channel";

T_RPMSG_VDEV vdev;
T_METAL_IO shm;
// The device keeps pointers to these, so they need static storage; slot n belongs to the UART
// whose index is n.
T_RPMSG_ENDPOINT endpoints[2];
T_VIRT_UART* uarts[2] = {nullptr, nullptr};
unsigned uartCount = 0;
bool ready = false;

// Runs inside OPENAMP_check_for_message(). The data still lies in the shared buffer, which goes
// back to Linux after the return, so a callback must copy what it wants to keep.
int uartReceived(T_RPMSG_ENDPOINT* endpoint, const uint8_t* data, uint16_t length, uint32_t source, void* priv) {
    (void)endpoint;
    (void)source;
    auto* handle = static_cast<T_VIRT_UART*>(priv);
    if (handle->rxCallback != nullptr) {
        handle->rxData = data;
        handle->rxSize = length;
        handle->rxCallback(handle);
    }
    return 0;
}
}  // namespace

// The order is fixed: Linux fills in the vring addresses before it sets the ready status, so the
// rings are read only after the wait. The wait itself has no timeout. A failure leaves ready
// false, which keeps polling, UART creation and transmission shut.
int MX_OPENAMP_Init(int role) {
    ready = false;
    uartCount = 0;
    if (role != RPMSG_REMOTE) {
        return -1;
    }
    MAILBOX_Init();
    metal_io_init(&shm, mailbox_ipcArea(), IPC_AREA_PHYS, IPC_AREA_SIZE);
    if (rproc_virtio_create_vdev(&vdev, &resource_table, &shm, MAILBOX_Notify) != RPMSG_SUCCESS) {
        return -1;
    }
    rproc_virtio_wait_remote_ready(&vdev, mailbox_wait);
    if (rproc_virtio_init_vring(&vdev, 0) != RPMSG_SUCCESS || rproc_virtio_init_vring(&vdev, 1) != RPMSG_SUCCESS) {
        return -1;
    }
    if (rpmsg_virtio_init_shm_pool(&vdev, IPC_AREA_PHYS, IPC_AREA_SIZE) != RPMSG_SUCCESS ||
        rpmsg_init_vdev(&vdev) != RPMSG_SUCCESS) {
        return -1;
    }
    ready = true;
    return 0;
}

void OPENAMP_check_for_message() {
    if (ready) {
        MAILBOX_Poll(&vdev);
    }
}

T_VIRT_UART_STATUS VIRT_UART_Init(T_VIRT_UART* handle) {
    // Two endpoint slots exist, so a third UART is refused.
    if (!ready || uartCount >= 2) {
        return VIRT_UART_ERROR;
    }
    handle->index = static_cast<uint8_t>(uartCount);
    // Clears the callback, so VIRT_UART_RegisterCallback() has to come after this call.
    handle->rxCallback = nullptr;
    handle->rxData = nullptr;
    handle->rxSize = 0;
    if (rpmsg_create_ept(&endpoints[uartCount], &vdev, TTY_SERVICE, uartReceived, handle) != RPMSG_SUCCESS) {
        return VIRT_UART_ERROR;
    }
    // Counted only after success: a failed creation leaves the slot free for another try.
    uarts[uartCount++] = handle;
    return VIRT_UART_OK;
}

T_VIRT_UART_STATUS VIRT_UART_RegisterCallback(T_VIRT_UART* handle, T_VIRT_UART_CALLBACK_ID id,
                                                   T_VIRT_UART_RX_CALLBACK callback) {
    if (id != VIRT_UART_RXCPLT_CB_ID) {
        return VIRT_UART_ERROR;
    }
    handle->rxCallback = callback;
    return VIRT_UART_OK;
}

// Also returns an error until Linux has sent a first message on this UART, because rpmsg_send()
// has no destination before that.
T_VIRT_UART_STATUS VIRT_UART_Transmit(T_VIRT_UART* handle, const uint8_t* data, uint16_t size) {
    if (!ready || handle->index >= uartCount) {
        return VIRT_UART_ERROR;
    }
    return rpmsg_send(&vdev, &endpoints[handle->index], data, size) == RPMSG_SUCCESS ? VIRT_UART_OK
                                                                                       : VIRT_UART_ERROR;
}
