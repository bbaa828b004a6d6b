#pragma once
// The control commands of the simulated machine: one text line in, one
// answer line out ("ok ..." or "error ..."). The same commands, each with a
// time, make a scenario file. Commands about the world around the
// controller (link faults, cups, power, resets, quit) go to WorldHooks.
#include "ctlModel.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ctl {

class WorldHooks {
public:
    virtual ~WorldHooks() = default;
    // A command the controller does not know (drop, corrupt, wrong-seq,
    // header, truncate, trailing, beyond, cs-pulse, pause, poll, cups,
    // power-fail, copro-reset, boot, quit, ...). Return false when it is
    // not known here either; otherwise set reply to the whole answer line.
    virtual bool command(const std::string& verb, const std::vector<std::string>& args, std::string* reply) = 0;
    // Further key=value pairs for the status line (LEDs, backlight, ...).
    virtual void status(std::vector<std::pair<std::string, std::string>>* out) { (void)out; }
};

class Interpreter {
public:
    explicit Interpreter(Model& model, WorldHooks* hooks = nullptr) : model_(model), hooks_(hooks) {}
    void setHooks(WorldHooks* hooks) { hooks_ = hooks; }

    // One command line; returns the answer line (no line end).
    std::string execute(const std::string& line);
    // "state=bootloader mode=1 ..." (the status command's answer without "ok ").
    std::string statusLine();
    bool get(const std::string& key, std::string* value);

private:
    std::string run(const std::string& verb, const std::vector<std::string>& args, const std::string& rest);
    Model& model_;
    WorldHooks* hooks_;
};

// A scenario: control commands at given times.
//   <seconds> <command>    at that time after the start (decimals allowed)
//   +<seconds> <command>   that long after the previous line
//   # comment, empty lines ignored
class Scenario {
public:
    // False with a message naming the line when the text is malformed.
    bool load(const std::string& text, std::string* error);
    // The next command due at nowMs (ms since the start), if any.
    bool next(uint64_t nowMs, std::string* command);
    bool finished() const { return pos_ >= items_.size(); }
    std::size_t size() const { return items_.size(); }

private:
    std::vector<std::pair<uint64_t, std::string>> items_;
    std::size_t pos_ = 0;
};

// Splits a line at blanks.
std::vector<std::string> splitWords(const std::string& line);
// Escapes a status value: blanks and anything unprintable as \xNN.
std::string statusValue(const std::string& value);

}  // namespace ctl
