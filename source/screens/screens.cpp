// The screen manager.
#include "screens/screens.h"

#include <atomic>

#include "bsp/sysTick.h"
#include "drv/touchDriver.h"
#include "graphics/bitmapMemory.h"
#include "graphics/draw.h"
#include "main_application.h"
#include "remote/remoteService_ready.h"
#include "screens/frameHandover.h"
#include "src/diagLog.h"

namespace {

// Manager state: touched only under screenSem, except invalidated, which
// the draw callback clears from the GTK thread.
const screen_callback_s* activeScreen = nullptr;
// A request waits here until step 5 of the next pass, so a screen is not destroyed in the middle
// of its own handler.
const screen_callback_s* nextScreen = nullptr;
// Passed to onCreate. Null tells a screen that it is returned to or built again and may keep its
// state.
const screen_callback_s* previousScreen = nullptr;
const T_VIEW* const* screenViews = nullptr;
// 0 once the screen is created, 1 at the start. onCreate gets its address, so a screen can keep
// its progress here over several passes.
uint16_t createState = 0;
std::atomic<bool> invalidated{false};
// Set with invalidated, read and cleared by screen_takeInvalidated.
std::atomic<bool> invalidatedSeen{false};
std::atomic<uint32_t> borderColor{SCREEN_NO_BORDER};
std::atomic<uint32_t> drawRequests{0};

const T_CLIPPING clipping = {0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};

// Clearing does not touch invalidatedSeen, so a change already drawn is still reported to the next
// screen_takeInvalidated.
void setInvalidated(bool value) {
    invalidated.store(value);
    if (value) {
        invalidatedSeen.store(true);
    }
}

// The handler gets the idle time by pointer; writing 0 restarts it.
bool runHandler(bool (*handler)(uint16_t, int32_t*)) {
    int32_t idleTime = touch_drv_idleTime();
    const int32_t before = idleTime;
    const bool redraw = handler(static_cast<uint16_t>(msTicker.load()), &idleTime);
    // Only a handler's change to 0 counts; an idle time that was 0 already needs no restart.
    if (idleTime == 0 && before != 0) {
        touch_drv_resetIdleTime();
    }
    return redraw;
}

// One pass of the screen task (under screenSem).
bool screensTask() {
    // 1.
    if (activeScreen == nullptr) {
        return false;
    }
    // 2. A frame is pending: ask again only when no request is queued.
    if (invalidated.load()) {
        if (!app_redrawQueued()) {
            requestRedraw();
        }
        // Touch, handler and screen changes all wait until the pending frame is drawn.
        return false;
    }
    // 3.
    if (draw_someElementsNotDrawn()) {
        diag_logmsg(LOG_VIEWS | LOG_ERROR, "unknown image format?");
    }
    // 4.
    if (createState == 0) {
        const T_TOUCH_DATA* touch = touch_read();
        if (touch->stateChanged) {
            remote_setUserInteraction();
        }
        // Views come before the handler, so what a button's callback changes is picked up by the
        // handler in the same pass.
        if (updateViews(screenViews, &clipping, touch)) {
            setInvalidated(true);
        }
        if (activeScreen->handler != nullptr && runHandler(activeScreen->handler)) {
            setInvalidated(true);
        }
    }
    // 5.
    if (nextScreen != nullptr) {
        if (activeScreen->onDestroy != nullptr) {
            activeScreen->onDestroy();
        }
        // A frame still wanted for the old screen is dropped, since its views are about to go.
        setInvalidated(false);
        activeScreen = nextScreen;
        nextScreen = nullptr;
        createState = 1;
        screenViews = nullptr;
        bitmapMemory_ClearMemory();
    }
    // 6.
    if (createState != 0 && screen_oncreate()) {
        // A screen that asked for another one during onCreate has no views and gets no frame.
        setInvalidated(screenViews != nullptr);
    }
    // 7.
    if (invalidated.load() && createState == 0 && nextScreen == nullptr) {
        // Counts frames asked for here, not the repeated requests of step 2.
        drawRequests.fetch_add(1);
        requestRedraw();
    }
    // 8.
    return true;
}

}  // namespace

