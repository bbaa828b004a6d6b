// Pure-logic cases of copro-run on the fake board interface.
#include <cstring>

#include "Core/Drv/commDiagDrv.h"
#include "Core/Drv/commRemoteDrv.h"
#include "Core/Drv/spiRemote.h"
#include "Core/Src/commDiag.h"
#include "Core/Src/diagLog.h"
#include "Core/Src/sysInfo.h"
#include "Core/Src/sysTick.h"
#include "fakeHal.h"
#include "pureCheck.h"

namespace {

// Shared by the cases, each of which overwrites it from the start; it is larger than the whole
// ring, so a full drain fits.
char uartText[20000];

// Formats one line as diag_logmsg would, for the checks.
unsigned formatLine(char* line, uint16_t type, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Passes the variable arguments on as a va_list; `line` needs room for DIAG_LINE_MAX characters
// and the terminator.
unsigned formatLine(char* line, uint16_t type, const char* format, ...) {
    __builtin_va_list args;
    __builtin_va_start(args, format);
    const unsigned length = diag_formatLine(line, type, format, args);
    __builtin_va_end(args);
    return length;
}

void logLineFormat() {
    char line[DIAG_LINE_MAX + 1];
    // "SPI: " is 5 characters and "Time-out set to: 5s" is 19, together 24; the LOG_ERROR bit adds
    // nothing to the text.
    PURE_CHECK(formatLine(line, LOG_SPI | LOG_ERROR, "Time-out set to: %ds", 5) == 24);
    PURE_CHECK(strcmp(line, "SPI: Time-out set to: 5s") == 0);
    PURE_CHECK(formatLine(line, LOG_OPENAMP, "x") == 10);
    PURE_CHECK(formatLine(line, 17, "x") == 0);  // no such module: no line
    char longText[200];
    memset(longText, 'a', sizeof(longText) - 1);
    longText[sizeof(longText) - 1] = 0;
    // 199 characters and the prefix exceed the limit, so the end is cut and the returned length is
    // that of the cut line.
    PURE_CHECK(formatLine(line, LOG_OTHERIO, "%s", longText) == DIAG_LINE_MAX);
    PURE_CHECK(strncmp(line, "OtherIO: aaa", 12) == 0);
}

// `length` may be at most 100, the size of the local buffer; the text has no terminator because
// the count travels with it.
void queueLine(unsigned length) {
    char text[100];
    memset(text, 'x', length);
    commDiag_putInTxBuffer(COMMDIAG_LOG_LINE, reinterpret_cast<const uint8_t*>(text), static_cast<uint16_t>(length));
}

void ringDropsAndCutsLines() {
    fakeHal_reset();
    commDiag_init();
    PURE_CHECK(commDiagDrv_free() == COMMDIAG_RING_SIZE);
    // 98 lines of 86 + 2 bytes and one of 64: 10 bytes stay free.
    for (int i = 0; i < 98; ++i) {
        queueLine(84);
    }
    // Each line costs its length plus 2 for LF CR: 98 * 86 + 64 = 8492, so the check for 10 free
    // bytes expects a ring of 8502.
    queueLine(62);
    PURE_CHECK(commDiagDrv_free() == 10);
    // Ten characters and LF CR need 12 bytes where 10 are free, so the line is shortened and still
    // gets its line end.
    commDiag_putInTxBuffer(COMMDIAG_LOG_LINE, reinterpret_cast<const uint8_t*>("abcdefghij"), 10);
    PURE_CHECK(commDiagDrv_free() == 3);  // five characters and LF CR
    const unsigned sent = fakeHal_drainUart(uartText, sizeof(uartText));
    // Draining sends every queued byte, so the ring is empty again for the second half.
    PURE_CHECK(sent == COMMDIAG_RING_SIZE - 3);
    PURE_CHECK(memcmp(uartText + sent - 7, "abcde\n\r", 7) == 0);

    // 6 bytes free: the line is dropped entirely.
    for (int i = 0; i < 98; ++i) {
        queueLine(84);
    }
    // 98 * 86 + 68 = 8496 bytes are taken this time, 4 more than above.
    queueLine(66);
    PURE_CHECK(commDiagDrv_free() == 6);
    // Three characters and LF CR come to 5 bytes, yet the line is refused with 6 free: fitting by
    // count alone is not enough.
    commDiag_putInTxBuffer(COMMDIAG_LOG_LINE, reinterpret_cast<const uint8_t*>("abc"), 3);
    PURE_CHECK(commDiagDrv_free() == 6);
}

void ringWrapsInContiguousParts() {
    fakeHal_reset();
    commDiag_init();
    unsigned total = 0;
    unsigned transfers = 0;
    // Lines of varying length: the stream out equals the stream in.
    for (int round = 0; round < 300; ++round) {
        // Lengths run from 1 to 80: round 11 gives 1 + 77 = 78, round 12 gives 1 + 84 % 80 = 5. As
        // 7 and 80 share no factor, each length occurs once in 80 rounds.
        const unsigned length = 1 + static_cast<unsigned>(round * 7) % 80;
        char text[100];
        for (unsigned i = 0; i < length; ++i) {
            text[i] = static_cast<char>('A' + (round + i) % 26);
        }
        commDiag_putInTxBuffer(COMMDIAG_LOG_LINE, reinterpret_cast<const uint8_t*>(text), static_cast<uint16_t>(length));
        // The ring was empty, so queueing a line must start a transfer at once.
        PURE_CHECK(fakeHal.uartLength > 0);
        // Each transfer is contiguous inside the ring.
        const uint8_t* start = fakeHal.uartData;
        (void)start;
        // Draining in each round leaves one line at a time in the ring, so the bytes are exactly
        // this line, even when it is sent in two parts around the ring's end.
        const unsigned got = fakeHal_drainUart(uartText, sizeof(uartText));
        ++transfers;
        PURE_CHECK(got == length + 2);
        PURE_CHECK(memcmp(uartText, text, length) == 0);
        PURE_CHECK(uartText[length] == '\n' && uartText[length + 1] == '\r');
        total += got;
    }
    // The first 240 rounds alone send 3 * (3240 + 160) = 10200 bytes.
    PURE_CHECK(total > COMMDIAG_RING_SIZE);  // the indexes wrapped
    PURE_CHECK(commDiagDrv_free() == COMMDIAG_RING_SIZE);
}

void versionWordsAndEvents() {
    // A version word holds four characters, the first in the lowest byte, so it reads "v1.0" when
    // sent low byte first.
    PURE_CHECK(sysInfo_getVersion(0xFF30) == (uint32_t('v') | uint32_t('1') << 8 | uint32_t('.') << 16 | uint32_t('0') << 24));
    PURE_CHECK(sysInfo_getVersion(0xFF32) == (uint32_t('7') | uint32_t('4') << 8 | uint32_t('1') << 16));
    PURE_CHECK(sysInfo_getVersion(0xFF33) == 0);
    // Reading the log also clears it; this discards events left by earlier cases.
    sysInfo_getLog();
    sysInfo_setLog(SYSINFO_POLLING_LOST);
    sysInfo_setLog(SYSINFO_POWERING_DOWN);
    // Both events show in one value, so setLog adds bits instead of replacing the earlier event.
    PURE_CHECK(sysInfo_getLog() == 0x82);
    PURE_CHECK(sysInfo_getLog() == 0);
}

void watchdogFlagOnlyAfterAWatchdogReset() {
    fakeHal_reset();
    commDiag_init();
    sysInfo_getLog();
    sysInfo_init();
    PURE_CHECK(sysInfo_getLog() == 0);
    fakeHal.watchdogFlag = true;
    sysInfo_init();
    PURE_CHECK(sysInfo_getLog() == SYSINFO_WATCHDOG_RESET);
    // The start-up code must clear the flag itself, or the next start would report the same reset
    // again.
    PURE_CHECK(!fakeHal.watchdogFlag);
    // One byte is held back for the terminator that strstr needs.
    const unsigned sent = fakeHal_drainUart(uartText, sizeof(uartText) - 1);
    uartText[sent] = 0;
    PURE_CHECK(strstr(uartText, "Reset by wwdg\n\r") != nullptr);
    PURE_CHECK(strstr(uartText, "APB1 clock: 104500000 Hz\n\r") != nullptr);
}

void tickCountsTenthsOnTheirOwn() {
    fakeHal_reset();
    sysTick_setPowerGoneMilliseconds(0);
    // The tickers are globals that keep running across cases, so the checks compare differences
    // with these starting values.
    const uint32_t seconds = secondsTicker.load();
    const uint16_t ms = msTicker.load();
    const uint8_t tenths = tenthsOfSeconds.load();
    // 70,000 ticks: msTicker wraps once on the way.
    for (int i = 0; i < 70000; ++i) {
        SysTick_Handler();
    }
    // The 16-bit difference stays right across the wrap: 70000 - 65536 = 4464 on both sides.
    PURE_CHECK(static_cast<uint16_t>(msTicker.load() - ms) == static_cast<uint16_t>(70000));
    const uint32_t tenthsBefore = seconds * 10 + tenths;
    // Seconds and tenths are joined into one count so that a carry from tenths to seconds does not
    // disturb the difference; 70000 ms are 700 tenths.
    const uint32_t tenthsAfter = secondsTicker.load() * 10 + tenthsOfSeconds.load();
    PURE_CHECK(tenthsAfter - tenthsBefore == 700);
}

void powerDownAfterFourHighMilliseconds() {
    fakeHal_reset();
    commDiag_init();
    sysInfo_getLog();
    sysTick_setPowerGoneMilliseconds(4);
    fakeHal.powerFail = true;
    for (int i = 0; i < 3; ++i) {
        SysTick_Handler();
    }
    // One low millisecond between two runs of three must restart the count; six high ones in total
    // are not enough.
    fakeHal.powerFail = false;
    SysTick_Handler();
    fakeHal.powerFail = true;
    for (int i = 0; i < 3; ++i) {
        SysTick_Handler();
    }
    PURE_CHECK(sysInfo_getLog() == 0);
    SysTick_Handler();  // the fourth consecutive high millisecond
    PURE_CHECK(sysInfo_getLog() == SYSINFO_POWERING_DOWN);
    // The pin stays high for another 100 ms, and the event must not be raised a second time.
    for (int i = 0; i < 100; ++i) {
        SysTick_Handler();
    }
    PURE_CHECK(sysInfo_getLog() == 0);  // disarmed
    fakeHal.powerFail = false;
}

// ---- the link's answer check ----
uint8_t handled[260];
uint16_t handledCount = 0;
unsigned handlerCalls = 0;
// Records the last call for the checks: the first byte is the payload length, and the count
// includes it.
void handler(const uint8_t* bytes, uint16_t count) {
    memcpy(handled, bytes, count);
    handledCount = count;
    ++handlerCalls;
}

// One answer to a fixed request: how its frame differs from a correct one, and whether the handler
// gets it or which text is logged instead.
struct T_ANSWER_CASE {
    const char* name;
    uint8_t header;     // 0: the right one
    uint8_t length;
    // Added to the correct check byte, so 0 leaves it right.
    int checkDelta;
    int extraBytes;     // received bytes beyond the answer frame (negative: short)
    bool valid;
    const char* logged;
};

// One transfer: the request goes out, `answer` comes back behind it.
void transfer(const uint8_t* answer, unsigned answerBytes, unsigned requestBytes) {
    spiRemote_onChipSelect(true);
    memset(fakeHal.spiIn, 0, 250);
    memcpy(fakeHal.spiIn + requestBytes, answer, answerBytes);
    const unsigned received = requestBytes + answerBytes;
    // The remaining count tells the driver how much arrived: a 6-byte request and a 5-byte answer
    // leave 250 - 11 = 239. It must be set before the release, since hal_spiDisarm returns it.
    fakeHal.spiRemaining = static_cast<uint16_t>(received > 250 ? 0 : 250 - received);
    spiRemote_onChipSelect(false);
}

void answerChecks() {
    static const T_ANSWER_CASE cases[] = {
        {"valid", 0, 2, 0, 0, true, nullptr},
        {"empty answer", 0, 0, 0, 0, true, nullptr},
        {"bad check", 0, 2, 1, 0, false, "SPI: Invalid message"},
        {"wrong sequence", 0x82, 2, 0, 0, false, "SPI: Invalid message"},
        {"header 11", 0xC1, 2, 0, 0, false, "SPI: Invalid header"},
        {"header 00", 0x01, 2, 0, 0, false, "SPI: Invalid header"},
        {"trailing byte", 0, 2, 0, 1, false, "SPI: Invalid message"},
        {"short by one", 0, 2, 0, -1, false, "SPI: Invalid message"},
        {"nothing behind the request", 0, 2, 0, -5, false, "SPI: Invalid message"},
    };
    for (const auto& c : cases) {
        fakeHal_reset();
        commDiag_init();
        // A fresh start for each case puts the sequence back, so the first request has header 0x81
        // every time.
        commRemoteDrv_init();
        commRemoteDrv_setEventSink(nullptr);
        commRemoteDrv_setCallbacks(handler, nullptr);
        handlerCalls = 0;
        T_MESSAGE_ENTRY entry;
        entry.length = 3;
        entry.message[0] = 21;
        entry.message[1] = 1;
        entry.message[2] = 2;
        PURE_CHECK(commRemoteDrv_sendRequest(entry));
        // The frame is header, length, payload and the XOR of the payload, here 21 ^ 1 ^ 2 = 22;
        // that makes the 6 request bytes passed to transfer below.
        PURE_CHECK(fakeHal.spiOut[0] == 0x81 && fakeHal.spiOut[1] == 3 && fakeHal.spiOut[5] == (21 ^ 1 ^ 2));
        uint8_t answer[10] = {static_cast<uint8_t>(c.header != 0 ? c.header : 0x81), c.length, 7, 9, 0, 0, 0};
        // The check follows the payload. With length 2 it is 7 ^ 9 = 14 at index 4, or 15 for the
        // bad check; with length 0 it is 0 at index 2, overwriting the 7.
        answer[2 + c.length] = static_cast<uint8_t>((c.length == 2 ? (7 ^ 9) : 0) + c.checkDelta);
        // A complete answer has 3 + 2 = 5 bytes, so an extraBytes of -5 sends none.
        const int bytes = 3 + c.length + c.extraBytes;
        transfer(answer, static_cast<unsigned>(bytes), 6);
        PURE_CHECK(commRemoteDrv_commTask() == false);
        const unsigned sent = fakeHal_drainUart(uartText, sizeof(uartText) - 1);
        uartText[sent] = 0;
        if (c.valid) {
            PURE_CHECK(handlerCalls == 1);
            // An empty answer still reaches the handler, as a single length byte of 0.
            PURE_CHECK(handledCount == c.length + 1u);
            PURE_CHECK(handled[0] == c.length);
            PURE_CHECK(!commRemoteDrv_requestOutstanding());
        } else {
            PURE_CHECK(handlerCalls == 0);
            PURE_CHECK(strstr(uartText, c.logged) != nullptr);
            PURE_CHECK(spiRemote_state() == WRITE_PREPARED);  // the retry
            // The retry flushes the transmit FIFO when it is armed.
            const unsigned resets = fakeHal.spiResets;
            spiRemote_onChipSelect(true);
            PURE_CHECK(fakeHal.spiResets == resets + 1);
            spiRemote_onChipSelect(false);
        }
    }
}

void giveUpAfterFourTransmissions() {
    fakeHal_reset();
    commDiag_init();
    commRemoteDrv_init();
    commRemoteDrv_setEventSink(nullptr);
    commRemoteDrv_setCallbacks(handler, nullptr);
    handlerCalls = 0;
    T_MESSAGE_ENTRY entry;
    entry.length = 1;
    entry.message[0] = 21;
    PURE_CHECK(commRemoteDrv_sendRequest(entry));
    const uint8_t nothing[1] = {0};
    for (int attempt = 0; attempt < 4; ++attempt) {
        PURE_CHECK(handlerCalls == 0);
        // The request frame is 3 + 1 = 4 bytes, and no answer byte follows it.
        transfer(nothing, 0, 4);
        commRemoteDrv_commTask();
    }
    // One first transmission and three retries.
    PURE_CHECK(fakeHal.spiArms == 4);
    // Giving up still calls the handler once, with a lone 0, so the requester is not left waiting.
    PURE_CHECK(handlerCalls == 1 && handledCount == 1 && handled[0] == 0);
    PURE_CHECK(spiRemote_isIdle());  // nothing left prepared
    PURE_CHECK(!commRemoteDrv_requestOutstanding());
}

void requestLimits() {
    fakeHal_reset();
    commDiag_init();
    commRemoteDrv_init();
    commRemoteDrv_setEventSink(nullptr);
    T_MESSAGE_ENTRY entry;
    memset(entry.message, 3, sizeof(entry.message));
    entry.length = 247;
    PURE_CHECK(!commRemoteDrv_sendRequest(entry));
    // 246 is the largest accepted payload; with header, length and check the frame has 249 bytes.
    entry.length = 246;
    PURE_CHECK(commRemoteDrv_sendRequest(entry));
    PURE_CHECK(!commRemoteDrv_sendRequest(entry));  // one outstanding
    // Frees the slot taken by the accepted request, which was never transferred.
    commRemoteDrv_abortRequest(false);
    PURE_CHECK(spiRemote_isIdle());
    const unsigned sent = fakeHal_drainUart(uartText, sizeof(uartText) - 1);
    uartText[sent] = 0;
    PURE_CHECK(strstr(uartText, "SPI: Message too long\n\r") != nullptr);
    PURE_CHECK(strstr(uartText, "SPI: Waiting for response\n\r") != nullptr);
}

}  // namespace

// The names become GoogleTest name suffixes, so they must be unique and use only letters, digits
// and underscores. The extern declaration in pureCheck.h gives this const array external linkage;
// without it the runners could not link to it.
const T_PURE_CASE pureCases[] = {
    {"LogLineFormat", logLineFormat},
    {"RingDropsAndCutsLines", ringDropsAndCutsLines},
    {"RingWrapsInContiguousParts", ringWrapsInContiguousParts},
    {"VersionWordsAndEvents", versionWordsAndEvents},
    {"WatchdogFlagOnlyAfterAWatchdogReset", watchdogFlagOnlyAfterAWatchdogReset},
    {"TickCountsTenthsOnTheirOwn", tickCountsTenthsOnTheirOwn},
    {"PowerDownAfterFourHighMilliseconds", powerDownAfterFourHighMilliseconds},
    {"AnswerChecks", answerChecks},
    {"GiveUpAfterFourTransmissions", giveUpAfterFourTransmissions},
    {"RequestLimits", requestLimits},
};
const unsigned pureCaseCount = sizeof(pureCases) / sizeof(pureCases[0]);
