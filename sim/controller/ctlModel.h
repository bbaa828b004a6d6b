#pragma once
// The simulated machine controller: bootloader and application as the
// coprocessor's SPI master sees them. It answers one request payload at a
// time, keeps the repeat cache of the link, and moves its timed behaviour
// (application start, reboot, erase, verify, brew, functions, sync) with
// the caller's millisecond clock, so tests run it in virtual time.
#include "ctlCodec.h"
#include "ctlFunctions.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ctl {

enum T_CTL_STATE { CTL_BOOTLOADER = 0, CTL_APPLICATION, CTL_REBOOTING };

// Bootloader states of codes 201 and 202.
enum T_BL_STATE { BL_IDLE = 1, BL_ERASING = 2, BL_FLASHING = 3, BL_VERIFYING = 4, BL_ERROR = 5 };

enum T_BREW_STATE { BREW_IDLE = 0, BREW_RUNNING, BREW_STOPPING, BREW_DONE };
enum T_PAY_STATE { PAY_IDLE = 0, PAY_PENDING, PAY_PAID, PAY_CANCELLED, PAY_REFUSED };

struct ErrorLogEntry {
    char letter = 'E';  // 'E' error, 'W' warning
    int code = 0;
    int day = 1, month = 1, year = 24, hours = 0, minutes = 0;  // year: two digits
};

struct DateTime {
    int year = 2024, month = 1, day = 1, hours = 0, minutes = 0, seconds = 0;
};

// Everything the control commands may read or set directly. Times in ms.
struct Settings {
    // Bootloader
    bool applicationPresent = true;
    std::string bootloaderVersion = "7.2.1";
    int aliveValue = 5;
    bool stayInBootloader = false;    // ignores "start the application"
    uint32_t appStartMs = 500;        // 200 with stay 0 -> application
    uint32_t rebootPauseMs = 300;     // 34 -> bootloader, no polling meanwhile
    uint32_t eraseMs = 1500;
    uint32_t verifyMs = 1000;
    bool failErase = false;
    bool failVerify = false;
    // Application identification (code 32)
    int appVersion = 1, appRevision = 8, appBuild = 412;
    // Status (code 21)
    int mode = 1;
    int failure = 116;
    uint32_t failureParam = 0;
    uint64_t flags = 0;
    uint32_t satellite = 0;
    // Start-up (code 65): -1 = never synchronised
    int64_t syncDelayMs = 2000;
    int paramsReadyZero = 0;          // answers of 22 that still give 0
    // Brew
    uint32_t brewMs = 8000;
    uint32_t brewStopMs = 500;
    // Payment (code 50 and the pay-for-drink exchange)
    uint32_t credit = 0;
    uint32_t tokens = 0;
    int dispensePossible = 1;
    int paymentType = 3;
    int pricePolicy = 0;
    int changeLevel = 2;
    // What a drink costs; 0: its price from the recipe parameters (3 the
    // normal, 79 the low price policy, 0 when free), times the cups of 52.
    uint32_t price = 0;
    bool payImpossible = false;
    // A 53 with cancel 1 ends a pending payment at once (else it is noted and
    // the payment ends with 77).
    bool payCancelOnFlag = false;
    // Counters
    bool countersValid = false;
    bool machineCountersValid = false;
    bool machineInfoValid = false;
    std::string machineNumber;
    std::string machineType;
    // Clock (code 23): fixed = frozen at 'fixed'; host = host time + offset
    bool clockFixed = false;
    DateTime fixed;
    int64_t hostOffsetSec = 0;
    // Error log (code 70); entry 1 is the most recent
    std::vector<ErrorLogEntry> errorLog;
    bool errorLogSeparator = false;   // "E/17/.." instead of "E17/.."
    // Inputs (code 72, input 100)
    int temperature = 92;
    bool levelLow = true, levelHigh = true, dripTray = false, door = false;
    // Modes (code 74)
    bool refuseEnterMode = false;
    // JSON (code 81): answers of 2 still to give
    int jsonBusy = 0;
};

class Model {
public:
    using TraceSink = std::function<void(const std::string& line)>;

    Model();
    // Back to power-on: bootloader, everything at its defaults.
    void powerOn();

    Settings& settings() { return s_; }
    const Settings& settings() const { return s_; }

    // Time: the caller's clock in ms (monotonic; earlier values are ignored).
    void advanceTo(uint64_t nowMs);
    uint64_t now() const { return now_; }
    // The controller polls the coprocessor except while it reboots.
    bool polling() const { return state_ != CTL_REBOOTING; }

    // One request as the master read it. False: no answer. A request equal
    // in sequence and payload to the one just executed is answered from the
    // cache without being executed again.
    bool onRequest(uint8_t sequence, const uint8_t* payload, std::size_t length, std::string* answer);
    // The same at frame level: the bytes the coprocessor clocked out (its
    // request frame) in, the answer frame out (at most MAX_FRAME bytes).
    // Returns the answer frame's size, 0 for no answer (a bad frame).
    std::size_t onRequestFrame(const uint8_t* bytes, std::size_t count, uint8_t* out);