void screens_init(const screen_callback_s* first) {
    bitmapMemory_InitMemory();
    sem_wait(&screenSem);
    activeScreen = first;
    // The first screen gets itself as previous, so it sees a fresh entry and not a return.
    previousScreen = first;
    nextScreen = nullptr;
    screenViews = nullptr;
    createState = 1;
    setInvalidated(false);
    if (first != nullptr) {
        // Runs a creation in several parts to its end before the screen task takes over.
        while (!screen_oncreate()) {
        }
        // Created: its first frame is wanted.
        setInvalidated(screenViews != nullptr);
    }
    sem_post(&screenSem);
}

bool screens_task() {
    sem_wait(&screenSem);
    const bool result = screensTask();
    sem_post(&screenSem);
    return result;
}

// A request still waiting becomes the previous screen: with A active, asking for B and then C
// gives C the previous screen B.
void screens_toNextScreen(const screen_callback_s* screen) {
    previousScreen = nextScreen != nullptr ? nextScreen : activeScreen;
    nextScreen = screen;
}

void screens_toPreviousScreen(const screen_callback_s* screen) {
    previousScreen = nullptr;
    nextScreen = screen;
}

// A waiting change of screen wins, as it creates a screen anyway.
void screens_recreateScreen() {
    if (nextScreen != nullptr) {
        return;
    }
    previousScreen = nullptr;
    nextScreen = activeScreen;
}

const screen_callback_s* screens_activeScreen() { return activeScreen; }

// Returns true when the creation is over. A null list from onCreate means it is to be called
// again, unless the screen has already asked for another one.
bool screen_oncreate() {
    if (activeScreen == nullptr) {
        return false;
    }
    if (createState == 1) {
        diag_logmsg(LOG_VIEWS | LOG_NOTICE, "OnCreate %s", activeScreen->name);
    }
    screenViews = activeScreen->onCreate(previousScreen, &createState);
    if (screenViews != nullptr) {
        diag_logmsg(LOG_VIEWS | LOG_DEBUG, "OnCreate %s finished", activeScreen->name);
        viewsInit(screenViews);
        // Set last, because input and drawing start as soon as this is 0, and they need
        // initialised views.
        createState = 0;
        return true;
    }
    // The screen left at once: it counts as created.
    return nextScreen != nullptr;
}

void screen_invalidate() { setInvalidated(true); }

void screen_notifyRedrawn() { invalidated.store(false); }

void screen_setBorderColor(uint32_t colour) { borderColor.store(colour); }

// Draws from back to front: background, views, the screen's own additions and finally the border,
// which therefore lies over everything.
bool screen_ondraw() {
    if (activeScreen == nullptr || createState != 0) {
        diag_logmsg(LOG_VIEWS | LOG_DEBUG, "screen_ondraw can't!");
        return false;
    }
    if (activeScreen->onDraw != nullptr) {
        activeScreen->onDraw();
    }
    viewsDraw(screenViews, &clipping, 0, 0);
    if (activeScreen->onAfterDraw != nullptr) {
        activeScreen->onAfterDraw();
    }
    const uint32_t colour = borderColor.load();
    if (colour != SCREEN_NO_BORDER) {
        constexpr uint16_t b = SCREEN_BORDER_WIDTH;
        draw_fillRectangle(0, 0, SCREEN_WIDTH, b, colour);
        draw_fillRectangle(0, SCREEN_HEIGHT - b, SCREEN_WIDTH, b, colour);
        // The side bars leave out the height of the top and bottom bars, so the corners are not
        // filled twice.
        draw_fillRectangle(0, b, b, SCREEN_HEIGHT - 2 * b, colour);
        draw_fillRectangle(SCREEN_WIDTH - b, b, b, SCREEN_HEIGHT - 2 * b, colour);
    }
    return true;
}

bool screen_isInvalidated() { return invalidated.load(); }

// Reads and clears in one step, so a change set in between is not lost.
bool screen_takeInvalidated() { return invalidatedSeen.exchange(false); }

uint32_t screens_drawRequests() { return drawRequests.load(); }

// Null while a screen is being created, so callers do not get a list that is not initialised yet.
const T_VIEW* const* screens_activeViews() { return createState == 0 ? screenViews : nullptr; }

const screen_callback_s* screens_pendingScreen() { return nextScreen; }
