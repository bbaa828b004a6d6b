// The update screen.
//
// Placeholder: the screen shows the application version, and its first
// pass does the protocol part of the successful path. Missing: installing
// what a medium brings, loading the model, variant and recipe files, the
// watchdog start, the service moments, the notifications and the change
// to the start-up screen.
#include "screens/updateScreen.h"

#include "font/chr.h"
#include "font/font.h"
#include "graphics/draw.h"
#include "remote/remoteMessageHandler.h"
#include "remote/remoteService_boot.h"
#include "screens/screens.h"
#include "src/sysinfo.h"
#include "views/viewText.h"

namespace {

bool done = false;

const T_VIEW_STYLE versionStyle = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x808080, 24};
T_TEXT_VIEW versionText = {nullptr};
T_VIEW_DATA versionData = {0, 0, nullptr, VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X};
T_VIEW versionView = {viewTextInit,  VIEW_CENTER_OF_CLIPPING - 1, UPDATE_SCREEN_VERSION_Y, &versionData,
                      &versionStyle, &versionText,                nullptr,                  "version"};

const T_VIEW* const updateViews[] = {&versionView, nullptr};

const T_VIEW* const* updateCreate(const screen_callback_s*, uint16_t*) {
    // The character sets and the built-in fonts come first.
    chr_init();
    font_loadBuiltInFonts();
    versionData.properties = VIEW_VISIBLE | VIEW_ENABLED | VIEW_CENTER_X;
    viewTextInit(&versionView);
    viewTextSetTextFormatted(&versionView, VIEW_TEXT_MAX_FORMATTED, "Application version %s", SYS_UI_VERSION + 1);
    return updateViews;
}

bool updateHandler(uint16_t, int32_t*) {
    updateScreen_startControllerOnce();
    return false;
}

void updateDraw() { draw_fillScreen(0x000000); }

}  // namespace

const screen_callback_s screen_update_callback = {
    "update screen", updateCreate, nullptr, updateHandler, updateDraw, nullptr,
};

void updateScreen_startControllerOnce() {
    if (done) return;
    done = true;
    remote_startApplication();
    remote_enterScreenAllowed();
}
