#pragma once
// Fault and error handlers wait for ever; the watchdog then resets the core.
[[noreturn]] void Error_Handler();
