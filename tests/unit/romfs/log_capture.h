#pragma once
// The shared log capture under the names the file-system tests use.
#include "support/log_capture.h"

namespace romfs_test {
using tavro_test::LogLine;
using tavro_test::capturedLog;
using tavro_test::clearLog;
using tavro_test::logged;
using tavro_test::countLogged;
using tavro_test::logText;
}  // namespace romfs_test
