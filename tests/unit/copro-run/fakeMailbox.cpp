// The IPCC of the rpmsg tests: the test marks channels as Linux would kick
// them and sees the remote's notifications.
#include "fakeMailbox.h"

#include "OPENAMP/mailbox.h"
#include "OPENAMP/openamp.h"
#include "OPENAMP/rpmsgVirtio.h"

T_FAKE_MAILBOX fakeMailbox;

void MX_IPCC_Init() {}
void MAILBOX_Init() { fakeMailbox.marks = 0; }
int MAILBOX_Notify(uint32_t id) {
    if (id > 1) {
        return -1;
    }
    ++fakeMailbox.notified[id];
    return 0;
}
void MAILBOX_Poll(T_RPMSG_VDEV* vdev) {
    const uint8_t marks = fakeMailbox.marks;
    fakeMailbox.marks = 0;
    if ((marks & 1u) != 0) {
        rproc_virtio_notified(vdev, 0);
    }
    if ((marks & 2u) != 0) {
        rproc_virtio_notified(vdev, 1);
    }
}
uint8_t* mailbox_ipcArea() { return fakeMailbox.area; }
void mailbox_wait() {
    ++fakeMailbox.waits;
    if (fakeMailbox.onWait != nullptr) {
        fakeMailbox.onWait();
    }
}
