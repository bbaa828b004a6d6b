/*
 * Runs a scripted state machine for controller functions: a current function, its step and a
 * parameter that can hold, rise or count down. Rules per function say which step follows after a
 * delay, on a requested step or when the parameter's motion is done. advanceTo() applies the timed
 * rules that have come due, and request() calls it before it looks at the requested step. Both
 * change steps through enterStep(), while force() sets the state directly. Scripts come from the
 * built-in defaults or from text read by parseRule().
 */
#include "ctlFunctions.h"

#include <cstdlib>

namespace ctl {

namespace {

constexpr uint64_t EXIT_TO_NONE_MS = 500;

// The words are views into text and last no longer than it does. Runs of blanks give no empty
// words.
std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) {
            ++p;
        }
        const std::size_t start = p;
        while (p < text.size() && text[p] != ' ' && text[p] != '\t') {
            ++p;
        }
        if (p > start) {
            out.push_back(text.substr(start, p - start));
        }
    }
    return out;
}

bool number(std::string_view w, int64_t* v)
{
    // Eighteen characters stay below 10^18, which int64_t can hold, so the loop needs no overflow
    // check.
    if (w.empty() || w.size() > 18) {
        return false;
    }
    std::size_t p = 0;
    bool neg = false;
    if (w[0] == '-') {
        neg = true;
        p = 1;
        if (w.size() == 1) {
            return false;
        }
    }
    int64_t r = 0;
    for (; p < w.size(); ++p) {
        if (w[p] < '0' || w[p] > '9') {
            return false;
        }
        r = r * 10 + (w[p] - '0');
    }
    *v = neg ? -r : r;
    return true;
}

FunctionRule rule(int from, FunctionRule::Trigger trigger, int64_t arg, int to)
{
    FunctionRule r;
    r.from = from;
    r.trigger = trigger;
    r.arg = arg;
    r.to = to;
    return r;
}

// The with... helpers take a rule by value and return it changed, so they can be nested around
// rule(). withRise() and withCountdown() both write motion; if both were used, the outer one would
// win.
FunctionRule withSet(FunctionRule r, int64_t v)
{
    r.set = true;
    r.setValue = v;
    return r;
}

FunctionRule withRise(FunctionRule r, int64_t target, int64_t ms)
{
    r.motion = FunctionRule::RISE;
    r.riseTarget = target;
    r.riseMs = ms;
    return r;
}

FunctionRule withTake(FunctionRule r)
{
    r.take = true;
    return r;
}

FunctionRule withCountdown(FunctionRule r)
{
    r.motion = FunctionRule::COUNTDOWN;
    return r;
}

}  // namespace

FunctionEngine::FunctionEngine() { reset(); }

void FunctionEngine::reset()
{
    // Rules changed through addRule() or clearRules() are lost here, as every script goes back to
    // its default.
    for (int f = 0; f < RFU_MAX; ++f) {
        restoreDefaultRules(f);
    }
    function_ = RFU_NONE;
    step_ = RFS_NONE;
    parameter_ = 0;
    // The clock restarts at 0 as well, so times passed in afterwards must count from a new start.
    now_ = stepSince_ = paramSince_ = 0;
    motion_ = FunctionRule::HOLD;
}

void FunctionEngine::clearRules(int function)
{
    if (function >= 0 && function < RFU_MAX) {
        rules_[function].clear();
    }
}

void FunctionEngine::addRule(int function, const FunctionRule& r)
{
    if (function >= 0 && function < RFU_MAX) {
        rules_[function].push_back(r);
    }
}

const std::vector<FunctionRule>& FunctionEngine::rules(int function) const
{
    // One shared empty list gives a bad function number a valid reference to return.
    static const std::vector<FunctionRule> none;
    return (function >= 0 && function < RFU_MAX) ? rules_[function] : none;
}

