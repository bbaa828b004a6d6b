// The pure-logic cases under GoogleTest, one test each.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pureCheck.h"

namespace {
std::string failures;
bool failed = false;
}  // namespace

// Only records the failure; the case runs on, so one run can collect several lines. Text beyond
// 511 characters is cut.
void pure_fail(const char* condition, const char* file, int line) {
    failed = true;
    char text[512];
    snprintf(text, sizeof(text), "%s:%d: %s\n", file, line, condition);
    failures += text;
}
bool pure_failed() { return failed; }
void pure_clearFailure() {
    failed = false;
    failures.clear();
}

namespace {
class PureLogic : public ::testing::TestWithParam<unsigned> {};

TEST_P(PureLogic, Case) {
    // The failure state is shared by all cases, so an earlier failure would otherwise count here
    // too.
    pure_clearFailure();
    pureCases[GetParam()].run();
    EXPECT_FALSE(pure_failed()) << failures;
}

// Range leaves out its end value, so the indexes stop at pureCaseCount - 1.
INSTANTIATE_TEST_SUITE_P(Copro, PureLogic, ::testing::Range(0u, pureCaseCount),
                         [](const ::testing::TestParamInfo<unsigned>& info) { return std::string(pureCases[info.param].name); });
}  // namespace
