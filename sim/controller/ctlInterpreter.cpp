/*
 * Turns lines of text into changes and queries on the simulated controller. A line is split into
 * words, the first word picks a branch, and that branch checks its arguments before it writes the
 * model's settings or calls the model. The answer is one string that starts with "ok" or "error".
 * Verbs not known here go to the optional hooks, which can also add entries to the status list. A
 * scenario is a list of such commands with times: it is parsed completely first, then hands out
 * one due command per call.
 */
#include "ctlInterpreter.h"

#include <cstdio>

namespace ctl {

namespace {

// Accepts decimal or 0x hex with an optional leading minus, and the whole word must be digits. The
// limit of 20 characters just fits a minus sign and the 19 digits of the largest int64_t. On
// failure *v keeps its old value.
bool parseInt(const std::string& w, int64_t* v)
{
    if (w.empty() || w.size() > 20) {
        return false;
    }
    std::size_t p = 0;
    bool neg = false;
    if (w[0] == '-') {
        neg = true;
        p = 1;
    }
    int base = 10;
    if (w.size() > p + 2 && w[p] == '0' && (w[p + 1] == 'x' || w[p + 1] == 'X')) {
        base = 16;
        p += 2;
    }
    // A lone "-" ends here, since no character is left after the sign.
    if (p >= w.size()) {
        return false;
    }
    uint64_t r = 0;
    for (; p < w.size(); ++p) {
        int d = -1;
        const char c = w[p];
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) {
            return false;
        }
        // Checked before the multiplication: with r at most 2^60 - 1, r * 16 + 15 still fits 64
        // bits, and so does the decimal step. No int64_t value is lost by this, as
        // 9223372036854775807 has r = 922337203685477580 before its last digit, below the bound.
        if (r > (UINT64_MAX >> 4)) {
            return false;
        }
        r = r * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    // The same limit holds for both signs, so the negation below cannot overflow. The price is
    // that -9223372036854775808 is refused although int64_t could hold it.
    if (r > static_cast<uint64_t>(INT64_MAX)) {
        return false;
    }
    *v = neg ? -static_cast<int64_t>(r) : static_cast<int64_t>(r);
    return true;
}

// Reads an unsigned hex word, with or without 0x. At most 16 digits are let through, which is
// exactly 64 bits, so the loop needs no overflow check. A bare "0x" is too short to count as a
// prefix and fails on the 'x'.
bool parseHex(const std::string& w, uint64_t* v)
{
    std::size_t p = (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) ? 2 : 0;
    if (p >= w.size() || w.size() - p > 16) {
        return false;
    }
    uint64_t r = 0;
    for (; p < w.size(); ++p) {
        const char c = w[p];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) {
            return false;
        }
        r = r * 16 + static_cast<uint64_t>(d);
    }
    *v = r;
    return true;
}

// The words are compared as written, so "ON" or "True" is refused. *v is left alone in that case,
// which lets a caller preset a default.
bool parseBool(const std::string& w, bool* v)
{
    if (w == "1" || w == "on" || w == "yes" || w == "true" || w == "valid") {
        *v = true;
    } else if (w == "0" || w == "off" || w == "no" || w == "false" || w == "invalid") {
        *v = false;
    } else {
        return false;
    }
    return true;
}

// "YYYY-MM-DD" and "hh:mm[:ss]"
bool parseDateTime(const std::string& date, const std::string& time, DateTime* out)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char extra = 0;
    // The final %c catches anything after the day: "2024-05-01" converts 3 fields, "2024-05-01x"
    // converts 4 and is refused.
    if (std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &extra) != 3) {
        return false;
    }
    const int n = std::sscanf(time.c_str(), "%2d:%2d:%2d%c", &h, &mi, &s, &extra);
    if (n != 2 && n != 3) {
        return false;
    }
    if (n == 2) {
        s = 0;
    }
    if (y < 2000 || y > 2099 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || h < 0 ||
        mi < 0 || s < 0) {
        return false;
    }
    // Written only once both words have passed, so a failed parse never leaves a half-changed date
    // in *out.
    out->year = y;
    out->month = mo;
    out->day = d;
    out->hours = h;
    out->minutes = mi;
    out->seconds = s;
    return true;
}

