#pragma once
// The one way the program ends itself: the log is flushed first (without
// waiting long for a log lock that another thread holds).
[[noreturn]] void sys_exit(int status);

// Blocks SIGTERM, SIGINT and SIGHUP and starts a thread that, when one of
// them arrives, flushes the log and then ends the process by that signal.
// Called by main before any other thread exists.
void sys_installTerminationHandler();
