// Touch events as the board's touch screen sends them, through GTK in this
// process: Xvfb has no touch device, so GDK touch events are made here and
// given to the window's drawing area with gtk_widget_event. The screen
// manager's task runs on this (the GTK) thread.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "drv/touchDriver.h"
#include "graphics/bitmapMemory.h"
#include "guiHarness.h"
#include "main_application.h"
#include "screens/frameHandover.h"
#include "screens/screens.h"
#include "viewTestSupport.h"

using namespace view_test;

namespace {

RecordingView* probe = nullptr;
const T_VIEW* probeList[2] = {nullptr, nullptr};

const T_VIEW* const* probeCreate(const screen_callback_s*, uint16_t*) { return probeList; }
const screen_callback_s probeScreen = {"touch probe", probeCreate, nullptr, nullptr, nullptr, nullptr};

// Runs GTK and the screen task until pred holds; false on time-out.
template <typename Pred>
bool runUntil(Pred pred, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        screens_task();
        if (pred()) return true;
        g_usleep(1000);
    }
    return false;
}

void sendTouch(GtkWidget* area, GdkEventType type, double x, double y) {
    GdkEvent* event = gdk_event_new(type);
    event->touch.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
    event->touch.send_event = TRUE;
    event->touch.time = GDK_CURRENT_TIME;
    event->touch.x = x;
    event->touch.y = y;
    event->touch.sequence = reinterpret_cast<GdkEventSequence*>(1);
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(area));
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    gtk_widget_event(area, event);
    gdk_event_free(event);
}

struct Result {
    std::vector<T_PRESS_CLICKED_EVENT> afterTap;
    std::vector<T_PRESS_CLICKED_EVENT> afterCancel;
    bool selectedAfterCancel = true;
    bool shown = false;
};
Result result;

void onActivate(GtkApplication* app, gpointer) {
    GtkWidget* area = app_buildWindow(app);
    touch_drv_init();
    screens_init(&probeScreen);
    // The first frame: GTK paints the window, the manager's frame is shown.
    result.shown = runUntil([] { return !screen_isInvalidated(); }, 5000);
    if (result.shown) {
        sendTouch(area, GDK_TOUCH_BEGIN, 150, 150);
        runUntil([] { return probe->Presses().size() >= 1; }, 2000);
        sendTouch(area, GDK_TOUCH_END, 150, 150);
        runUntil([] { return probe->Presses().size() >= 2; }, 2000);
        result.afterTap = probe->Presses();
        probe->Clear();
        // Let the driver see the finger up before the next contact.
        runUntil([] { return touch_read()->state == TOUCH_IDLE; }, 500);

        sendTouch(area, GDK_TOUCH_BEGIN, 150, 150);
        runUntil([] { return probe->Presses().size() >= 1; }, 2000);
        sendTouch(area, GDK_TOUCH_CANCEL, 150, 150);
        runUntil([] { return probe->Presses().size() >= 2; }, 2000);
        result.afterCancel = probe->Presses();
        result.selectedAfterCancel = (probe->data.properties & VIEW_SELECTED) != 0;
    }
    g_application_quit(G_APPLICATION(app));
}

}  // namespace

TEST(GdkTouch, BeginEndAndCancelReachTheViewUnderTheFinger) {
    tavro_e2e::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty());
    display.useInProcess();
    sem_init(&screenSem, 0, 1);

    RecordingView view("probe", 100, 100, 200, 200);
    probe = &view;
    probeList[0] = view.View();

    GtkApplication* app = gtk_application_new("com.tavro.touchui.e2e", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(onActivate), nullptr);
    g_application_run(G_APPLICATION(app), 0, nullptr);
    g_object_unref(app);

    ASSERT_TRUE(result.shown) << "the first frame was never painted";
    EXPECT_EQ(result.afterTap, (std::vector<T_PRESS_CLICKED_EVENT>{PRESSED_DOWN, PRESSED_DOWN_AND_RELEASED}));
    // A cancel lifts the finger: the press ends.
    ASSERT_GE(result.afterCancel.size(), 2u);
    EXPECT_EQ(result.afterCancel[0], PRESSED_DOWN);
    EXPECT_NE(result.afterCancel[1], REPEATED_PRESS);
    EXPECT_FALSE(result.selectedAfterCancel);
    EXPECT_EQ(viewsGetCurrentView(), nullptr);
}