// Puts words back together with single blanks, so runs of blanks or tabs in the typed line are not
// preserved. Gives an empty string when from is past the end.
std::string joinFrom(const std::vector<std::string>& a, std::size_t from)
{
    std::string out;
    for (std::size_t i = from; i < a.size(); ++i) {
        if (i > from) {
            out += ' ';
        }
        out += a[i];
    }
    return out;
}

std::string formatDateTime(const DateTime& t)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hours, t.minutes,
                  t.seconds);
    return buf;
}

// Verbs that get their own error text in run() when no hook has handled them, so that the user can
// tell them from a typing mistake. An entry here does not implement a verb.
const char* const kWorldVerbs[] = {"drop", "corrupt", "wrong-seq", "header", "truncate", "trailing", "beyond",
                                   "cs-pulse", "pause", "poll", "cups", "uart", "power-fail", "copro-reset", "boot", "quit"};

}  // namespace

// There is no quoting: blanks, tabs, CR and LF always separate. Since CR counts as a separator,
// lines with CR LF endings give the same words as lines with LF.
std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == '\r' || line[p] == '\n')) {
            ++p;
        }
        const std::size_t start = p;
        while (p < line.size() && line[p] != ' ' && line[p] != '\t' && line[p] != '\r' && line[p] != '\n') {
            ++p;
        }
        // Separators at the end of the line leave start equal to p, and no empty word is added.
        // Callers can therefore read the first character of any word.
        if (p > start) {
            out.push_back(line.substr(start, p - start));
        }
    }
    return out;
}

// Makes a value fit for a line of key=value pairs split at blanks: "a b" becomes "a\x20b". The
// backslash is escaped too, otherwise a literal "\x20" in a value could not be told from an
// escaped blank. An empty value is shown as "-".
std::string statusValue(const std::string& value)
{
    std::string out;
    for (char ch : value) {
        // Where char is signed, a byte such as 0xE4 would be negative, would pass for a control
        // character and would print as ffffffe4. The cast keeps it at two hex digits.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c > 0x7e || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out.push_back(ch);
        }
    }
    return out.empty() ? "-" : out;
}

std::string Interpreter::statusLine()
{
    std::vector<std::pair<std::string, std::string>> kv = model_.status();
    // Hooks are optional. They get the list after the model has filled it, so they can add to or
    // change what the model reported.
    if (hooks_) {
        hooks_->status(&kv);
    }
    std::string out;
    for (const auto& p : kv) {
        if (!out.empty()) {
            out += ' ';
        }
        out += p.first + "=" + statusValue(p.second);
    }
    return out;
}

