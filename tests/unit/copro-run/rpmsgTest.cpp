// The rpmsg remote against a simulated Linux side on a byte array.
#include <gtest/gtest.h>

#include "Core/Src/commDiag.h"
#include "Core/Src/commRemote.h"
#include "Core/Src/commVirtual.h"
#include "OPENAMP/openamp.h"
#include "fakeHal.h"
#include "simLinux.h"

namespace copro_test {
namespace {

using Bytes = std::vector<uint8_t>;

// onWait is a plain function pointer, so its lambda cannot capture the fixture and reaches the
// simulated side through this global.
SimLinux* linuxSide = nullptr;

class Rpmsg : public ::testing::Test {
protected:
    void SetUp() override {
        fakeHal_reset();
        commDiag_init();
        linuxSide = &side;
        // SimLinux's constructor resets the whole mailbox, so the hook can be set only once `side`
        // exists. Setting DRIVER_OK at the third wait shows that the set-up really waits, and lets
        // it finish.
        fakeMailbox.onWait = [] {
            if (fakeMailbox.waits == 3) {
                linuxSide->driverOk();
            }
        };
        ASSERT_EQ(MX_OPENAMP_Init(RPMSG_REMOTE), 0);
    }

    SimLinux side;
};

TEST_F(Rpmsg, WaitsForDriverOkThenAnnouncesBothEndpointsInOrder) {
    EXPECT_EQ(fakeMailbox.waits, 3u);
    commRemote_init();
    commVirtual_init();
    const auto announced = side.receive();
    ASSERT_EQ(announced.size(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(announced[i].dest, RPMSG_NS_ADDR);
        // Endpoint addresses are given out in order of creation: 0x400 for the first, 0x401 for
        // the second.
        EXPECT_EQ(announced[i].source, 0x400u + i);
        // 32 bytes of name, 4 of address and 4 of flags.
        ASSERT_EQ(announced[i].payload.size(), 40u);
        EXPECT_STREQ(reinterpret_cast<const char*>(announced[i].payload.data()), "rpmsg-tty-channel");
        EXPECT_EQ(SimLinux::load32(announced[i].payload.data() + 32), 0x400u + i);
        EXPECT_EQ(SimLinux::load32(announced[i].payload.data() + 36), 0u);  // create
    }
    // One kick on vring 0 for each announcement.
    EXPECT_EQ(fakeMailbox.notified[0], 2u);
}

TEST_F(Rpmsg, RegisterRequestsAreAnsweredThroughTheHostBridge) {
    commRemote_init();
    commVirtual_init();
    // Takes the two announcements out, so that the next receive returns only answers.
    side.receive();
    // The register address follows the first byte, low byte first: 0x30, 0xFF is 0xFF30, the
    // version word checked in the pure cases too.
    side.send(0x400, Bytes{0x00, 0x30, 0xFF});
    commVirtual_task();
    auto got = side.receive();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].source, 0x400u);
    EXPECT_EQ(got[0].dest, SimLinux::LOCAL_ADDR);  // the source of the first message
    EXPECT_EQ(got[0].payload, (Bytes{'v', '1', '.', '0'}));

    side.send(0x400, Bytes{0x01, 0x05, 0x00, 42, 0, 0, 0});
    commVirtual_task();
    got = side.receive();
    ASSERT_EQ(got.size(), 1u);
    // This request is answered with a single 1 and no register data.
    EXPECT_EQ(got[0].payload, Bytes{1});
    EXPECT_EQ(side.returned(), 2u);  // both buffers given back to Linux

    // The message channel: refused while the controller was not seen.
    side.send(0x401, Bytes{21});
    commVirtual_task();
    got = side.receive();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].source, 0x401u);
    EXPECT_EQ(got[0].payload, Bytes{0});
}

// A raw pair of virtual UARTs on the remote.
Bytes lastReceived;
unsigned receivedCount = 0;
// Copies the bytes so that a test can still compare them after the receive call has returned.
void onReceive(T_VIRT_UART* handle) {
    lastReceived.assign(handle->rxData, handle->rxData + handle->rxSize);
    ++receivedCount;
}

// Replaces the two firmware channels with one UART of the test's own; as the first endpoint
// created it gets address 0x400.
class RpmsgRaw : public Rpmsg {
protected:
    void SetUp() override {
        Rpmsg::SetUp();
        ASSERT_EQ(VIRT_UART_Init(&uart), VIRT_UART_OK);
        VIRT_UART_RegisterCallback(&uart, VIRT_UART_RXCPLT_CB_ID, onReceive);
        // Discards the announcement, which would otherwise be counted as a sent message.
        side.receive();
        receivedCount = 0;
    }
    T_VIRT_UART uart{};
};