void FunctionEngine::restoreDefaultRules(int f)
{
    if (f < 0 || f >= RFU_MAX) {
        return;
    }
    std::vector<FunctionRule>& r = rules_[f];
    r.clear();
    using R = FunctionRule;
    // No function means no rules, so an idle engine stays where it is until a request or force().
    if (f == RFU_NONE) {
        return;
    }
    if (f == RFU_RINSE_QM) {
        // Ready once entered, then the user begins; heating (skippable),
        // rinsing with the progress in the parameter, pause and resume.
        r.push_back(withSet(rule(RFS_ENTER, R::AFTER, 1000, rfsStep(3)), 0));
        r.push_back(rule(rfsStep(3), R::ON, rfsStep(4), rfsStep(4)));
        r.push_back(rule(rfsStep(4), R::AFTER, 500, rfsStep(5)));
        // Step 5 is left after 3000 ms or as soon as step 6 is requested. Both rules start the
        // same rise from 0 to 100 in 8000 ms.
        r.push_back(withRise(withSet(rule(rfsStep(5), R::AFTER, 3000, rfsStep(6)), 0), 100, 8000));
        r.push_back(withRise(withSet(rule(rfsStep(5), R::ON, rfsStep(6), rfsStep(6)), 0), 100, 8000));
        r.push_back(withSet(rule(rfsStep(6), R::DONE, 0, rfsStep(19)), 100));
        // Pausing asks for step 16 but lands in step 17. The rule has neither a value nor a
        // motion, so the progress stays frozen where it was.
        r.push_back(rule(rfsStep(6), R::ON, rfsStep(16), rfsStep(17)));
        // No value is set, so the rise goes on from the frozen progress: paused at 40, the
        // remaining 60 take 4800 ms.
        r.push_back(withRise(rule(rfsStep(17), R::ON, rfsStep(18), rfsStep(6)), 100, 8000));
        r.push_back(rule(rfsStep(19), R::AFTER, 1000, RFS_NONE));
    } else if (f == RFU_TEST_OUTPUT) {
        // Output switched on, then the motor current while the user looks.
        r.push_back(rule(RFS_ENTER, R::AFTER, 500, rfsStep(2)));
        r.push_back(withSet(rule(rfsStep(2), R::ON, rfsStep(3), rfsStep(3)), 420));
    } else if (f == RFU_TEST_IM) {
        // The user gives the calibration time with step 2; the motor runs
        // and reports the milliseconds left in step 4.
        r.push_back(withTake(withCountdown(rule(RFS_ENTER, R::ON, rfsStep(2), rfsStep(4)))));
        r.push_back(rule(rfsStep(4), R::DONE, 0, RFS_EXIT));
    } else if (f >= RFU_CALIBRATE_VALVE1 && f <= RFU_CALIBRATE_VALVE6) {
        // Ready in step 1; the user starts with step 2, the valve runs for
        // 10 s reporting the milliseconds left, then back in step 1.
        r.push_back(withSet(rule(RFS_ENTER, R::AFTER, 500, rfsStep(1)), 0));
        r.push_back(withCountdown(withSet(rule(rfsStep(1), R::ON, rfsStep(2), rfsStep(2)), 10000)));
        r.push_back(withSet(rule(rfsStep(2), R::DONE, 0, rfsStep(1)), 0));
    } else {
        // Default for the other functions: step 1 after 1000 ms, exit at 4000 ms, and none at 4500
        // ms through the built-in end rule in nextTimed().
        r.push_back(rule(RFS_ENTER, R::AFTER, 1000, rfsStep(1)));
        r.push_back(rule(rfsStep(1), R::AFTER, 3000, RFS_EXIT));
    }
}