// Looks a key up in the same list that statusLine() prints, then among the extra keys below. A
// status entry therefore hides an extra key of the same name. The value is returned raw, without
// the escaping of statusValue(). False means the key or its numbered entry does not exist.
bool Interpreter::get(const std::string& key, std::string* value)
{
    std::vector<std::pair<std::string, std::string>> kv = model_.status();
    if (hooks_) {
        hooks_->status(&kv);
    }
    for (const auto& p : kv) {
        if (p.first == key) {
            *value = p.second;
            return true;
        }
    }
    const Settings& s = model_.settings();
    int64_t a = 0;
    int64_t b = 0;
    // Matches only when something follows the prefix, and puts that part into rest: "count.60"
    // with "count." gives "60", while "count." alone does not match.
    auto suffix = [&](const char* prefix, std::string* rest) {
        const std::string pre(prefix);
        if (key.size() > pre.size() && key.compare(0, pre.size(), pre) == 0) {
            *rest = key.substr(pre.size());
            return true;
        }
        return false;
    };
    std::string rest;
    if (key == "json-response") {
        *value = model_.jsonResponse();
    } else if (key == "json-request") {
        *value = model_.jsonRequestText();
    } else if (key == "machine-nr") {
        *value = s.machineNumber;
    } else if (key == "machine-type") {
        *value = s.machineType;
    } else if (key == "errlog") {
        *value = std::to_string(s.errorLog.size());
    } else if (key == "clock") {
        *value = formatDateTime(model_.clock());
    } else if (key == "inputs") {
        *value = std::to_string(model_.inputsWord());
    } else if (key == "last-request") {
        *value = escape(model_.lastRequest().size() > 1 ? model_.lastRequest().substr(1) : "");
    } else if (key == "brew-recipe") {
        *value = model_.brewRecipe();
    } else if (key == "beeps") {
        *value = std::to_string(model_.beeps());
    } else if (key == "vend-nacks") {
        *value = std::to_string(model_.remoteVendNacks());
    } else if (key == "bl-version") {
        *value = s.bootloaderVersion;
    } else if (key == "last-note") {
        *value = model_.lastError();
    } else if (key == "model-params") {
        *value = std::to_string(model_.modelParameters().size());
    } else if (suffix("count.", &rest) && parseInt(rest, &a) && a >= 0 && a < 256) {
        *value = std::to_string(model_.count(static_cast<int>(a)));
    } else if (suffix("param.", &rest) && parseInt(rest, &a)) {
        const auto it = model_.modelParameters().find(static_cast<int>(a));
        if (it == model_.modelParameters().end()) {
            return false;
        }
        *value = it->second;
    } else if (suffix("recipe-param.", &rest) && parseInt(rest, &a)) {
        const auto it = model_.recipeParameters().find(static_cast<int>(a));
        if (it == model_.recipeParameters().end()) {
            return false;
        }
        *value = std::to_string(it->second);
    } else if (suffix("recipe-info.", &rest) && parseInt(rest, &a)) {
        const auto it = model_.recipeInfo().find(static_cast<int>(a));
        if (it == model_.recipeInfo().end()) {
            return false;
        }
        *value = it->second;
    } else if (suffix("counter.", &rest)) {
        // The second number is optional: "counter.3.1" asks for block 3, 1 and "counter.3" for
        // block 3, 0, since b starts at 0. Without a dot, substr(0, npos) takes the whole text.
        const std::size_t dot = rest.find('.');
        if (!parseInt(rest.substr(0, dot), &a) || (dot != std::string::npos && !parseInt(rest.substr(dot + 1), &b))) {
            return false;
        }
        const std::vector<uint32_t>* block = model_.counterBlock(static_cast<int>(a), static_cast<int>(b));
        if (!block) {
            return false;
        }
        // The block comes out as a comma list such as "4,0,17". An existing but empty block gives
        // an empty value and still counts as found.
        std::string v;
        for (uint32_t x : *block) {
            if (!v.empty()) {
                v += ',';
            }
            v += std::to_string(x);
        }
        *value = v;
    } else {
        return false;
    }
    return true;
}

// Prepares two views of the arguments for run(): the split words for most verbs, and the text as
// typed for verbs in which blanks matter.
std::string Interpreter::execute(const std::string& line)
{
    const std::vector<std::string> w = splitWords(line);
    if (w.empty()) {
        return "error empty command";
    }
    std::vector<std::string> args(w.begin() + 1, w.end());
    // The text after the verb as typed (for free text such as JSON).
    std::string rest;
    // Only separators can stand before the first word, so the first match is the verb itself and
    // not a later repetition.
    const std::size_t at = line.find(w[0]);
    if (at != std::string::npos) {
        std::size_t p = at + w[0].size();
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) {
            ++p;
        }
        rest = line.substr(p);
        // Only the line ending is cut. Blanks at the end or within the text stay, as they may
        // belong to the free text.
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) {
            rest.pop_back();
        }
    }
    return run(w[0], args, rest);
}

