// The rinse screen against machine-sim: the protocol task, the handler,
// the transport and the coprocessor channels over real pseudo-terminals
// bring the controller's flags and failures to the screen; the screen
// manager runs on the test thread and its frames are painted into an image
// surface. The rinse programme itself is set by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "config/modelFiles.h"
#include "remote/remoteFunction_rinse.h"
#include "remote/remoteService_ready.h"
#include "screens/cleanScreens.h"
#include "screens/maintenanceScreenCommon.h"
#include "views/viewImage.h"
#include "support/touchui_stack.h"

namespace {

using namespace std::chrono_literals;
using touchui_test::Stack;

std::string log() { return touchui_test::loggedText(); }

uint16_t rightPicture() {
    return static_cast<uint16_t>(
        static_cast<T_IMAGE_VIEW*>(maintenance_navButtonView[NAV_BUTTON_RIGHT1].childData)->resourceIndex -
        MAINTENANCE_NAV_PICTURE_BASE);
}

class CleanSim : public touchui_test::SimTest {};

TEST_F(CleanSim, ObligatoryRinsePausesAndAnErrorInterruptsWithoutRestartingIt) {
    Stack stack(touchui_test::withScreens());
    mda.PinCodeValidTime = 5;  // no model files here: the screen time-out must not end the rinse screen
    stack.start();
    ASSERT_TRUE(stack.runUntilLogged("Application synched")) << log();

    // The controller asks for a rinse: the rinse screen may not abort it.
    control("flags set 71");
    ASSERT_TRUE(stack.runUntil([] { return remote_warningRinseActive(); }, 3s));
    enter_rinseScreen(false);
    ASSERT_TRUE(stack.runUntilScreen("rinse function")) << log();
    EXPECT_NE(log().find("OnCreate rinse function"), std::string::npos);
    remoteFunction_rinseTestSetState(RINSE_BUSY);
    remoteFunction_rinseTestSetProgress(25);
    ASSERT_TRUE(stack.runUntil([] { return rightPicture() == T_BUTTON_PICTURE_PAUSE; }, 2s));
    maintenance_navButtonView[NAV_BUTTON_RIGHT1].onChosen(&maintenance_navButtonView[NAV_BUTTON_RIGHT1], 0);
    EXPECT_EQ(remoteFunction_rinseTestLastRequest(), RINSE_REQUEST_PAUSE);
    EXPECT_EQ(remoteFunction_rinseTestRequestCount(RINSE_REQUEST_STOP), 0);

    // An error takes over; once it is gone the rinse screen comes back
    // with the programme still running (not started again).
    control("failure 6");
    ASSERT_TRUE(stack.runUntilScreen("error screen")) << log();
    control("failure 116");
    ASSERT_TRUE(stack.runUntilScreen("rinse function")) << log();
    EXPECT_EQ(remoteFunction_rinseTestRequestCount(RINSE_REQUEST_START), 1);
    EXPECT_EQ(rinseFunction_view(), RINSE_VIEW_STATE);
    EXPECT_EQ(rinseFunction_shownStep(), RINSE_TOTAL_STEPS - 2);
}

}  // namespace