// The running value is not stored but worked out from the value and time at which the motion
// began. t must not lie before paramSince_, since the difference is taken unsigned.
int64_t FunctionEngine::paramAt(uint64_t t) const
{
    const int64_t dt = static_cast<int64_t>(t - paramSince_);
    switch (motion_) {
    case FunctionRule::RISE: {
        // With no duration, or a start at or above the target, there is nothing to climb and the
        // larger of the two is returned.
        if (riseMs_ <= 0 || parameter_ >= riseTarget_) {
            return parameter_ > riseTarget_ ? parameter_ : riseTarget_;
        }
        // The slope is riseTarget_ / riseMs_ whatever the start value, so a rise from a higher
        // start takes less time. From 0 to 100 in 8000 ms, the value after 1000 ms is 12, as the
        // division rounds down.
        const int64_t v = parameter_ + dt * riseTarget_ / riseMs_;
        return v > riseTarget_ ? riseTarget_ : v;
    }
    case FunctionRule::COUNTDOWN: {
        const int64_t v = parameter_ - dt;
        return v < 0 ? 0 : v;
    }
    default:
        return parameter_;
    }
}

// Finds the earliest AFTER or DONE rule for the present step; ON rules wait for request(). The
// returned pointer leads into rules_, so it must be used before that list is changed.
bool FunctionEngine::nextTimed(uint64_t* when, const FunctionRule** which) const
{
    bool found = false;
    const FunctionRule* best = nullptr;
    uint64_t bestT = 0;
    bool stepHasRules = false;
    if (function_ > RFU_NONE && function_ < RFU_MAX) {
        for (const FunctionRule& r : rules_[function_]) {
            if (r.from != step_ && r.from != -1) {
                continue;
            }
            // Set by ON rules as well, but not by rules for any step. It tells the end rule below
            // whether the script handles this step itself.
            stepHasRules = stepHasRules || r.from == step_;
            uint64_t t = 0;
            if (r.trigger == FunctionRule::AFTER) {
                t = stepSince_ + static_cast<uint64_t>(r.arg < 0 ? 0 : r.arg);
            } else if (r.trigger == FunctionRule::DONE) {
                if (motion_ == FunctionRule::RISE && riseMs_ > 0 && riseTarget_ > 0) {
                    const int64_t left = riseTarget_ - parameter_;
                    // Rounded up so that paramAt() has reached the target at that moment. With
                    // target 3 in 10 ms from a start of 1, it gives 7 ms: the value is 3 there and
                    // still 2 at 6 ms.
                    const int64_t ms = left <= 0 ? 0 : (left * riseMs_ + riseTarget_ - 1) / riseTarget_;
                    t = paramSince_ + static_cast<uint64_t>(ms);
                } else if (motion_ == FunctionRule::COUNTDOWN) {
                    t = paramSince_ + static_cast<uint64_t>(parameter_ < 0 ? 0 : parameter_);
                } else {
                    // A held parameter has no end, so a DONE rule does not fire without a motion.
                    continue;
                }
            } else {
                continue;
            }
            // The strict comparison lets the rule listed first win when two are due at the same
            // time.
            if (!found || t < bestT) {
                found = true;
                bestT = t;
                best = &r;
            }
        }
        // A function that exits ends by itself unless its script says otherwise.
        if (!found && !stepHasRules && step_ == RFS_EXIT) {
            // Static because the caller uses the pointer after this function has returned.
            static const FunctionRule endRule = [] {
                FunctionRule r;
                r.from = RFS_EXIT;
                r.trigger = FunctionRule::AFTER;
                r.arg = static_cast<int64_t>(EXIT_TO_NONE_MS);
                r.to = RFS_NONE;
                return r;
            }();
            found = true;
            bestT = stepSince_ + EXIT_TO_NONE_MS;
            best = &endRule;
        }
    }
    if (found) {
        *when = bestT;
        *which = best;
    }
    return found;
}

void FunctionEngine::enterStep(uint64_t nowMs, int step, const FunctionRule* r)
{
    // Must come first: it freezes the parameter using the old motion, target and start time, which
    // the lines below replace. A rule without a value thus carries on from what was last reported.
    parameter_ = paramAt(nowMs);
    paramSince_ = nowMs;
    motion_ = FunctionRule::HOLD;
    if (r) {
        // A rule may hand over to another function; a number out of range keeps the present one.
        if (r->toFunction >= 0 && r->toFunction < RFU_MAX) {
            function_ = r->toFunction;
        }
        if (r->set) {
            parameter_ = r->setValue;
        }
        motion_ = r->motion;
        riseTarget_ = r->riseTarget;
        riseMs_ = r->riseMs;
    }
    step_ = step;
    stepSince_ = nowMs;
    // Function and step are none together or not at all. Reaching either one clears the other, the
    // parameter and the motion.
    if (step_ == RFS_NONE || function_ == RFU_NONE) {
        function_ = RFU_NONE;
        step_ = RFS_NONE;
        parameter_ = 0;
        motion_ = FunctionRule::HOLD;
    }
}

