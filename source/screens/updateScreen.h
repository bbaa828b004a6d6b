#pragma once
// The update screen: the first screen after start (screen_update_callback,
// declared in screens/screens.h).
//
// For now a placeholder: one centred text "version" at y 175 showing the
// application version; no watchdog.

// What the update screen's successful path does for the controller
// protocol: start the controller's application, then allow the internal
// error screen. Runs once; later calls do nothing.
void updateScreen_startControllerOnce();

// y of the version text.
constexpr int UPDATE_SCREEN_VERSION_Y = 175;
