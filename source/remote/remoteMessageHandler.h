#pragma once
// The machine controller message handler.
void remote_init();
void remote_task();
