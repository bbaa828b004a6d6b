// The controller's value tables.
#include "remote/remoteTables.h"

namespace {

// Returned by address for values in no table, so a caller of the failure lookup gets a valid entry
// without a null test.
const T_ERROR_TEXT_INFO unknownFailure = {0, "UNKNOWN!"};

// 0..29
const T_ERROR_TEXT_INFO errorTexts[] = {
    {0, "MIN"},   {797, "E1"},  {802, "E2"},  {807, "E3"},  {725, "E4"},  {725, "E5"},
    {812, "E6"},  {817, "E7"},  {822, "E8"},  {827, "E9"},  {832, "E10"}, {837, "E11"},
    {725, "E12"}, {842, "E13"}, {847, "E14"}, {852, "E15"}, {857, "E16"}, {862, "E17"},
    {867, "E18"}, {872, "E19"}, {877, "E20"}, {882, "E21"}, {725, "E22"}, {887, "E23"},
    {725, "E24"}, {725, "E25"}, {892, "E26"}, {897, "E27"}, {902, "E28"}, {0, "EXX_MAX_FAILURES"},
};

// 64..73
const T_ERROR_TEXT_INFO warningTexts[] = {
    {728, "BM1"}, {729, "BM2"}, {731, "BM3"}, {725, "BM4"}, {725, "BM5"},
    {726, "BM6"}, {709, "BM7"}, {712, "BM8"}, {725, "BM9"}, {0, "BM_MAX"},
};

// 96..117
const T_ERROR_TEXT_INFO attentionTexts[] = {
    {0, "AT4"},  {0, "AT1"},  {0, "AT2"},  {0, "AT3"},  {0, "AT5"},  {0, "AT9"},  {0, "AT10"}, {0, "AT11"},
    {0, "AT6"},  {0, "AT7"},  {0, "AT8"},  {0, "AT12"}, {0, "AT17"}, {0, "AT18"}, {0, "AT20"}, {0, "AT21"},
    {0, "AT22"}, {0, "AT23"}, {0, "AT24"}, {0, "AT25"}, {0, "NONE"}, {0, "MAX"},
};

// Taking the array by reference lets the compiler deduce N. The signed result matches the signed
// values that the assertions compare it with.
template <typename T, int N>
constexpr int32_t count(const T (&)[N]) {
    return N;
}

// These ranges include both ends, hence the + 1: warnings 64 to 73 need 73 - 64 + 1 = 10 entries.
// The assertions check the number of entries, not their order, so a swapped pair would still
// compile.
static_assert(count(errorTexts) == FAIL_EXX_MAX_FAILURES + 1);
static_assert(count(warningTexts) == FAIL_BMX_MAX_BM - FAIL_START_OF_WARNINGS + 1);
static_assert(count(attentionTexts) == FAIL_MAX - FAIL_START_OF_ATTENTIONS + 1);

// The position in the list is the mode value, so a new mode needs its name at the same place as
// its value.
const char* const modeNames[] = {"MIN", "NORMAL", "POWER_DOWN", "RINSING", "ECO",
                                 "RESUMING", "BLOCK", "UNCONFIGURED", "MAX"};
static_assert(count(modeNames) == MACHINE_MODE_MAX + 1);

const char* const infoMessageNames[] = {
    "MIN", "MOMENT PLEASE", "CLOSE DOOR", "CLOSE DOOR LOCK", "NOT POSSIBLE", "PLACE CUP", "PLACE JUG", "RESET", "MAX",
};
static_assert(count(infoMessageNames) == REMOTE_INFO_MSG_MAX + 1);

// Indexed by the function value: the first name belongs to 0 and RFU_MAX to 23. The names are not
// sorted by topic, and moving one would mislabel the values.
const char* const functionNames[] = {
    "RFU_NONE",          "RFU_RINSE_PR",         "RFU_CLEAN_PR",         "RFU_DESCALE",
    "RFU_BRING_INTO_USE", "RFU_BRING_OUT_OF_USE", "RFU_CALIBRATE_KW1",    "RFU_CALIBRATE_KW2",
    "RFU_TEST_OUTPUT",   "RFU_TEST_IM",          "RFU_CALIBRATE_VALVE1", "RFU_CALIBRATE_VALVE2",
    "RFU_CALIBRATE_VALVE3", "RFU_CALIBRATE_VALVE4", "RFU_CALIBRATE_VALVE5", "RFU_CALIBRATE_VALVE6",
    "RFU_CALIBRATE_KW3", "RFU_CALIBRATE_BREWER", "RFU_OPEN_BREWER",      "RFU_RINSE_WE",
    "RFU_CLEAN_WE",      "RFU_OPEN_CLOSE_WE",    "RFU_RINSE_QM",         "RFU_MAX",
};
static_assert(count(functionNames) == RFU_MAX + 1);

// Four names come before the numbered steps, so RFS_STEP_01 is value 4 and RFS_STEP_20 is value
// 23.
const char* const stepNames[] = {
    "RFS_NONE",    "RFS_ENTER",   "RFS_EXIT",    "RFS_ERROR",   "RFS_STEP_01", "RFS_STEP_02", "RFS_STEP_03",
    "RFS_STEP_04", "RFS_STEP_05", "RFS_STEP_06", "RFS_STEP_07", "RFS_STEP_08", "RFS_STEP_09", "RFS_STEP_10",
    "RFS_STEP_11", "RFS_STEP_12", "RFS_STEP_13", "RFS_STEP_14", "RFS_STEP_15", "RFS_STEP_16", "RFS_STEP_17",
    "RFS_STEP_18", "RFS_STEP_19", "RFS_STEP_20", "RFS_MAX",
};
static_assert(count(stepNames) == RFS_MAX + 1);

// N comes from the array passed in, so the bound follows the table. With the 9 mode names, 8 gives
// "MAX", while 9 and -1 give the outside text; the test for negative values must stay, as value is
// signed.
template <int N>
const char* nameOf(const char* const (&names)[N], int32_t value, const char* outside) {
    return value >= 0 && value < N ? names[value] : outside;
}

}  // namespace

// Picks the table by range and subtracts the start of that range: failure 70 is warning entry 70 -
// 64 = 6, "BM7". Codes need not follow the numbers, as 104 is attention entry 8, "AT6". Values in
// the gaps between the ranges fall through to the unknown entry.
const T_ERROR_TEXT_INFO* remote_getFailureTextInfo(int32_t failure) {
    if (failure >= FAIL_MIN && failure <= FAIL_EXX_MAX_FAILURES) return &errorTexts[failure];
    if (failure >= FAIL_START_OF_WARNINGS && failure <= FAIL_BMX_MAX_BM) {
        return &warningTexts[failure - FAIL_START_OF_WARNINGS];
    }
    if (failure >= FAIL_START_OF_ATTENTIONS && failure <= FAIL_MAX) {
        return &attentionTexts[failure - FAIL_START_OF_ATTENTIONS];
    }
    return &unknownFailure;
}

// Gives null outside the table, unlike the function and step names, so callers must test the
// result before printing it.
const char* remote_getMachineModeName(int32_t mode) { return nameOf(modeNames, mode, nullptr); }

const char* remote_getInfoMessageName(int32_t message) { return nameOf(infoMessageNames, message, nullptr); }

const char* remote_getFunctionName(int32_t function) { return nameOf(functionNames, function, "unknown"); }

const char* remote_getFunctionStepName(int32_t step) { return nameOf(stepNames, step, "unknown"); }