TEST_F(RpmsgRaw, PayloadsUpTo496BytesBothWays) {
    EXPECT_EQ(VIRT_UART_Transmit(&uart, nullptr, 0), VIRT_UART_ERROR);  // nobody spoke yet
    Bytes big(496);
    for (size_t i = 0; i < big.size(); ++i) {
        // The pattern repeats only after 256 bytes, so shifted or swapped parts would show.
        big[i] = static_cast<uint8_t>(i * 7);
    }
    side.send(0x400, big);
    OPENAMP_check_for_message();
    EXPECT_EQ(receivedCount, 1u);
    EXPECT_EQ(lastReceived, big);
    // 496 is a 512-byte buffer less the 16-byte message header; one byte more must be refused and
    // must not reach Linux.
    EXPECT_EQ(VIRT_UART_Transmit(&uart, big.data(), 496), VIRT_UART_OK);
    EXPECT_EQ(VIRT_UART_Transmit(&uart, big.data(), 497), VIRT_UART_ERROR);
    const auto got = side.receive();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload, big);
}

TEST_F(RpmsgRaw, RingsWrapAfterSixteenBuffers) {
    // The remote can transmit only after it has heard from Linux; this message also explains the
    // total of 51 below.
    side.send(0x400, Bytes{0});
    OPENAMP_check_for_message();
    for (int i = 0; i < 50; ++i) {
        const Bytes message = {static_cast<uint8_t>(i), static_cast<uint8_t>(i + 1)};
        side.send(0x400, message);
        OPENAMP_check_for_message();
        ASSERT_EQ(lastReceived, message);
        ASSERT_EQ(VIRT_UART_Transmit(&uart, message.data(), 2), VIRT_UART_OK);
        // receive also offers the buffer again; without that the remote would run out after 16
        // sends.
        const auto got = side.receive();
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].payload, message);
    }
    // 51 messages pass through 16 entries, so the ring indexes wrap three times.
    EXPECT_EQ(receivedCount, 51u);
    // Without Linux offering buffers again, the 17th send finds none.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(VIRT_UART_Transmit(&uart, lastReceived.data(), 1), VIRT_UART_OK);
    }
    EXPECT_EQ(VIRT_UART_Transmit(&uart, lastReceived.data(), 1), VIRT_UART_ERROR);
}

TEST_F(RpmsgRaw, BadDescriptorsAreRefused) {
    struct {
        const char* name;
        // Valid heads are 0 to 15. For 16, offerRaw writes no descriptor and only puts the number
        // in the available ring.
        uint16_t head;
        // The full 64 bits matter: the address above 4 GiB has low 32 bits that lie inside the
        // area, so a shortened address would look valid. The one past the area starts 8 bytes
        // before its end and runs 56 beyond.
        uint64_t addr;
        // A message needs at least its 16-byte header, so 8 is too short.
        uint32_t length;
    } cases[] = {
        {"index beyond the ring", 16, SimLinux::BUFFERS, 32},
        {"address below the area", 3, IPC_AREA_PHYS - 512, 64},
        {"address past the area", 3, IPC_AREA_PHYS + IPC_AREA_SIZE - 8, 64},
        {"address above 4 GiB", 3, (1ull << 32) + SimLinux::BUFFERS, 64},
        {"longer than a buffer", 3, SimLinux::BUFFERS, 4096},
        {"shorter than the header", 3, SimLinux::BUFFERS, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        receivedCount = 0;
        side.offerRaw(c.head, c.addr, c.length);
        OPENAMP_check_for_message();
        EXPECT_EQ(receivedCount, 0u);
    }
    // A payload length beyond its buffer is refused too.
    uint8_t* buffer = side.at(SimLinux::BUFFERS + 512 * 20);
    memset(buffer, 0, 16);
    SimLinux::store32(buffer + 4, 0x400);
    // The length is stored low byte first: 0xFF, 0x01 is 511, while only 64 - 16 = 48 payload
    // bytes fit.
    buffer[12] = 0xFF;
    buffer[13] = 0x01;  // 511 bytes claimed in a 64-byte buffer
    side.offerRaw(4, SimLinux::BUFFERS + 512 * 20, 64);
    OPENAMP_check_for_message();
    EXPECT_EQ(receivedCount, 0u);
    // Still working afterwards.
    side.send(0x400, Bytes{9, 9});
    OPENAMP_check_for_message();
    EXPECT_EQ(receivedCount, 1u);
    EXPECT_EQ(lastReceived, (Bytes{9, 9}));
}

TEST(RpmsgSetUp, VringsOutsideTheIpcAreaFailTheSetUp) {
    fakeHal_reset();
    SimLinux side;
    // No onWait hook is set here, so DRIVER_OK must be there before the set-up starts to wait.
    side.driverOk();
    // Starts inside the area but cannot fit: the 16 descriptors alone take 256 bytes, and 64 are
    // left.
    resource_table.vring[1].da = IPC_AREA_PHYS + IPC_AREA_SIZE - 64;
    EXPECT_NE(MX_OPENAMP_Init(RPMSG_REMOTE), 0);
    resource_table.vring[1].da = SimLinux::VRING1 + 4;  // misaligned
    EXPECT_NE(MX_OPENAMP_Init(RPMSG_REMOTE), 0);
    // With the right address the same set-up succeeds, so the two failures came from the address
    // alone; it also leaves the global table valid.
    resource_table.vring[1].da = SimLinux::VRING1;
    EXPECT_EQ(MX_OPENAMP_Init(RPMSG_REMOTE), 0);
}

}  // namespace
}  // namespace copro_test