    // Asynchronous requests of the status reply: code and detail fields.
    bool queueRequest(int code, const std::vector<std::string>& details, std::string* error);
    std::size_t queuedRequests() const { return queue_.size(); }
    // A JSON request announced with 161; returns its identifier.
    int queueJson(const std::string& text);
    // Falls back into the bootloader at once (as after a crash).
    void fallBackToBootloader();
    void cancelBrewByController();
    void nack(int code, int times) { nack_[code & 0xFF] = times; }
    void badCount(int code, int times) { badCount_[code & 0xFF] = times; }
    FunctionEngine& functions() { return functions_; }
    void addErrorLog(const ErrorLogEntry& e);
    DateTime clock() const;
    void setClock(const DateTime& dt);

    void setTraceSink(TraceSink sink) { trace_ = std::move(sink); }

    // State for status and tests.
    T_CTL_STATE state() const { return state_; }
    static const char* stateName(T_CTL_STATE s);
    int blState() const { return blState_; }
    T_BREW_STATE brewState() const { return brew_; }
    bool brewCancelled() const { return brewCancelled_; }
    int brewPercent() const;
    T_PAY_STATE payState() const { return pay_; }
    uint32_t payPrice() const { return payPrice_; }
    uint32_t count(int code) const { return counts_[code & 0xFF]; }
    uint32_t requests() const { return requests_; }
    uint32_t cached() const { return cached_; }
    uint32_t unknown() const { return unknown_; }
    int lastCode() const { return lastCode_; }
    const std::string& lastRequest() const { return lastPayload_; }
    bool lastUserInteraction() const { return userInteraction_; }
    uint32_t userInteractions() const { return userInteractions_; }
    bool inMenu() const { return inMenu_; }
    int beeps() const { return beeps_; }
    int remoteVendNacks() const { return vendNacks_; }
    uint32_t inputsWord() const;
    const std::map<int, std::string>& modelParameters() const { return modelParams_; }
    const std::map<int, int32_t>& recipeParameters() const { return recipeParams_; }
    const std::map<int, std::string>& recipeInfo() const { return recipeInfo_; }
    const std::vector<uint32_t>* counterBlock(int type, int index) const;
    const std::string& jsonResponse() const { return jsonResponse_; }
    int jsonResponses() const { return jsonResponses_; }
    const std::string& jsonRequestText() const { return jsonRequest_; }
    int hexLines() const { return hexLines_; }
    std::string brewRecipe() const { return brewRecipe_; }
    std::string lastError() const { return lastError_; }
    // key=value pairs of the status line, in order.
    std::vector<std::pair<std::string, std::string>> status() const;

private:
    // What a drink of nrCups costs (the price setting, else the recipe's).
    uint32_t drinkPrice(uint32_t nrCups) const;
    std::string execute(const uint8_t* payload, std::size_t length);
    std::string bootloaderCommand(int code, const Request& r);
    std::string applicationCommand(int code, const Request& r);
    std::string statusReply();
    std::string counterAnswer(int type, int index);
    void note(const std::string& text);
    void traceLine(const std::string& text);
    void startApplication();
    void enterBootloader();

    Settings s_;
    uint64_t now_ = 0;
    T_CTL_STATE state_ = CTL_BOOTLOADER;
    uint64_t appStartAt_ = 0;     // 0 = none pending
    bool appStartPending_ = false;
    uint64_t rebootUntil_ = 0;
    uint64_t appStartedAt_ = 0;
    bool startupAsked_ = false;
    uint64_t firstStartupAt_ = 0;
    // flash
    int blState_ = BL_IDLE;
    uint64_t blUntil_ = 0;
    int blExtra_ = 0;
    int hexLines_ = 0;
    bool hexBad_ = false;
    bool hexEnd_ = false;
    // brew
    T_BREW_STATE brew_ = BREW_IDLE;
    uint64_t brewStart_ = 0;
    uint64_t brewStopAt_ = 0;
    int brewFrozen_ = 0;
    bool brewCancelled_ = false;
    std::string brewRecipe_;
    // payment
    T_PAY_STATE pay_ = PAY_IDLE;
    uint32_t payPrice_ = 0;  // the price of the payment under way
    bool vendPaid_ = false;  // a remote vend was asked: its drink is paid
    // requests
    std::deque<std::string> queue_;
    int jsonId_ = 0;
    std::string jsonRequest_;
    std::string jsonAssembly_;
    std::string jsonResponse_;
    int jsonResponses_ = 0;
    // stored data
    std::map<int, std::string> modelParams_;
    std::map<int, int32_t> recipeParams_;
    std::map<int, int32_t> singleParams_;
    std::map<int, std::string> recipeInfo_;
    std::map<std::pair<int, int>, std::vector<uint32_t>> counters_;
    std::string recipeReady_;
    // bookkeeping
    int nack_[256] = {};
    int badCount_[256] = {};
    uint32_t counts_[256] = {};
    uint32_t requests_ = 0;
    uint32_t cached_ = 0;
    uint32_t unknown_ = 0;
    int lastCode_ = -1;
    bool userInteraction_ = false;
    uint32_t userInteractions_ = 0;
    bool inMenu_ = false;
    int beeps_ = 0;
    int vendNacks_ = 0;
    std::string lastError_;
    // repeat cache
    bool cacheValid_ = false;
    uint8_t cacheSeq_ = 0;
    std::string lastPayload_;
    std::string cacheAnswer_;
    FunctionEngine functions_;
    TraceSink trace_;
};

}  // namespace ctl