void FunctionEngine::advanceTo(uint64_t nowMs)
{
    // The limit ends the loop when rules with zero delay lead back to each other and time would
    // not move on.
    for (int guard = 0; guard < 1000; ++guard) {
        uint64_t t = 0;
        const FunctionRule* r = nullptr;
        if (!nextTimed(&t, &r) || t > nowMs) {
            break;
        }
        if (t < stepSince_) {
            t = stepSince_;
        }
        // The step is entered at its due time, not at nowMs, so one large jump gives the same
        // result as many small ones. A default function entered at 0 and advanced to 5000 still
        // changes at 1000, 4000 and 4500.
        enterStep(t, r->to, r);
    }
    if (nowMs > now_) {
        now_ = nowMs;
    }
}

bool FunctionEngine::request(uint64_t nowMs, int function, int step, int64_t parameter)
{
    // Timed rules due by now go first, so the request meets the step the controller has really
    // reached.
    advanceTo(nowMs);
    if (function < 0 || function >= RFU_MAX || step < 0 || step >= RFS_MAX) {
        return false;
    }
    if (function == RFU_NONE) {
        force(nowMs, RFU_NONE, RFS_NONE, 0);
        return true;
    }
    // Entering is accepted whatever function is running and replaces it without looking at its
    // rules.
    if (step == RFS_ENTER) {
        force(nowMs, function, RFS_ENTER, parameter);
        return true;
    }
    // Other steps make sense only inside the running function, so a request for a different one is
    // refused and changes nothing.
    if (function != function_) {
        return false;
    }
    // The first matching rule wins, so a rule for any step placed early hides a specific one
    // behind it.
    for (const FunctionRule& r : rules_[function_]) {
        if ((r.from == step_ || r.from == -1) && r.trigger == FunctionRule::ON && r.arg == step) {
            // Done before enterStep(), which reads the parameter through paramAt(); HOLD keeps the
            // old motion from altering the new value. A value set by the rule itself still
            // replaces it, and without take the request's parameter is ignored here.
            if (r.take) {
                parameter_ = parameter;
                paramSince_ = nowMs;
                motion_ = FunctionRule::HOLD;
            }
            enterStep(nowMs, r.to, &r);
            return true;
        }
    }
    // No rule for it: the controller follows the requested step.
    enterStep(nowMs, step, nullptr);
    return true;
}

// Bypasses the rules and does not catch up on timed steps. Any running motion stops, an unknown
// function number becomes none, and the step is stored without a range check.
void FunctionEngine::force(uint64_t nowMs, int function, int step, int64_t parameter)
{
    if (nowMs > now_) {
        now_ = nowMs;
    }
    function_ = (function >= 0 && function < RFU_MAX) ? function : RFU_NONE;
    step_ = step;
    parameter_ = parameter;
    paramSince_ = stepSince_ = nowMs;
    motion_ = FunctionRule::HOLD;
    if (function_ == RFU_NONE || step_ == RFS_NONE) {
        function_ = RFU_NONE;
        step_ = RFS_NONE;
        parameter_ = 0;
    }
}

