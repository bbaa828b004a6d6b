/*
 * Checks the entries made for coprocessor events and system information by reading them back from
 * the RAM log, and the simple values kept for start attempt and internal error. The expected texts
 * include zero timestamps and often the whole log, so each test needs an empty log and a tick that
 * still reads zero.
 */
#include "src/sysinfo.h"

#include <gtest/gtest.h>

#include <string>

#include "src/diagLog.h"

namespace {
std::string ram() {
    uint32_t n = 0;
    const char* p = diag_getRamLog(&n);
    return std::string(p, n);
}
}  // namespace

TEST(Sysinfo, CoprocessorEventsAreLoggedInTableOrder) {
    // Two bits are set, 0 and 6, and exactly two of the eight entries appear, in the same order as
    // in the full list.
    sys_logCoprocessorEvents(0x41);
    EXPECT_EQ(ram(),
              "000000000.0,System,M4: Reset by watchdog\n"
              "000000000.0,System,M4: Remote application active\n");
}

TEST(Sysinfo, EveryEventBitHasItsModule) {
    sys_logCoprocessorEvents(0xFF);
    EXPECT_EQ(ram(),
              "000000000.0,System,M4: Powering down\n"
              "000000000.0,System,M4: Reset by watchdog\n"
              "000000000.0,Remote,M4: SPI poll lost\n"
              "000000000.0,Remote,M4: SPI poll recovered\n"
              "000000000.0,NV,M4: NV update cycle started\n"
              "000000000.0,NV,M4: NV update cycle ended\n"
              "000000000.0,System,M4: Remote bootloader active\n"
              "000000000.0,System,M4: Remote application active\n");
}

TEST(Sysinfo, SysInfoLinesGoToTheFrontInFileOrder) {
    // Logged first, yet the system information must end up in front of it.
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "older");
    sys_logSysInfo();
    std::string r = ram();
    EXPECT_EQ(r.rfind("000000000.0,System,QM touch v2.6.2.2412\n000000000.0,System,Build ", 0), 0u);
    size_t rtc = r.find("000000000.0,System,Current RTC: ");
    ASSERT_NE(rtc, std::string::npos);
    EXPECT_LT(rtc, r.find(",System,older"));
}

TEST(Sysinfo, StartAttemptInternalErrorAndMachineInfo) {
    EXPECT_EQ(sys_getStartAttempt(), 0);
    sys_setStartAttempt(3);
    EXPECT_EQ(sys_getStartAttempt(), 3);
    sys_setInternalError(917);
    EXPECT_EQ(sys_getInternalError(), 917);
    sys_initInternalError();
    EXPECT_EQ(sys_getInternalError(), 0);
    EXPECT_STREQ(getMachineInfo(3), "v2.6.2.2412");
    // An index outside the known entries gives null and not an empty text, so callers have to
    // check.
    EXPECT_EQ(getMachineInfo(8), nullptr);
    EXPECT_EQ(getMachineInfo(-1), nullptr);
}
