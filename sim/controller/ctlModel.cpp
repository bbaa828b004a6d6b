/*
 * Plays the controller's side of a serial protocol: a request arrives as a frame or bare payload,
 * is compared with the last one answered, and is dispatched by its code to the bootloader or
 * application command set. Commands change state at once but only set deadlines for slow work.
 * advanceTo moves the simulated time now_ and carries out reboot, application start, erase, verify
 * and brewing as they fall due, so time should be advanced before a request is handed in. Answers
 * are a code byte followed by fields joined with ';', and a lone code 2 means refused. The wall
 * clock that commands read and set follows the host's time, not now_.
 */
#include "ctlModel.h"

#include <cstdio>
#include <ctime>

namespace ctl {

namespace {

// Every code the protocol defines; anything else is unknown to the controller.
bool knownCode(int c)
{
    // A code listed here that the current state does not serve still gets a bare 2, but is not
    // counted in unknown_. In the bootloader, for example, code 50 is refused without a note.
    switch (c) {
    case 19: case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28:
    case 29: case 30: case 31: case 32: case 34: case 35: case 36: case 38: case 39: case 40:
    case 50: case 52: case 53: case 60: case 61: case 65: case 66: case 70: case 71: case 72:
    case 73: case 74: case 75: case 76: case 77: case 78: case 79: case 80: case 81:
    case 200: case 201: case 202: case 203:
        return true;
    default:
        return false;
    }
}

// Counter values per block type for code 39; 0 = no such block.
int counterValues(int type)
{
    // Code 39 uses this to decide how many fields to answer, and code 38 to refuse a block whose
    // size does not fit its type, so both must agree on one table.
    switch (type) {
    case 6: return 8;
    case 7: return 9;
    case 8: return 18;
    case 9: return 6;
    case 10: return 18;
    case 11: return 6;
    case 1: case 2: case 3: case 4: case 5: case 12: return 6;
    default: return 0;
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An answer of one byte with no fields. Codes 1 and 2 serve as plain acceptance and refusal; other
// commands echo their own code.
std::string bare(int code)
{
    return std::string(1, static_cast<char>(code));
}

// Days since 1970-01-01 in the Gregorian calendar. Years are counted from March, so the leap day
// comes last and month lengths follow one formula. For 1970-01-01 the year becomes 1969, era 4,
// yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // January and February belong to the year that began the March before.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first to round the 400-year
    // era down.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, with the same March-based year. Day 0 gives doe 135080, yoe 369,
// doy 306 and mp 10, which is January, so the year is raised by one again to 1970.
void civilFromDays(int64_t z, int* y, int* m, int* d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365, so that the last day of a leap year does not
    // spill into the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

// No time zone is applied: the result is only meaningful against other values made here from the
// same kind of local time.
int64_t toSeconds(const DateTime& t)
{
    return daysFromCivil(t.year, t.month, t.day) * 86400 + t.hours * 3600 + t.minutes * 60 + t.seconds;
}

DateTime fromSeconds(int64_t s)
{
    DateTime t;
    int64_t days = s / 86400;
    int64_t rest = s % 86400;
    // The remainder of a negative number is negative, so one day is borrowed. -1 becomes day -1
    // with 86399 seconds left, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    civilFromDays(days, &t.year, &t.month, &t.day);
    t.hours = static_cast<int>(rest / 3600);
    t.minutes = static_cast<int>(rest / 60 % 60);
    t.seconds = static_cast<int>(rest % 60);
    return t;
}

DateTime hostNow()
{
    // Local time, not UTC. struct tm counts years from 1900 and months from 0, hence the
    // corrections below.
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    DateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hours = tm.tm_hour;
    t.minutes = tm.tm_min;
    t.seconds = tm.tm_sec;
    return t;
}

// Expects a month from 1 to 12. Century years are leap years only when divisible by 400, so 2000
// has a 29th of February and 2100 does not.
int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) {
        return 29;
    }
    return days[(m - 1) % 12];
}

// One line of an Intel HEX file: ':' count, address, type, data, checksum.
bool hexLineOk(std::string_view line, bool* endRecord)
{
    // The shortest record is ':' and five bytes in hex, 11 characters, and digits must come in
    // pairs. ":00000001FF" passes: five bytes, count 0, sum 0x100, type 1, so it also sets the end
    // flag.
    if (line.size() < 11 || line[0] != ':' || (line.size() - 1) % 2 != 0) {
        return false;
    }
    uint8_t bytes[128];
    const std::size_t n = (line.size() - 1) / 2;
    // Keeps the loop inside the buffer. With five bytes of framing this leaves room for 123 data
    // bytes.
    if (n > sizeof bytes) {
        return false;
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int hi = hexDigit(line[1 + 2 * i]);
        const int lo = hexDigit(line[2 + 2 * i]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
        sum += bytes[i];
    }
    // The five extra bytes are count, two address bytes, type and checksum. The checksum is chosen
    // so that all bytes together sum to 0 modulo 256. Types above 5 are not defined.
    if (n != static_cast<std::size_t>(bytes[0]) + 5u || (sum & 0xFF) != 0 || bytes[3] > 5) {
        return false;
    }
    // The flag is only ever set here, not cleared, so the caller can pass the same variable for
    // every line and learn whether an end record came at all.
    if (bytes[3] == 1) {
        *endRecord = true;
    }
    return true;
}

const char* blName(int s)
{
    switch (s) {
    case BL_IDLE: return "idle";
    case BL_ERASING: return "erasing";
    case BL_FLASHING: return "flashing";
    case BL_VERIFYING: return "verifying";
    case BL_ERROR: return "error";
    default: return "unknown";
    }
}

}  // namespace

Model::Model() = default;

// Replaces the whole object by a new one, so settings, queue, counters, cached answer and now_ all
// return to their defaults. Only the trace callback survives, and it must be moved out before the
// assignment overwrites it.
void Model::powerOn()
{
    Model fresh;
    fresh.trace_ = std::move(trace_);
    *this = std::move(fresh);
}

const char* Model::stateName(T_CTL_STATE s)
{
    switch (s) {
    case CTL_BOOTLOADER: return "bootloader";
    case CTL_APPLICATION: return "application";
    case CTL_REBOOTING: return "rebooting";
    }
    return "unknown";
}

// The stamp buffer holds the 20 digits of the largest 64-bit time, the blank and the terminator.
// Without a trace callback nothing is formatted.
void Model::traceLine(const std::string& text)
{
    if (trace_) {
        char stamp[24];
        std::snprintf(stamp, sizeof stamp, "%llu ", static_cast<unsigned long long>(now_));
        trace_(stamp + text);
    }
}

// Only the latest note is kept in lastError_; earlier ones exist only in the trace.
void Model::note(const std::string& text)
{
    lastError_ = text;
    traceLine("note " + text);
}

// Leaves applicationPresent and the hex line state alone: the application does not start by itself
// from here, but waits for code 200.
void Model::enterBootloader()
{
    state_ = CTL_BOOTLOADER;
    appStartPending_ = false;
    blState_ = BL_IDLE;
    blExtra_ = 0;
}

// Resets what belongs to one run of the application. Queued requests, parameters and counters are
// kept. startupAsked_ is cleared so that the sync delay of code 65 is measured again from the
// first question of this run.
void Model::startApplication()
{
    state_ = CTL_APPLICATION;
    appStartPending_ = false;
    appStartedAt_ = now_;
    startupAsked_ = false;
    brew_ = BREW_IDLE;
    brewCancelled_ = false;
    pay_ = PAY_IDLE;
    vendPaid_ = false;
    functions_.force(now_, RFU_NONE, RFS_NONE, 0);
    traceLine("note application started");
}

// Unlike the reboot of code 34 this takes effect at once, with no silent pause, so the next
// request is already answered by the bootloader.
void Model::fallBackToBootloader()
{
    enterBootloader();
    brew_ = BREW_IDLE;
    pay_ = PAY_IDLE;
    vendPaid_ = false;
    functions_.force(now_, RFU_NONE, RFS_NONE, 0);
    traceLine("note fell back into the bootloader");
}

// Has an effect only while a brew is running. The percentage must be read before brew_ changes,
// because brewPercent returns the frozen value in any other active state. With a brewMs of 20000
// and a cancel after 5000 ms, it stays at 25 even when the brew reaches BREW_DONE.
void Model::cancelBrewByController()
{
    if (brew_ == BREW_RUNNING) {
        brewFrozen_ = brewPercent();
        brew_ = BREW_STOPPING;
        brewStopAt_ = now_ + s_.brewStopMs;
        brewCancelled_ = true;
    }
}

void Model::advanceTo(uint64_t nowMs)
{
    // Time does not run backwards: an older time is ignored.
    if (nowMs < now_) {
        return;
    }
    // Timed changes in the order they fall due.
    for (int guard = 0; guard < 16; ++guard) {
        // Each pass finds the earliest pending change up to nowMs, and handling it may make
        // another one pending, so the search starts afresh. On equal times the one considered
        // first wins, because a later one must be strictly earlier to replace it. The guard limits
        // one call to 16 changes.
        uint64_t next = UINT64_MAX;
        int which = -1;
        auto consider = [&](bool pending, uint64_t at, int id) {
            if (pending && at <= nowMs && at < next) {
                next = at;
                which = id;
            }
        };
        consider(state_ == CTL_REBOOTING, rebootUntil_, 0);
        consider(state_ == CTL_BOOTLOADER && appStartPending_, appStartAt_, 1);
        consider(state_ == CTL_BOOTLOADER && (blState_ == BL_ERASING || blState_ == BL_VERIFYING), blUntil_, 2);
        consider(state_ == CTL_APPLICATION && brew_ == BREW_RUNNING, brewStart_ + s_.brewMs, 3);
        consider(state_ == CTL_APPLICATION && brew_ == BREW_STOPPING, brewStopAt_, 4);
        if (which < 0) {
            break;
        }
        // The function engine and now_ are brought to the moment of the change, not to nowMs, so
        // that what the change records is exact. With a start due at 3000 and a call for 10000,
        // appStartedAt_ becomes 3000.
        functions_.advanceTo(next);
        now_ = next;
        switch (which) {
        case 0:
            enterBootloader();
            traceLine("note bootloader running");
            break;
        case 1:
            startApplication();
            break;
        case 2:
            if (blState_ == BL_ERASING) {
                blState_ = s_.failErase ? BL_ERROR : BL_IDLE;
                blExtra_ = s_.failErase ? 1 : 0;
            } else {
                // Verifying succeeds only if no bad line came since the last erase, an end record
                // was seen and no failure is set. blExtra_ then tells why it failed: 2 for a bad
                // line, 3 otherwise; a failed erase uses 1. Only a successful verify makes the
                // application startable again.
                const bool ok = !hexBad_ && hexEnd_ && !s_.failVerify;
                blState_ = ok ? BL_IDLE : BL_ERROR;
                blExtra_ = ok ? 0 : (hexBad_ ? 2 : 3);
                if (ok) {
                    s_.applicationPresent = true;
                }
            }
            traceLine(std::string("note bootloader ") + blName(blState_));
            break;
        case 3:
            brew_ = BREW_DONE;
            brewFrozen_ = 100;
            break;
        // A stopped brew keeps the percentage frozen by cancelBrewByController, whereas a full one
        // was set to 100 above.
        case 4:
            brew_ = BREW_DONE;
            break;
        default:
            break;
        }
    }
    functions_.advanceTo(nowMs);
    now_ = nowMs;
}

int Model::brewPercent() const
{
    switch (brew_) {
    case BREW_RUNNING: {
        // A brew time of 0 would divide by zero, so it counts as complete at once.
        if (s_.brewMs == 0) {
            return 100;
        }
        const uint64_t p = (now_ - brewStart_) * 100 / s_.brewMs;
        return p > 100 ? 100 : static_cast<int>(p);
    }
    case BREW_IDLE:
        return 0;
    default:
        return brewFrozen_;
    }
}

// Bits 0 to 7 hold the low byte of the temperature, bits 8, 9, 10 and 12 the switches; bit 11
// stays 0. A temperature of 20 with drip tray and door set gives 20 + 1024 + 4096 = 5140.
uint32_t Model::inputsWord() const
{
    return (static_cast<uint32_t>(s_.temperature) & 0xFF) | (s_.levelLow ? 1u << 8 : 0) |
           (s_.levelHigh ? 1u << 9 : 0) | (s_.dripTray ? 1u << 10 : 0) | (s_.door ? 1u << 12 : 0);
}

DateTime Model::clock() const
{
    if (s_.clockFixed) {
        return s_.fixed;
    }
    return fromSeconds(toSeconds(hostNow()) + s_.hostOffsetSec);
}

// A fixed clock stands still at the given time. Otherwise only the distance to the host is stored,
// so the clock keeps running: setting 11:30:00 when the host shows 10:00:00 stores 5400 seconds.
void Model::setClock(const DateTime& dt)
{
    if (s_.clockFixed) {
        s_.fixed = dt;
    } else {
        s_.hostOffsetSec = toSeconds(dt) - toSeconds(hostNow());
    }
}

// Newest first, so element 1 of code 70 is the entry added last.
void Model::addErrorLog(const ErrorLogEntry& e)
{
    s_.errorLog.insert(s_.errorLog.begin(), e);
}

// The pointer leads into counters_ and must not be kept across a request, since code 38 can clear
// or replace the blocks. Null means that the block was never written.
const std::vector<uint32_t>* Model::counterBlock(int type, int index) const
{
    const auto it = counters_.find({type, index});
    return it == counters_.end() ? nullptr : &it->second;
}

bool Model::queueRequest(int code, const std::vector<std::string>& details, std::string* error)
{
    // -1 means that the code has no fixed number of details and any number is accepted.
    int need = -1;
    switch (code) {
    case 150: need = 0; break;
    case 151: need = 2; break;
    case 152: need = 3; break;
    case 153: need = 3; break;
    case 154: need = 2; break;
    case 158: need = 1; break;
    case 159: need = 1; break;
    case 160: need = 2; break;
    case 161: need = 2; break;
    case 162: need = 1; break;
    default: break;
    }
    if (code < 0 || code > 0x7FFFFFFF) {
        *error = "bad request code";
        return false;
    }
    if (need >= 0 && static_cast<int>(details.size()) != need) {
        *error = "request " + std::to_string(code) + " needs " + std::to_string(need) + " details";
        return false;
    }
    if (queue_.size() >= 64) {
        *error = "request queue full";
        return false;
    }
    // The Answer is used only to join the fields. Dropping its code byte leaves text such as
    // "151;3;4", which statusReply appends to its own fields.
    Answer a(21);
    a.integer(code);
    for (const std::string& d : details) {
        // A ';' inside a detail would shift the fields after it. Nothing has been queued yet, so a
        // refusal leaves the queue as it was.
        if (d.find(';') != std::string::npos || d.size() > MAX_STRING_SENT) {
            *error = "details hold at most 32 characters and no ';'";
            return false;
        }
        a.text(d);
    }
    queue_.push_back(a.bytes().substr(1));
    // Takes effect when the request is queued, not when it is delivered: the next code 52 then
    // asks a price of 0.
    if (code == 159) {
        vendPaid_ = true;
    }
    return true;
}

// Only the id and the length in bytes go through the queue; the text itself waits in jsonRequest_
// for code 80 to fetch it in parts. A new call replaces the text of the previous one.
int Model::queueJson(const std::string& text)
{
    jsonRequest_ = text;
    const int id = ++jsonId_;
    std::string err;
    queueRequest(161, {std::to_string(id), std::to_string(text.size())}, &err);
    return id;
}

// Each status answer carries exactly one request, the oldest, or 150 when none waits. Taking it
// from the queue here is final, so a lost answer can only be recovered by repeating the same
// request, which onRequest serves from its cache.
std::string Model::statusReply()
{
    Answer a(21);
    a.integer(s_.mode).integer(s_.failure).integer(s_.failureParam).hex(s_.flags).integer(s_.satellite);
    std::string reply = a.bytes();
    if (queue_.empty()) {
        reply += ";150";
    } else {
        reply += ';';
        reply += queue_.front();
        queue_.pop_front();
    }
    return reply;
}

std::string Model::counterAnswer(int type, int index)
{
    Answer a(39);
    // Type 255 is no block: it asks whether the machine counters are valid.
    if (type == 255) {
        a.integer(0).integer(s_.machineCountersValid ? 1 : 0);
        return a.bytes();
    }
    const int n = counterValues(type);
    if (n == 0) {
        return bare(2);
    }
    const std::vector<uint32_t>* block = counterBlock(type, index);
    for (int i = 0; i < n; ++i) {
        // A block that was never written reads as zeros, so the number of fields depends on the
        // type alone.
        a.integer(block && i < static_cast<int>(block->size()) ? (*block)[i] : 0);
    }
    return a.bytes();
}

// False means silence, not an error: during a reboot no answer is sent at all.
bool Model::onRequest(uint8_t sequence, const uint8_t* payload, std::size_t length, std::string* answer)
{
    if (state_ == CTL_REBOOTING) {
        return false;
    }
    const std::string req(reinterpret_cast<const char*>(payload), length);
    // A repeat has both the same sequence number and the same payload. It gets the saved answer
    // without being executed, otherwise a repeated code 53 could act on the payment again and a
    // repeated code 21 would take another request from the queue. A changed payload under the same
    // number is executed.
    if (cacheValid_ && sequence == cacheSeq_ && req == lastPayload_) {
        ++cached_;
        traceLine("req seq=" + std::to_string(sequence) + " " + describe(payload, length) + " cached");
        *answer = cacheAnswer_;
        traceLine("ans seq=" + std::to_string(sequence) + " " +
                  describe(reinterpret_cast<const uint8_t*>(answer->data()), answer->size()) + " cached");
        return true;
    }
    traceLine("req seq=" + std::to_string(sequence) + " " + describe(payload, length));
    *answer = execute(payload, length);
    cacheValid_ = true;
    cacheSeq_ = sequence;
    lastPayload_ = req;
    cacheAnswer_ = *answer;
    traceLine("ans seq=" + std::to_string(sequence) + " " +
              describe(reinterpret_cast<const uint8_t*>(answer->data()), answer->size()));
    return true;
}

// Returns the length of the frame written to out, or 0 when nothing is to be sent. The answer
// carries the sequence number of its request.
std::size_t Model::onRequestFrame(const uint8_t* bytes, std::size_t count, uint8_t* out)
{
    uint8_t seq = 0;
    const uint8_t* payload = nullptr;
    std::size_t n = 0;
    if (frameParse(bytes, count, &seq, &payload, &n) != FRAME_OK) {
        note("bad request frame");
        return 0;
    }
    std::string answer;
    if (!onRequest(seq, payload, n, &answer)) {
        return 0;
    }
    return frameBuild(seq, reinterpret_cast<const uint8_t*>(answer.data()), answer.size(), out);
}

std::string Model::execute(const uint8_t* payload, std::size_t length)
{
    ++requests_;
    if (length == 0) {
        note("empty request");
        return bare(2);
    }
    const Request r(payload, length);
    const int code = r.code();
    ++counts_[code];
    lastCode_ = code;
    // Forced refusals are used up one per request. The request has been counted but has no effect
    // on the state.
    if (nack_[code] > 0) {
        --nack_[code];
        return bare(2);
    }
    std::string answer;
    if (!knownCode(code)) {
        ++unknown_;
        note("unknown command " + std::to_string(code));
        answer = bare(2);
    } else if (code == 34) {
        // Handled before the state is looked at, so it works in the bootloader and the application
        // alike. This request is still answered with 1; silence begins with the next one and lasts
        // until advanceTo reaches rebootUntil_.
        state_ = CTL_REBOOTING;
        rebootUntil_ = now_ + s_.rebootPauseMs;
        appStartPending_ = false;
        brew_ = BREW_IDLE;
        pay_ = PAY_IDLE;
        functions_.force(now_, RFU_NONE, RFS_NONE, 0);
        answer = bare(1);
    } else if (state_ == CTL_BOOTLOADER) {
        answer = bootloaderCommand(code, r);
    } else {
        answer = applicationCommand(code, r);
    }
    // The command has already taken effect; only its answer is spoiled. The first field follows
    // the code byte directly, so a bare answer needs no ';'.
    if (badCount_[code] > 0) {
        --badCount_[code];
        // One field more than the answer has.
        answer += answer.size() == 1 ? "0" : ";0";
    }
    return answer;
}

// Each case leaves the switch with break to refuse and returns directly to accept.
std::string Model::bootloaderCommand(int code, const Request& r)
{
    int64_t v = 0;
    switch (code) {
    case 19:
        if (r.count() != 1) break;
        return Answer(19).integer(s_.aliveValue).bytes();
    case 21:
        // Answers with code 2 and a field, and does not touch queue_, so queued requests wait
        // until the application runs.
        return Answer(2).integer(1).bytes();
    case 200:
        if (r.count() != 2 || !r.integerRange(0, 0, 1, &v)) break;
        // Field 0 asks for the start, field 1 only for information. The start is merely scheduled,
        // so this answer and further requests are still handled by the bootloader for appStartMs.
        if (v == 0 && s_.applicationPresent && !s_.stayInBootloader && blState_ != BL_ERASING &&
            blState_ != BL_VERIFYING) {
            appStartPending_ = true;
            appStartAt_ = now_ + s_.appStartMs;
        }
        return Answer(200).integer(s_.applicationPresent ? 1 : 0).text(s_.bootloaderVersion).bytes();
    case 201:
        if (r.count() != 1) break;
        // The second field is the number of good hex lines while flashing, and otherwise the error
        // detail in blExtra_.
        return Answer(201).integer(blState_).integer(blState_ == BL_FLASHING ? hexLines_ : blExtra_).bytes();
    case 202:
        if (r.count() != 2 || !r.integer(0, &v)) break;
        // A running erase or verify cannot be broken off, not even by asking for idle.
        if (blState_ == BL_ERASING || blState_ == BL_VERIFYING) {
            note("bootloader busy");
            break;
        }
        // The order is erase, flash, verify. After BL_ERROR only a new erase or idle is accepted.
        // Bad line and end record are forgotten only here, so one bad line makes each verify fail
        // until the next erase.
        if (v == BL_ERASING) {
            blState_ = BL_ERASING;
            blUntil_ = now_ + s_.eraseMs;
            blExtra_ = 0;
            hexLines_ = 0;
            hexBad_ = false;
            hexEnd_ = false;
            // The application is gone as soon as erasing begins, not when it ends, and a start
            // already scheduled must be dropped, since advanceTo would otherwise carry it out in
            // the middle of the erase.
            s_.applicationPresent = false;
            appStartPending_ = false;
        } else if (v == BL_FLASHING && (blState_ == BL_IDLE || blState_ == BL_FLASHING)) {
            blState_ = BL_FLASHING;
        } else if (v == BL_VERIFYING && (blState_ == BL_IDLE || blState_ == BL_FLASHING)) {
            blState_ = BL_VERIFYING;
            blUntil_ = now_ + s_.verifyMs;
            blExtra_ = 0;
        } else if (v == BL_IDLE) {
            blState_ = BL_IDLE;
            blExtra_ = 0;
        } else {
            break;
        }
        return bare(202);
    case 203: {
        if (r.count() != 6 || blState_ != BL_FLASHING) break;
        for (int i = 0; i < 5; ++i) {
            const std::string_view line = r.field(i);
            // A message has five places for lines; unused ones are empty or "-".
            if (line.empty() || line == "-") {
                continue;
            }
            // The lines before the bad one in this message stay counted.
            if (!hexLineOk(line, &hexEnd_)) {
                hexBad_ = true;
                note("bad hex line " + escape(line));
                return bare(2);
            }
            ++hexLines_;
        }
        return bare(203);
    }
    default:
        break;
    }
    return bare(2);
}

// A price set directly wins over everything. Otherwise the recipe parameter chosen by the price
// policy is multiplied by the cups, with 0 cups counting as one: 120 for 2 cups gives 240. The
// result is capped, so 300 for 255 cups gives 65535 and not 76500.
uint32_t Model::drinkPrice(uint32_t nrCups) const
{
    if (s_.price != 0) {
        return s_.price;
    }
    if (s_.pricePolicy != 0 && s_.pricePolicy != 1) {
        return 0;
    }
    const auto it = recipeParams_.find(s_.pricePolicy == 1 ? 79 : 3);
    const int64_t one = it != recipeParams_.end() && it->second > 0 ? it->second : 0;
    const int64_t total = one * (nrCups > 1 ? nrCups : 1);
    return static_cast<uint32_t>(total > 65535 ? 65535 : total);
}

std::string Model::applicationCommand(int code, const Request& r)
{
    int64_t a = 0;
    int64_t b = 0;
    int64_t c = 0;
    // The count includes the code, so 1 means no fields, while the fields themselves are numbered
    // from 0.
    const int n = r.count();
    auto refuse = [&](const char* why) {
        note(std::string("refused ") + std::to_string(code) + ": " + why);
        return bare(2);
    };
    switch (code) {
    case 19:
        if (n != 1) return refuse("field count");
        return bare(1);
    case 200:
        return Answer(200).integer(0).bytes();
    // The application does not flash; it refuses these without leaving a note.
    case 201:
    case 202:
    case 203:
        return bare(2);
    case 20:
    case 26: {
        if (n != 41) return refuse("field count");
        struct Pair {
            int nr;
            int64_t value;
            std::string text;
        };
        // All 20 pairs are checked before any is stored, so a refused message changes nothing.
        // Code 20 keeps its values as text, code 26 as integers.
        std::vector<Pair> pairs;
        for (int i = 0; i < 20; ++i) {
            b = 0;
            if (!r.integerRange(2 * i, -32768, 32767, &a)) return refuse("parameter number");
            if (code == 26 && !r.integerRange(2 * i + 1, -2147483648LL, 2147483647LL, &b)) {
                return refuse("parameter value");
            }
            pairs.push_back({static_cast<int>(a), b, std::string(r.field(2 * i + 1))});
        }
        for (const Pair& p : pairs) {
            // -1 marks an unused pair.
            if (p.nr == -1) {
                continue;
            }
            if (code == 20) {
                modelParams_[p.nr] = p.text;
            } else {
                recipeParams_[p.nr] = static_cast<int32_t>(p.value);
            }
        }
        return bare(code);
    }
    case 21:
        if (n != 2 || !r.integerRange(0, 0, 1, &a)) return refuse("field count");
        userInteraction_ = a != 0;
        if (userInteraction_) {
            ++userInteractions_;
        }
        return statusReply();
    case 22:
        if (n != 1) return refuse("field count");
        // Answers "not ready" the set number of times, then 1.
        if (s_.paramsReadyZero > 0) {
            --s_.paramsReadyZero;
            return Answer(22).integer(0).bytes();
        }
        return Answer(22).integer(1).bytes();
    case 23: {
        if (n != 1) return refuse("field count");
        const DateTime t = clock();
        return Answer(23).integer(t.year).integer(t.month).integer(t.day).integer(t.hours).integer(t.minutes)
            .integer(t.seconds).bytes();
    }
    case 24: {
        if (n != 3 || !r.integerRange(0, 0, 23, &a) || !r.integerRange(1, 0, 59, &b)) return refuse("time");
        DateTime t = clock();
        t.hours = static_cast<int>(a);
        t.minutes = static_cast<int>(b);
        t.seconds = 0;
        setClock(t);
        return bare(1);
    }
    case 25: {
        // The conditions run from left to right, so daysInMonth sees only a checked year and
        // month. 2024-02-29 is accepted and 2023-02-29 refused. The time of day is kept.
        if (n != 4 || !r.integerRange(0, 2000, 2099, &a) || !r.integerRange(1, 1, 12, &b) ||
            !r.integerRange(2, 1, daysInMonth(static_cast<int>(a), static_cast<int>(b)), &c)) {
            return refuse("date");
        }
        DateTime t = clock();
        t.year = static_cast<int>(a);
        t.month = static_cast<int>(b);
        t.day = static_cast<int>(c);
        setClock(t);
        return bare(1);
    }
    case 27:
        if (n != 3 || !r.integerRange(0, 0, 255, &a) || !r.integerRange(1, 0, 65535, &b)) return refuse("fields");
        recipeReady_ = std::string(r.text());
        return Answer(27).integer(1).integer(0).integer(0).integer(0).integer(1).bytes();
    case 28: {
        if (n != 9) return refuse("field count");
        for (int i = 0; i < 7; ++i) {
            if (!r.integerRange(i, 0, 255, &a)) return refuse("fine-tune value");
        }
        if (!r.integerRange(7, 0, 65535, &a)) return refuse("recipe index");
        // A finished brew may be followed by a new one, but one that is still stopping may not.
        if (brew_ == BREW_RUNNING || brew_ == BREW_STOPPING) return refuse("brewing");
        brew_ = BREW_RUNNING;
        brewStart_ = now_;
        brewCancelled_ = false;
        vendPaid_ = false;  // the vend's drink (free, or paid) is under way
        brewFrozen_ = 0;
        brewRecipe_ = std::string(r.text());
        return bare(28);
    }
    case 29:
        if (n != 1) return refuse("field count");
        cancelBrewByController();
        return bare(29);
    case 30:
        if (n != 1) return refuse("field count");
        return Answer(30).integer(brewPercent()).integer(brew_).integer(brewCancelled_ ? 1 : 0)
            .integer(brew_ == BREW_DONE ? 1 : 0).integer(0).bytes();
    case 31:
        if (n != 3 || !r.integerRange(0, -32768, 32767, &a) || !r.integer(1, &b)) return refuse("fields");
        // Going through 32 unsigned bits lets a value be sent either way: 4294967295 is stored as
        // -1. The parameter is also written as text among those of code 20.
        singleParams_[static_cast<int>(a)] = static_cast<int32_t>(static_cast<uint32_t>(b));
        modelParams_[static_cast<int>(a)] = std::to_string(static_cast<int32_t>(static_cast<uint32_t>(b)));
        return bare(31);
    case 32: {
        if (n != 1) return refuse("field count");
        std::string parts[3] = {"0", "0", "0"};
        const std::string& v = s_.bootloaderVersion;
        std::size_t start = 0;
        // "1.2" gives 1, 2 and 0; anything after a third dot is dropped.
        for (int i = 0; i < 3 && start <= v.size(); ++i) {
            const std::size_t dot = v.find('.', start);
            parts[i] = v.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            if (dot == std::string::npos) {
                break;
            }
            start = dot + 1;
        }
        return Answer(32).text(parts[0]).text(parts[1]).text(parts[2]).integer(s_.appVersion)
            .integer(s_.appRevision).integer(s_.appBuild).bytes();
    }
    case 35:
        if (n != 1) return refuse("field count");
        recipeParams_.clear();
        return bare(35);
    case 36:
        if (n != 7 || !r.integerRange(0, 0, 65535, &a) || !r.integerRange(1, 0, 1, &b) ||
            !r.integerRange(2, 0, 65535, &c) || !r.integerRange(3, 0, 65535, &c) ||
            !r.integerRange(4, 0, 65535, &c) || r.field(5).size() > 19) {
            return refuse("fields");
        }
        recipeInfo_[static_cast<int>(a)] = std::string(r.text());
        return bare(36);
    case 38: {
        if (n < 4 || n > 22 || !r.integerRange(0, 0, 1, &a) || !r.integerRange(1, 0, 255, &b) ||
            !r.integerRange(2, 0, 65535, &c)) {
            return refuse("fields");
        }
        std::vector<uint32_t> values;
        for (int i = 3; i < r.fields(); ++i) {
            int64_t v = 0;
            if (!r.integer(i, &v)) return refuse("counter value");
            values.push_back(static_cast<uint32_t>(v));
        }
        // Type 100 is a command, not a block: 10 marks the machine counters valid, 20 clears all
        // blocks and marks both kinds valid. For other types a first field of 1 writes a block and
        // 0 only asks whether the counters are valid.
        if (b == 100) {
            if (!values.empty() && values[0] == 10) {
                s_.machineCountersValid = true;
            } else if (!values.empty() && values[0] == 20) {
                counters_.clear();
                s_.countersValid = true;
                s_.machineCountersValid = true;
            }
        } else if (a == 1) {
            if (static_cast<int>(values.size()) != counterValues(static_cast<int>(b))) {
                return refuse("counter block size");
            }
            counters_[{static_cast<int>(b), static_cast<int>(c)}] = values;
            s_.countersValid = true;
        }
        return Answer(38).integer(s_.countersValid ? 1 : 0).bytes();
    }
    case 39:
        if (n != 3 || !r.integerRange(0, 0, 255, &a) || !r.integerRange(1, 0, 65535, &b)) return refuse("fields");
        return counterAnswer(static_cast<int>(a), static_cast<int>(b));
    case 40:
        if (n != 4 || !r.integerRange(0, 0, 1, &a) || r.field(1).size() > 8 || r.field(2).size() > 15) {
            return refuse("fields");
        }
        // With 0 the strings are still checked for length but not stored; the answer shows the
        // current values either way.
        if (a == 1) {
            s_.machineNumber = std::string(r.field(1));
            s_.machineType = std::string(r.field(2));
            s_.machineInfoValid = true;
        }
        return Answer(40).integer(s_.machineInfoValid ? 1 : 0).text(s_.machineNumber).text(s_.machineType).bytes();
    case 50:
        if (n != 1) return refuse("field count");
        return Answer(50).integer(s_.credit).integer(s_.tokens).integer(s_.dispensePossible).integer(s_.paymentType)
            .integer(s_.pricePolicy).integer(s_.changeLevel).bytes();
    case 52:
        if (n != 2 || !r.integerRange(0, 0, 255, &a)) return refuse("fields");
        // A refusal is the bare code, an acceptance has a field.
        if (s_.payImpossible) {
            pay_ = PAY_REFUSED;
            return bare(52);
        }
        pay_ = PAY_PENDING;
        // A vend already paid costs nothing, and the flag is used up here so that the next payment
        // has its price again.
        payPrice_ = vendPaid_ ? 0 : drinkPrice(static_cast<uint32_t>(a));
        vendPaid_ = false;
        return Answer(52).integer(52).bytes();
    case 53:
        if (n != 2 || !r.integerRange(0, 0, 1, &a)) return refuse("fields");
        // Polled until the second field says the payment is over. Credit is taken once, on the
        // change to PAY_PAID: with a credit of 200 and a price of 150, 50 remain, and later polls
        // only repeat the result. Too little credit leaves the payment pending, so credit added
        // later can still settle it.
        if (pay_ == PAY_PENDING) {
            if (a == 1 && s_.payCancelOnFlag) {
                pay_ = PAY_CANCELLED;
            } else if (a == 1) {
                return Answer(53).integer(0).integer(0).bytes();
            } else if (s_.credit >= payPrice_) {
                s_.credit -= payPrice_;
                pay_ = PAY_PAID;
            } else {
                return Answer(53).integer(0).integer(0).bytes();
            }
        }
        return Answer(53).integer(pay_ == PAY_PAID ? 1 : 0).integer(1).bytes();
    case 60:
        if (n != 4 || !r.integer(0, &a) || !r.integer(1, &b) || !r.integer(2, &c)) return refuse("fields");
        if (!functions_.request(now_, static_cast<int>(a), static_cast<int>(b), c)) return refuse("function");
        return bare(60);
    case 61:
        if (n != 1) return refuse("field count");
        return Answer(61).integer(functions_.function()).integer(functions_.step()).integer(functions_.parameter())
            .bytes();
    case 65:
        if (n != 2 || !r.integer(0, &a)) return refuse("fields");
        // The delay runs from the first question, not from the start of the application. A
        // negative syncDelayMs never reports ready.
        if (!startupAsked_) {
            startupAsked_ = true;
            firstStartupAt_ = now_;
        }
        return Answer(65)
            .integer(s_.syncDelayMs >= 0 && now_ - firstStartupAt_ >= static_cast<uint64_t>(s_.syncDelayMs) ? 1 : 0)
            .integer(1).integer(0).integer(0).bytes();
    case 66:
        ++beeps_;
        return bare(66);
    case 70: {
        if (n != 3 || !r.integer(0, &a)) return refuse("fields");
        const std::string_view element = r.field(1);
        int64_t k = -1;
        // Nine digits at most keep the sum below well within range, and only plain digits are
        // accepted.
        if (a != 1 || element.empty() || element.size() > 9) return bare(2);
        k = 0;
        for (char ch : element) {
            if (ch < '0' || ch > '9') return bare(2);
            k = k * 10 + (ch - '0');
        }
        // Element 0 asks for the number of entries, 1 and up for an entry.
        if (k == 0) {
            return Answer(70).integer(static_cast<int64_t>(s_.errorLog.size())).bytes();
        }
        if (k > static_cast<int64_t>(s_.errorLog.size())) return bare(2);
        const ErrorLogEntry& e = s_.errorLog[static_cast<std::size_t>(k - 1)];
        char buf[48];
        // Letter E, code 12, on 3 July 2024 at 09:05 gives "E12/03/07/24/09/05", or "E/12/..."
        // with the separator set.
        std::snprintf(buf, sizeof buf, "%c%s%d/%02d/%02d/%02d/%02d/%02d", e.letter, s_.errorLogSeparator ? "/" : "",
                      e.code, e.day % 100, e.month % 100, e.year % 100, e.hours % 100, e.minutes % 100);
        return Answer(70).text(buf).bytes();
    }
    case 71:
        if (n != 13 || !r.integer(0, &a)) return refuse("fields");
        // Any other pair of values leaves the log alone and answers 0.
        if (a == 99 && r.field(1) == "2.9.0") {
            s_.errorLog.clear();
            return Answer(71).integer(1).bytes();
        }
        return Answer(71).integer(0).bytes();
    case 72:
        if (n != 2 || !r.integer(0, &a)) return refuse("fields");
        if (a != 100) return Answer(2).integer(0).bytes();
        return Answer(72).integer(inputsWord()).bytes();
    case 73:
        if (n != 2 || !r.integerRange(0, 0, 8, &a)) return refuse("fields");
        // Only the mode that is active can be left, and it goes back to 1. Leaving another one is
        // acknowledged without effect.
        if (s_.mode == a) {
            s_.mode = 1;
        }
        return bare(73);
    case 74:
        if (n != 2 || !r.integerRange(0, 0, 8, &a)) return refuse("fields");
        if (s_.refuseEnterMode) return bare(2);
        s_.mode = static_cast<int>(a);
        return bare(74);
    case 75:
        if (n != 2 || !r.integerRange(0, 0, 1, &a)) return refuse("fields");
        inMenu_ = a != 0;
        return bare(75);
    case 76:
        if (n != 1) return refuse("field count");
        return Answer(76).integer(1).bytes();
    case 77:
        if (n != 1) return refuse("field count");
        // A payment that is already paid or refused stays as it is.
        if (pay_ == PAY_PENDING) {
            pay_ = PAY_CANCELLED;
        }
        return Answer(77).integer(77).bytes();
    case 78:
        if (n != 2 || !r.integerRange(0, 1, 6, &a)) return refuse("fields");
        return Answer(78).integer(1).bytes();
    case 79:
        ++vendNacks_;
        vendPaid_ = false;
        return bare(79);
    case 80: {
        if (n != 3 || !r.integerRange(0, 0, 65535, &a) || !r.integerRange(1, 0, 60, &b)) return refuse("fields");
        // An empty part cannot be sent (a bare code counts 1): nothing
        // there is "no such data".
        if (b == 0 || static_cast<std::size_t>(a) >= jsonRequest_.size()) return bare(2);
        // At most 32 characters go out even if up to 60 are asked for, so the reader must move on
        // by what it received. At offset 64 of a text of 70 characters, 6 are sent.
        const std::string part = jsonRequest_.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b < 32 ? b : 32));
        return Answer(80).text(part).bytes();
    }
    case 81: {
        // The part is everything up to the last ';' (a response may hold
        // ';' of its own); the last field says whether it is the last part.
        const std::string_view t = r.text();
        const std::size_t semi = t.rfind(';');
        if (n < 3 || semi == std::string_view::npos) return refuse("fields");
        const std::string_view last = t.substr(semi + 1);
        if (last != "0" && last != "1") return refuse("last part flag");
        // Refused before anything is appended, so the part can be sent again without appearing
        // twice.
        if (s_.jsonBusy > 0) {
            --s_.jsonBusy;
            return bare(2);
        }
        jsonAssembly_.append(t.data(), semi);
        // The finished text is published only with the last part; until then jsonResponse_ still
        // holds the previous one.
        if (last == "1") {
            jsonResponse_ = jsonAssembly_;
            jsonAssembly_.clear();
            ++jsonResponses_;
            traceLine("note json response " + std::to_string(jsonResponse_.size()) + " bytes \"" +
                      escape(jsonResponse_) + "\"");
        }
        return bare(81);
    }
    default:
        break;
    }
    return bare(2);
}

std::vector<std::pair<std::string, std::string>> Model::status() const
{
    std::vector<std::pair<std::string, std::string>> out;
    auto add = [&](const char* k, const std::string& v) { out.emplace_back(k, v); };
    auto num = [&](const char* k, int64_t v) { out.emplace_back(k, std::to_string(v)); };
    add("state", stateName(state_));
    num("app", s_.applicationPresent ? 1 : 0);
    add("flash", blName(blState_));
    num("hex_lines", hexLines_);
    num("mode", s_.mode);
    num("failure", s_.failure);
    num("param", s_.failureParam);
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(s_.flags));
    add("flags", hex);
    num("sat", s_.satellite);
    num("credit", s_.credit);
    num("tokens", s_.tokens);
    num("price", s_.price);
    num("pay_price", payPrice_);
    static const char* const brewNames[] = {"idle", "running", "stopping", "finished"};
    // The name tables here and below are indexed by the enum value and must keep the same order
    // and length as the enums.
    add("brew", brewNames[brew_]);
    num("brew_pct", brewPercent());
    num("brew_cancelled", brewCancelled_ ? 1 : 0);
    static const char* const payNames[] = {"idle", "pending", "paid", "cancelled", "refused"};
    add("payment", payNames[pay_]);
    num("function", functions_.function());
    add("step", FunctionEngine::stepName(functions_.step()));
    num("function_param", functions_.parameter());
    num("menu", inMenu_ ? 1 : 0);
    num("user", userInteractions_);
    num("queue", static_cast<int64_t>(queue_.size()));
    num("json_responses", jsonResponses_);
    num("counters_valid", s_.countersValid ? 1 : 0);
    num("machine_counters_valid", s_.machineCountersValid ? 1 : 0);
    num("requests", requests_);
    num("cached", cached_);
    num("unknown", unknown_);
    num("last", lastCode_);
    std::string counts;
    for (int c = 0; c < 256; ++c) {
        if (counts_[c]) {
            if (!counts.empty()) {
                counts += ',';
            }
            counts += std::to_string(c) + ":" + std::to_string(counts_[c]);
        }
    }
    // Codes with a count are listed as "19:4,21:120". A "-" stands for none, so that the value is
    // not empty.
    add("counts", counts.empty() ? "-" : counts);
    return out;
}

}  // namespace ctl