// Takes a name, "step1" to "step20", or a plain number from 0 to below RFS_MAX. On failure the
// caller's step is left as it was.
bool FunctionEngine::parseStep(std::string_view w, int* step)
{
    int64_t v = 0;
    if (w == "none") {
        *step = RFS_NONE;
    } else if (w == "enter") {
        *step = RFS_ENTER;
    } else if (w == "exit") {
        *step = RFS_EXIT;
    } else if (w == "error") {
        *step = RFS_ERROR;
    } else if (w.size() > 4 && w.substr(0, 4) == "step" && number(w.substr(4), &v) && v >= 1 && v <= 20) {
        *step = rfsStep(static_cast<int>(v));
    } else if (number(w, &v) && v >= 0 && v < RFS_MAX) {
        *step = static_cast<int>(v);
    } else {
        return false;
    }
    return true;
}

std::string FunctionEngine::stepName(int step)
{
    switch (step) {
    case RFS_NONE: return "none";
    case RFS_ENTER: return "enter";
    case RFS_EXIT: return "exit";
    case RFS_ERROR: return "error";
    default:
        if (step >= rfsStep(1) && step <= rfsStep(20)) {
            return "step" + std::to_string(step - 3);
        }
        // A value without a name comes out as its number, a form parseStep() can also read.
        return std::to_string(step);
    }
}

// Reads a step, a trigger, an arrow with the next step, then options. "step5 after 3000 -> step6
// set 0 rise 100 8000" gives the same rule as the timed one in the rinse script. Words are split
// at blanks, so the arrow needs a blank on both sides. out is written on success only.
bool FunctionEngine::parseRule(std::string_view text, FunctionRule* out, std::string* error)
{
    const std::vector<std::string_view> w = words(text);
    FunctionRule r;
    std::size_t i = 0;
    auto fail = [&](const char* what) {
        *error = what;
        return false;
    };
    if (i >= w.size()) {
        return fail("rule needs a step");
    }
    if (w[i] == "any") {
        // -1 is what nextTimed() and request() take as a match for whatever step is current.
        r.from = -1;
    } else if (!parseStep(w[i], &r.from)) {
        return fail("bad step");
    }
    ++i;
    if (i >= w.size()) {
        return fail("rule needs after, on or done");
    }
    if (w[i] == "after") {
        r.trigger = FunctionRule::AFTER;
        if (i + 1 >= w.size() || !number(w[i + 1], &r.arg) || r.arg < 0) {
            return fail("after needs milliseconds");
        }
        i += 2;
    } else if (w[i] == "on") {
        r.trigger = FunctionRule::ON;
        int s = 0;
        if (i + 1 >= w.size() || !parseStep(w[i + 1], &s)) {
            return fail("on needs a step");
        }
        r.arg = s;
        i += 2;
    } else if (w[i] == "done") {
        r.trigger = FunctionRule::DONE;
        i += 1;
    } else {
        return fail("rule needs after, on or done");
    }
    if (i + 1 >= w.size() || w[i] != "->" || !parseStep(w[i + 1], &r.to)) {
        return fail("rule needs -> step");
    }
    i += 2;
    // Options may come in any order and the last one counts when repeated; rise and countdown
    // share one motion, so the later replaces the earlier. A known option with a missing or unfit
    // value ends in the same error as an unknown word.
    while (i < w.size()) {
        int64_t a = 0;
        int64_t b = 0;
        if (w[i] == "function" && i + 1 < w.size() && number(w[i + 1], &a) && a >= 0 && a < RFU_MAX) {
            r.toFunction = static_cast<int>(a);
            i += 2;
        } else if (w[i] == "set" && i + 1 < w.size() && number(w[i + 1], &a)) {
            r.set = true;
            r.setValue = a;
            i += 2;
        } else if (w[i] == "rise" && i + 2 < w.size() && number(w[i + 1], &a) && number(w[i + 2], &b) &&
                   a > 0 && b > 0) {
            r.motion = FunctionRule::RISE;
            r.riseTarget = a;
            r.riseMs = b;
            i += 3;
        } else if (w[i] == "take") {
            r.take = true;
            i += 1;
        } else if (w[i] == "countdown") {
            r.motion = FunctionRule::COUNTDOWN;
            i += 1;
        } else {
            return fail("unknown rule option");
        }
    }
    *out = r;
    return true;
}

}  // namespace ctl