// Each verb is handled in one block that returns, so the order of the blocks matters only for the
// hooks at the end. A new verb has to be placed before them and should check its arguments before
// it writes to the settings.
std::string Interpreter::run(const std::string& verb, const std::vector<std::string>& a, const std::string& rest)
{
    // A reference, so the assignments below act directly on the model's settings.
    Settings& s = model_.settings();
    int64_t v = 0;
    int64_t v2 = 0;
    bool flag = false;
    const std::size_t n = a.size();
    // Tests that the argument exists before parsing it. *out may already hold the number when the
    // range test fails, so callers must not use it after a false result.
    auto intArg = [&](std::size_t i, int64_t lo, int64_t hi, int64_t* out) {
        return i < n && parseInt(a[i], out) && *out >= lo && *out <= hi;
    };
    auto usage = [&](const char* u) { return std::string("error usage: ") + verb + " " + u; };

    if (verb == "status") {
        return "ok " + statusLine();
    }
    if (verb == "get") {
        std::string value;
        if (n != 1) return usage("KEY");
        if (!get(a[0], &value)) return "error no such key: " + a[0];
        return "ok " + value;
    }
    if (verb == "help") {
        return "ok see docs/simulator.md";
    }
    if (verb == "mode") {
        if (n != 1 || !intArg(0, 0, 255, &v)) return usage("N");
        s.mode = static_cast<int>(v);
        return "ok mode=" + std::to_string(v);
    }
    if (verb == "failure") {
        if (n < 1 || n > 2 || !intArg(0, 0, 255, &v) || (n == 2 && !intArg(1, 0, UINT32_MAX, &v2))) {
            return usage("N [PARAM]");
        }
        s.failure = static_cast<int>(v);
        // Without PARAM the earlier failure parameter stays in force.
        if (n == 2) {
            s.failureParam = static_cast<uint32_t>(v2);
        }
        return "ok failure=" + std::to_string(v);
    }
    if (verb == "param") {
        if (n != 1 || !intArg(0, 0, UINT32_MAX, &v)) return usage("N");
        s.failureParam = static_cast<uint32_t>(v);
        return "ok param=" + std::to_string(v);
    }
    if (verb == "flags") {
        uint64_t f = 0;
        if (n == 2 && a[0] == "set" && intArg(1, 64, 127, &v)) {
            // Failure numbers 64 to 127 map to bits 0 to 63: 64 is bit 0, 96 is bit 32 and 100 is
            // bit 36. The constant has to be 64 bits wide for shifts beyond 31.
            s.flags |= 1ull << (v < 96 ? v - 64 : v - 96 + 32);
        } else if (n == 2 && a[0] == "clear" && intArg(1, 64, 127, &v)) {
            s.flags &= ~(1ull << (v < 96 ? v - 64 : v - 96 + 32));
        } else if (n == 1 && parseHex(a[0], &f)) {
            // The form with one hex word replaces all 64 flags at once, while set and clear touch
            // a single bit.
            s.flags = f;
        } else {
            return usage("HEX | set FAILURE | clear FAILURE");
        }
        char buf[24];
        std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(s.flags));
        return std::string("ok flags=") + buf;
    }
    if (verb == "sat") {
        if (n != 1 || !intArg(0, 0, UINT32_MAX, &v)) return usage("N");
        s.satellite = static_cast<uint32_t>(v);
        return "ok sat=" + std::to_string(v);
    }
    if (verb == "async") {
        if (n < 1 || !intArg(0, 0, 0x7FFFFFFF, &v)) return usage("CODE [DETAILS...]");
        std::vector<std::string> details(a.begin() + 1, a.end());
        // The first detail stays separate and the rest becomes one text: "async 160 5 door is
        // open" gives the details "5" and "door is open".
        if (v == 160 && details.size() > 2) {
            // The message text may hold blanks.
            details = {details[0], joinFrom(a, 2)};
        }
        std::string err;
        if (!model_.queueRequest(static_cast<int>(v), details, &err)) return "error " + err;
        return "ok queued " + std::to_string(model_.queuedRequests());
    }
    if (verb == "coins" || verb == "credit" || verb == "tokens" || verb == "price") {
        if (n != 1 || !intArg(0, 0, 65535, &v)) return usage("AMOUNT");
        uint32_t* target = verb == "tokens" ? &s.tokens : verb == "price" ? &s.price : &s.credit;
        // "coins" adds to the credit, and the other three verbs replace their value. The sum is
        // formed in 64 bits and capped at 65535: credit 65000 plus 1000 gives 65535.
        if (verb == "coins") {
            s.credit = static_cast<uint32_t>(s.credit + v > 65535 ? 65535 : s.credit + v);
        } else {
            *target = static_cast<uint32_t>(v);
        }
        return "ok credit=" + std::to_string(s.credit) + " tokens=" + std::to_string(s.tokens) +
               " price=" + std::to_string(s.price);
    }
    if (verb == "pay") {
        if (n == 1 && a[0] == "impossible") {
            s.payImpossible = true;
        } else if (n == 1 && a[0] == "possible") {
            s.payImpossible = false;
        } else if (n == 2 && a[0] == "cancel" && (a[1] == "flag" || a[1] == "command")) {
            s.payCancelOnFlag = a[1] == "flag";
        } else {
            return usage("impossible|possible|cancel flag|cancel command");
        }
        return n == 2 ? "ok pay cancel " + a[1] : "ok pay " + a[0];
    }
    if (verb == "dispense" || verb == "payment-type" || verb == "price-policy" || verb == "change") {
        if (n != 1 || !intArg(0, 0, 255, &v)) return usage("N");
        int* target = verb == "dispense" ? &s.dispensePossible
                      : verb == "payment-type" ? &s.paymentType
                      : verb == "price-policy" ? &s.pricePolicy
                                               : &s.changeLevel;
        *target = static_cast<int>(v);
        return "ok " + verb + "=" + std::to_string(v);
    }
    if (verb == "brew-time") {
        if (n != 1 || !intArg(0, 0, 3600000, &v)) return usage("MS");
        s.brewMs = static_cast<uint32_t>(v);
        return "ok brew-time=" + std::to_string(v);
    }
    if (verb == "brew-cancel") {
        // Refused unless a brew is running, so the model's cancel is never triggered from another
        // brew state by this verb.
        if (model_.brewState() != BREW_RUNNING) return "error no brew running";
        model_.cancelBrewByController();
        return "ok brew cancelled";
    }
    if (verb == "sync") {
        if (n == 1 && a[0] == "never") {
            // A negative delay stands for "never". The range of the numeric form starts at 0, so a
            // typed number cannot produce it by accident.
            s.syncDelayMs = -1;
        } else if (n == 1 && intArg(0, 0, 3600000, &v)) {
            s.syncDelayMs = v;
        } else {
            return usage("never|MS");
        }
        return "ok sync " + a[0];
    }
    if (verb == "params-ready") {
        if (n == 1 && a[0] == "0") {
            // Each "params-ready 0" adds one, so giving it three times in a row leaves three more.
            // "params-ready 1" drops whatever is left.
            ++s.paramsReadyZero;
        } else if (n == 1 && a[0] == "1") {
            s.paramsReadyZero = 0;
        } else {
            return usage("0|1");
        }
        return "ok params-ready " + a[0];
    }
    if (verb == "bootloader") {
        model_.fallBackToBootloader();
        return "ok bootloader";
    }
    if (verb == "no-app" || verb == "app") {
        s.applicationPresent = verb == "app";
        return std::string("ok app=") + (s.applicationPresent ? "1" : "0");
    }
    if (verb == "alive") {
        if (n != 1 || !intArg(0, 0, 255, &v)) return usage("VALUE");
        s.aliveValue = static_cast<int>(v);
        return "ok alive=" + std::to_string(v);
    }
    if (verb == "stay-in-bootloader") {
        // Preset so that the bare verb means "on". An argument overwrites it.
        flag = true;
        if (n > 1 || (n == 1 && !parseBool(a[0], &flag))) return usage("[on|off]");
        s.stayInBootloader = flag;
        return std::string("ok stay-in-bootloader ") + (flag ? "on" : "off");
    }
    if (verb == "app-start" || verb == "reboot-pause" || verb == "erase-time" || verb == "verify-time") {
        if (n != 1 || !intArg(0, 0, 600000, &v)) return usage("MS");
        uint32_t* t = verb == "app-start" ? &s.appStartMs
                      : verb == "reboot-pause" ? &s.rebootPauseMs
                      : verb == "erase-time" ? &s.eraseMs
                                             : &s.verifyMs;
        *t = static_cast<uint32_t>(v);
        return "ok " + verb + "=" + std::to_string(v);
    }
    if (verb == "bl-version") {
        if (n != 1 || a[0].size() > 32 || a[0].find(';') != std::string::npos) return usage("TEXT");
        s.bootloaderVersion = a[0];
        return "ok bl-version=" + a[0];
    }
    if (verb == "app-version") {
        int x = 0, y = 0, z = 0;
        char extra = 0;
        // Exactly three fields must convert: "1.2.3" passes, "1.2" gives too few and "1.2.3b"
        // gives a fourth through %c.
        if (n != 1 || std::sscanf(a[0].c_str(), "%d.%d.%d%c", &x, &y, &z, &extra) != 3) return usage("A.B.C");
        s.appVersion = x;
        s.appRevision = y;
        s.appBuild = z;
        return "ok app-version=" + a[0];
    }
    if (verb == "inputs") {
        if (n == 0) return usage("WORD | temp=N low=0|1 high=0|1 drip=0|1 door=0|1");
        if (n == 1 && a[0].find('=') == std::string::npos) {
            if (!intArg(0, 0, UINT32_MAX, &v)) return usage("WORD");
            // The low byte is a signed temperature, so 0xFF means -1. The switches are bits 8, 9,
            // 10 and 12, and the remaining bits are ignored. Example: 0x1119 gives temperature 25,
            // low level on, high level off, drip tray off and door on.
            s.temperature = static_cast<int8_t>(v & 0xFF);
            s.levelLow = (v >> 8) & 1;
            s.levelHigh = (v >> 9) & 1;
            s.dripTray = (v >> 10) & 1;
            s.door = (v >> 12) & 1;
        } else {
            // Pairs take effect one by one, and inputs not named keep their value. With "low=1
            // foo=2" the low level is already set when the error for foo is returned.
            for (const std::string& kv : a) {
                const std::size_t eq = kv.find('=');
                if (eq == std::string::npos) return usage("temp=N low=0|1 high=0|1 drip=0|1 door=0|1");
                const std::string k = kv.substr(0, eq);
                const std::string val = kv.substr(eq + 1);
                if (k == "temp" && parseInt(val, &v) && v >= -128 && v <= 127) {
                    s.temperature = static_cast<int>(v);
                } else if (k == "low" && parseBool(val, &flag)) {
                    s.levelLow = flag;
                } else if (k == "high" && parseBool(val, &flag)) {
                    s.levelHigh = flag;
                } else if (k == "drip" && parseBool(val, &flag)) {
                    s.dripTray = flag;
                } else if (k == "door" && parseBool(val, &flag)) {
                    s.door = flag;
                } else {
                    return "error bad input: " + kv;
                }
            }
        }
        return "ok inputs=" + std::to_string(model_.inputsWord());
    }
    if (verb == "errlog") {
        if (n >= 1 && a[0] == "clear" && n == 1) {
            s.errorLog.clear();
            return "ok errlog=0";
        }
        if (n == 2 && a[0] == "separator" && parseBool(a[1], &flag)) {
            s.errorLogSeparator = flag;
            return std::string("ok errlog separator ") + (flag ? "on" : "off");
        }
        // Four arguments are not accepted, because a date without a time would be incomplete. They
        // end at the usage text below.
        if ((n == 3 || n == 5) && a[0] == "add" && (a[1] == "E" || a[1] == "W") && intArg(2, 0, 255, &v)) {
            ErrorLogEntry e;
            e.letter = a[1][0];
            e.code = static_cast<int>(v);
            if (n == 5) {
                int d = 0, mo = 0, y = 0, h = 0, mi = 0;
                char extra = 0;
                if (std::sscanf(a[3].c_str(), "%2d/%2d/%2d%c", &d, &mo, &y, &extra) != 3 ||
                    std::sscanf(a[4].c_str(), "%2d:%2d%c", &h, &mi, &extra) != 2 || d < 1 || d > 31 || mo < 1 ||
                    mo > 12 || y < 0 || h < 0 || h > 23 || mi < 0 || mi > 59) {
                    return usage("add E|W CODE [DD/MM/YY hh:mm]");
                }
                e.day = d;
                e.month = mo;
                e.year = y;
                e.hours = h;
                e.minutes = mi;
            } else {
                // Without a date the entry is stamped with the simulated clock, not the host's.
                // The year is cut to two digits, as in the typed form: 2024 becomes 24.
                const DateTime t = model_.clock();
                e.day = t.day;
                e.month = t.month;
                e.year = t.year % 100;
                e.hours = t.hours;
                e.minutes = t.minutes;
            }
            model_.addErrorLog(e);
            return "ok errlog=" + std::to_string(s.errorLog.size());
        }
        return usage("add E|W CODE [DD/MM/YY hh:mm] | clear | separator on|off");
    }
    if (verb == "json") {
        // Works on the text as typed, because joining the split words would shrink runs of blanks
        // inside JSON strings.
        if (rest.empty()) return usage("TEXT");
        if (rest.find(';') != std::string::npos) return "error a request cannot hold ';'";
        if (rest.size() > 5000) return "error a request holds at most 5000 characters";
        const int id = model_.queueJson(rest);
        return "ok json id=" + std::to_string(id) + " length=" + std::to_string(rest.size());
    }
    if (verb == "json-busy") {
        if (n != 1 || !intArg(0, 0, 1000, &v)) return usage("N");
        s.jsonBusy = static_cast<int>(v);
        return "ok json-busy=" + std::to_string(v);
    }
    if (verb == "flash-fail") {
        if (n == 1 && a[0] == "erase") {
            // The two failures are independent: "erase" followed by "verify" leaves both set. Only
            // "off" clears them, and it clears both.
            s.failErase = true;
        } else if (n == 1 && a[0] == "verify") {
            s.failVerify = true;
        } else if (n == 1 && a[0] == "off") {
            s.failErase = s.failVerify = false;
        } else {
            return usage("erase|verify|off");
        }
        return "ok flash-fail " + a[0];
    }
    if (verb == "clock") {
        if (n >= 1 && a[0] == "host" && n == 1) {
            // Both the fixed time and the offset have to go, or the clock would still differ from
            // the host's.
            s.clockFixed = false;
            s.hostOffsetSec = 0;
        } else if (n >= 1 && a[0] == "fixed") {
            // Starts from the current reading, so "clock fixed" without a date freezes the clock
            // where it stands. The settings are written only after the argument checks.
            DateTime t = model_.clock();
            if (n == 3 && !parseDateTime(a[1], a[2], &t)) return usage("fixed [YYYY-MM-DD hh:mm[:ss]]");
            if (n != 1 && n != 3) return usage("fixed [YYYY-MM-DD hh:mm[:ss]]");
            s.clockFixed = true;
            s.fixed = t;
        } else if (n == 3 && a[0] == "set") {
            DateTime t;
            if (!parseDateTime(a[1], a[2], &t)) return usage("set YYYY-MM-DD hh:mm[:ss]");
            model_.setClock(t);
        } else {
            return usage("host | fixed [YYYY-MM-DD hh:mm[:ss]] | set YYYY-MM-DD hh:mm[:ss]");
        }
        return "ok clock=" + formatDateTime(model_.clock());
    }
    if (verb == "enter-mode") {
        if (n == 1 && (a[0] == "refuse" || a[0] == "accept")) {
            s.refuseEnterMode = a[0] == "refuse";
            return "ok enter-mode " + a[0];
        }
        return usage("refuse|accept");
    }
    if (verb == "counters" || verb == "machine-counters") {
        if (n != 1 || !parseBool(a[0], &flag)) return usage("valid|invalid");
        (verb == "counters" ? s.countersValid : s.machineCountersValid) = flag;
        return "ok " + verb + (flag ? " valid" : " invalid");
    }
    if (verb == "machine-nr") {
        if (n == 1 && a[0] == "none") {
            // The number and its valid flag change together, here and below. As "none" is taken as
            // a keyword, it cannot be set as a machine number.
            s.machineInfoValid = false;
            s.machineNumber.clear();
            return "ok machine-nr none";
        }
        if (n != 1 || a[0].size() > 8 || a[0].find(';') != std::string::npos) return usage("TEXT|none");
        s.machineNumber = a[0];
        s.machineInfoValid = true;
        return "ok machine-nr=" + a[0];
    }
    if (verb == "nack" || verb == "bad-count") {
        // Default for the optional count, so "nack 60" acts like "nack 60 1". It has to be set
        // before the check, which overwrites it when N is given.
        v2 = 1;
        if (n < 1 || n > 2 || !intArg(0, 0, 255, &v) || (n == 2 && !intArg(1, 0, 100000, &v2))) {
            return usage("CODE [N]");
        }
        if (verb == "nack") {
            model_.nack(static_cast<int>(v), static_cast<int>(v2));
        } else {
            model_.badCount(static_cast<int>(v), static_cast<int>(v2));
        }
        return "ok " + verb + " " + std::to_string(v) + " x" + std::to_string(v2);
    }
    if (verb == "function") {
        // The engine keeps one rule list per function in an array of RFU_MAX entries, so 22 is the
        // highest index. Function 0 is excluded, as it means that no function is active.
        if (n < 2 || !intArg(0, 1, RFU_MAX - 1, &v)) return usage("F clear|default|RULE");
        const int f = static_cast<int>(v);
        if (n == 2 && a[1] == "clear") {
            model_.functions().clearRules(f);
            return "ok function " + std::to_string(f) + " cleared";
        }
        if (n == 2 && a[1] == "default") {
            model_.functions().restoreDefaultRules(f);
            return "ok function " + std::to_string(f) + " default";
        }
        FunctionRule r;
        std::string err;
        // The rule is everything after the function number: "function 22 step3 on step4 -> step4"
        // passes "step3 on step4 -> step4" to the parser. A rule that fails to parse leaves the
        // function's rules unchanged.
        if (!FunctionEngine::parseRule(joinFrom(a, 1), &r, &err)) return "error " + err;
        model_.functions().addRule(f, r);
        return "ok function " + std::to_string(f) + " rules=" + std::to_string(model_.functions().rules(f).size());
    }
    if (verb == "power-on") {
        model_.powerOn();
        return "ok power-on";
    }
    // Reached only by verbs that no block above has handled, so a hook cannot replace a built-in
    // verb. A hook that returns false passes the verb on to the error replies, and its reply text
    // is dropped.
    if (hooks_) {
        std::string reply;
        if (hooks_->command(verb, a, &reply)) {
            return reply;
        }
    }
    for (const char* wv : kWorldVerbs) {
        if (verb == wv) {
            return "error not available here: " + verb;
        }
    }
    return "error unknown command: " + verb;
}

