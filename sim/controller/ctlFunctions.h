#pragma once
// The controller's remote functions (rinse, output test, calibrations):
// a small step engine per function, driven by the user interface's step
// requests (code 60), by time and by a parameter that rises or counts down.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ctl {

// Function and step values as the protocol carries them.
constexpr int RFU_NONE = 0;
constexpr int RFU_RINSE_QM = 22;
constexpr int RFU_TEST_OUTPUT = 8;
constexpr int RFU_TEST_IM = 9;
constexpr int RFU_CALIBRATE_VALVE1 = 10;
constexpr int RFU_CALIBRATE_VALVE6 = 15;
constexpr int RFU_MAX = 23;
constexpr int RFS_NONE = 0;
constexpr int RFS_ENTER = 1;
constexpr int RFS_EXIT = 2;
constexpr int RFS_ERROR = 3;
constexpr int RFS_MAX = 24;
constexpr int rfsStep(int n) { return n + 3; }   // RFS_STEP_n

// One transition of a function's script.
struct FunctionRule {
    enum Trigger { AFTER, ON, DONE };
    enum Motion { HOLD, RISE, COUNTDOWN };
    int from = 0;              // step the rule applies in; -1 = any step
    Trigger trigger = AFTER;
    int64_t arg = 0;           // AFTER: ms in the step; ON: the requested step
    int to = 0;                // step to go to
    int toFunction = -1;       // function to go to; -1 = stay
    bool take = false;         // ON: the parameter takes the requested parameter
    bool set = false;          // the parameter takes setValue on the transition
    int64_t setValue = 0;
    Motion motion = HOLD;      // what the parameter does in the new step
    int64_t riseTarget = 0;    // RISE: up to this value,
    int64_t riseMs = 0;        //       at riseTarget per riseMs
};

class FunctionEngine {
public:
    FunctionEngine();
    void reset();                               // defaults for every function, idle
    void clearRules(int function);
    void addRule(int function, const FunctionRule& rule);
    void restoreDefaultRules(int function);
    const std::vector<FunctionRule>& rules(int function) const;

    // Code 60: false when the request is refused.
    bool request(uint64_t nowMs, int function, int step, int64_t parameter);
    void advanceTo(uint64_t nowMs);
    // Sets the state from outside (a scenario or an announced step change).
    void force(uint64_t nowMs, int function, int step, int64_t parameter);

    int function() const { return function_; }
    int step() const { return step_; }
    // The parameter as of the last advanceTo (rising or counting down).
    int64_t parameter() const { return paramAt(now_); }

    // Parses a rule written as the control command gives it (after
    // "function <f>"), e.g. "step3 on step4 -> step4", "enter after 1000 -> step3",
    // "step6 done -> step19 set 100", "step5 after 3000 -> step6 set 0 rise 100 8000",
    // "enter on step2 -> step4 take countdown".
    static bool parseRule(std::string_view text, FunctionRule* rule, std::string* error);
    static bool parseStep(std::string_view word, int* step);
    static std::string stepName(int step);

private:
    void enterStep(uint64_t nowMs, int step, const FunctionRule* rule);
    bool nextTimed(uint64_t* when, const FunctionRule** rule) const;
    int64_t paramAt(uint64_t t) const;

    std::vector<FunctionRule> rules_[RFU_MAX];
    int function_ = RFU_NONE;
    int step_ = RFS_NONE;
    int64_t parameter_ = 0;
    uint64_t now_ = 0;
    uint64_t stepSince_ = 0;       // when the current step was entered
    uint64_t paramSince_ = 0;      // when the parameter last took its value
    FunctionRule::Motion motion_ = FunctionRule::HOLD;
    int64_t riseTarget_ = 0;
    int64_t riseMs_ = 0;
};

}  // namespace ctl
