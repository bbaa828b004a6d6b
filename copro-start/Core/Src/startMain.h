#pragma once
// The boot firmware: start-up and one pass of its super-loop.
void startMain_init();
void startMain_loopPass();
