#include "Core/Src/commDiag.h"

#include "Core/Drv/commDiagDrv.h"
#include "Core/Hal/hal.h"

void commDiag_init() { commDiagDrv_init(); }

void commDiag_putInTxBuffer(uint8_t command, const uint8_t* data, uint16_t length) {
    (void)command;
    // One short PRIMASK section: the free count, the copy and the indexes
    // are consistent against the loop, the tick interrupt and the DMA
    // completion interrupt alike.
    T_IRQ_GUARD guard;
    const uint16_t free = commDiagDrv_free();
    if (free < 7) {
        return;
    }
    const uint16_t room = static_cast<uint16_t>(free - 5);
    const uint16_t count = length < room ? length : room;
    commDiagDrv_put(data, count);
    static const uint8_t lineEnd[2] = {'\n', '\r'};
    commDiagDrv_put(lineEnd, 2);
    commDiagDrv_startSending();
}
