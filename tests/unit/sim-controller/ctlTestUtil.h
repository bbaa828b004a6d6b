#pragma once
// Helpers for the controller model tests: requests and expected answers as
// bytes (the command byte, then the ASCII fields).
#include "ctlModel.h"

#include <string>
#include <string_view>

namespace ctltest {

inline std::string msg(int code, std::string_view fields = {})
{
    std::string m(1, static_cast<char>(code));
    m += fields;
    return m;
}

// Prints a message readably in failures: "19;5" style with the byte first.
inline std::string show(const std::string& m)
{
    if (m.empty()) {
        return "<none>";
    }
    return "[" + std::to_string(static_cast<unsigned char>(m[0])) + "]" + m.substr(1);
}

class Master {
public:
    explicit Master(ctl::Model& m) : model_(m) {}
    // Sends a request with the next sequence; "<none>" when unanswered.
    std::string ask(int code, std::string_view fields = {})
    {
        sequence_ = static_cast<uint8_t>((sequence_ + 1) & 63);
        return again(code, fields);
    }
    // Sends with the same sequence as the previous request (a retry).
    std::string again(int code, std::string_view fields = {})
    {
        const std::string p = msg(code, fields);
        std::string a;
        if (!model_.onRequest(sequence_, reinterpret_cast<const uint8_t*>(p.data()), p.size(), &a)) {
            return "<none>";
        }
        return show(a);
    }
    uint8_t sequence() const { return sequence_; }

private:
    ctl::Model& model_;
    uint8_t sequence_ = 0;
};

inline std::string B(int code, std::string_view fields = {}) { return show(msg(code, fields)); }

// Starts the application: 200 with stay 0, then time for the start.
inline void startApplication(ctl::Model& m, Master& master)
{
    master.ask(200, "0");
    m.advanceTo(m.now() + 1000);
}

}  // namespace ctltest