// Reads the whole scenario before anything runs and reports the first bad line by number. Times
// may be equal but must not fall, and next() depends on that order. The old items are dropped at
// once, and after an error the lines read so far remain in the list, so the result has to be
// checked.
bool Scenario::load(const std::string& text, std::string* error)
{
    items_.clear();
    pos_ = 0;
    uint64_t previous = 0;
    std::size_t lineNo = 0;
    std::size_t p = 0;
    while (p <= text.size()) {
        std::size_t e = text.find('\n', p);
        if (e == std::string::npos) {
            e = text.size();
        }
        std::string line = text.substr(p, e - p);
        p = e + 1;
        ++lineNo;
        const std::vector<std::string> w = splitWords(line);
        // '#' starts a comment only as the first character of the first word. Later in a line it
        // is part of the command.
        if (w.empty() || w[0][0] == '#') {
            if (e == text.size()) break;
            continue;
        }
        std::string t = w[0];
        // "+2.5" counts from the previous command, not from the previous line of text: after a
        // command at 10 it means 12500 ms. Before the first command it counts from 0.
        const bool relative = t[0] == '+';
        if (relative) {
            t = t.substr(1);
        }
        double seconds = 0;
        char extra = 0;
        // A lone "+" leaves an empty text, and %c rejects trailing characters, as in "5s".
        if (t.empty() || std::sscanf(t.c_str(), "%lf%c", &seconds, &extra) != 1 || seconds < 0 || seconds > 1e7) {
            *error = "line " + std::to_string(lineNo) + ": a line starts with its time in seconds";
            return false;
        }
        // Adding 0.5 rounds to the nearest millisecond. Without it a product such as
        // 2009.9999999999998 would be cut to 2009 instead of 2010.
        const uint64_t ms = static_cast<uint64_t>(seconds * 1000.0 + 0.5);
        const uint64_t when = relative ? previous + ms : ms;
        if (when < previous) {
            *error = "line " + std::to_string(lineNo) + ": times must not go back";
            return false;
        }
        if (w.size() < 2) {
            *error = "line " + std::to_string(lineNo) + ": no command";
            return false;
        }
        // The search starts behind the time, otherwise a command word that also occurs in the time
        // would be found there. Taking the rest of the line keeps the command's own spacing for
        // execute().
        const std::size_t at = line.find(w[1], line.find(w[0]) + w[0].size());
        std::string cmd = line.substr(at);
        while (!cmd.empty() && (cmd.back() == '\r' || cmd.back() == ' ')) {
            cmd.pop_back();
        }
        items_.emplace_back(when, cmd);
        previous = when;
        if (e == text.size()) break;
    }
    return true;
}

// Hands out at most one command per call, so a caller has to repeat until false to get all that
// are due. A command is due when its time equals nowMs, and overdue ones are still delivered, in
// file order. Testing only the front item is enough because load() keeps the times in order.
bool Scenario::next(uint64_t nowMs, std::string* command)
{
    if (pos_ >= items_.size() || items_[pos_].first > nowMs) {
        return false;
    }
    *command = items_[pos_].second;
    ++pos_;
    return true;
}

}  // namespace ctl
