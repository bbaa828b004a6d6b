// The view framework: alignment, the draw pass, the touch dispatch and the
// movement record.
#include "views/views.h"

#include "bsp/sysTick.h"
#include "src/diagLog.h"

#include <algorithm>

namespace {

// Dispatch state: the view that took the landing finger, the time of the
// next repeat and the repeat period (0 = no repeat yet).
const T_VIEW* currentView = nullptr;
// Wraps with the 16-bit millisecond count, so it must be compared by difference and not by size.
uint16_t nextRepeatTime = 0;
// Shrinks with each repeat down to VIEW_REPEAT_MIN_MS. Having reached that minimum is also what
// turns a release into PRESSED_LONG.
uint16_t repeatPeriod = 0;

// Repeats come once the 16-bit distance now - next is below this.
constexpr uint16_t REACHED_LIMIT = 32767;

// The lists hold pointers to constant views; the views' own records are
// only read, their methods take them as plain pointers.
T_VIEW* mutableView(const T_VIEW* view) { return const_cast<T_VIEW*>(view); }

// Views whose init has not installed methods are skipped by drawing and dispatch through this
// test.
bool usable(const T_VIEW* view) { return view->viewData != nullptr && view->viewData->methods != nullptr; }

// The view must have viewData. A view without a press method counts as not needing a redraw.
bool sendPress(const T_VIEW* view, T_PRESS_CLICKED_EVENT event) {
    const T_CHILD_METHODS* methods = view->viewData->methods;
    if (methods == nullptr || methods->onPressChange == nullptr) {
        return false;
    }
    return methods->onPressChange(mutableView(view), event);
}

// Positions are added up as int and limited here, so 40000 becomes 32767 instead of wrapping to a
// negative coordinate.
int16_t clampToInt16(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

// One axis of the alignment rules.
int alignAxis(int position, int margin, int size, int clipStart, int clipEnd, bool centre, bool fromEnd) {
    if (centre) {
        if (position < VIEW_CENTER_OF_CLIPPING) {
            // A position below VIEW_CENTER_OF_CLIPPING selects the middle of the clipping;
            // otherwise position is itself the centre. For a clipping of 0 to 319 the middle is (0
            // + 1 + 319) / 2 = 160, and a size of 100 then starts at 110.
            position = (clipStart + 1 + clipEnd) / 2;
        }
        return position - size / 2;
    }
    if (fromEnd) {
        // The clipping edges are inclusive, hence the + 1. With 0 to 319, size 50 and margin 10
        // the result is 260, so the view covers 260 to 309 and leaves 10 free. The position is not
        // used.
        return (clipEnd - clipStart) - (size + margin) + 1;
    }
    return position + clipStart;
}

}  // namespace

// x and y carry the wanted position in and the aligned one out. Centring takes precedence over
// right or bottom alignment. A view without data is treated as having size 0 and no properties.
void adjustPositionWithAlignment(int16_t* x, int16_t* y, const T_VIEW* view, const T_CLIPPING* clipping) {
    if (x == nullptr || y == nullptr || view == nullptr || clipping == nullptr) {
        return;
    }
    const uint16_t properties = view->viewData != nullptr ? view->viewData->properties : 0;
    const int width = view->viewData != nullptr ? view->viewData->width : 0;
    const int height = view->viewData != nullptr ? view->viewData->height : 0;
    *x = clampToInt16(alignAxis(*x, view->marginX, width, clipping->clipLeft, clipping->clipRight,
                                (properties & VIEW_CENTER_X) != 0, (properties & VIEW_ALIGN_RIGHT) != 0));
    *y = clampToInt16(alignAxis(*y, view->marginY, height, clipping->clipTop, clipping->clipBottom,
                                (properties & VIEW_CENTER_Y) != 0, (properties & VIEW_ALIGN_BOTTOM) != 0));
}

// Starts from the bare margins, so the area matches what viewsDraw shows when it is called with x
// and y 0.
bool isTouchInViewArea(const T_VIEW* view, const T_CLIPPING* clipping, int16_t x, int16_t y) {
    if (view == nullptr || view->viewData == nullptr || clipping == nullptr) {
        return false;
    }
    int16_t left = view->marginX;
    int16_t top = view->marginY;
    adjustPositionWithAlignment(&left, &top, view, clipping);
    // The right edge is inclusive: a view at 20 with width 100 ends at 119. Parts beyond the
    // clipping's right or bottom edge take no touch.
    const int right = std::min(left + view->viewData->width - 1, static_cast<int>(clipping->clipRight));
    const int bottom = std::min(top + view->viewData->height - 1, static_cast<int>(clipping->clipBottom));
    return left <= x && x <= right && top <= y && y <= bottom;
}

void viewsInit(const T_VIEW* const* list) {
    diag_logmsg(LOG_VIEWS | LOG_DEBUG, "viewsInit begin");
    if (list != nullptr) {
        for (; *list != nullptr; list++) {
            const T_VIEW* view = *list;
            if (view->viewData != nullptr) {
                // Cleared before init, so that a view left pressed earlier does not start in its
                // selected colour.
                view->viewData->properties &= static_cast<uint16_t>(~VIEW_SELECTED);
            }
            if (view->init != nullptr) {
                view->init(mutableView(view));
            }
        }
    }
    diag_logmsg(LOG_VIEWS | LOG_DEBUG, "viewsInit done");
}

// Views are drawn in list order, so a later view covers an earlier one where they overlap.
void viewsDraw(const T_VIEW* const* list, const T_CLIPPING* clipping, int16_t x, int16_t y) {
    if (list == nullptr || clipping == nullptr) {
        return;
    }
    for (; *list != nullptr; list++) {
        const T_VIEW* view = *list;
        if (!usable(view) || (view->viewData->properties & VIEW_VISIBLE) == 0) {
            continue;
        }
        // The offset is added before the alignment, which ignores it for right- and bottom-aligned
        // views.
        int16_t px = clampToInt16(x + view->marginX);
        int16_t py = clampToInt16(y + view->marginY);
        adjustPositionWithAlignment(&px, &py, view, clipping);
        if (view->viewData->methods->onDraw != nullptr) {
            view->viewData->methods->onDraw(mutableView(view), clipping, px, py);
        }
    }
}

// One dispatch pass for one touch sample; the result tells whether a redraw is needed. Calls are
// joined with |= and not ||, so a method still runs when an earlier one has already asked for a
// redraw.
bool updateViews(const T_VIEW* const* list, const T_CLIPPING* clipping, const T_TOUCH_DATA* touch) {
    if (list == nullptr || clipping == nullptr || touch == nullptr) {
        return false;
    }
    bool redraw = false;
    bool currentReached = false;
    for (; *list != nullptr; list++) {
        const T_VIEW* view = *list;
        if (!usable(view)) {
            continue;
        }
        T_VIEW_DATA* data = view->viewData;
        const T_CHILD_METHODS* methods = data->methods;
        const uint16_t now = msTicker.load();

        // The handler needs only visibility, so disabled views keep running their timed work.
        if ((data->properties & VIEW_VISIBLE) != 0 && methods->handler != nullptr) {
            redraw |= methods->handler(mutableView(view), clipping, now);
        }
        if ((data->properties & VIEW_ENABLED) == 0) {
            continue;
        }
        // Views with VIEW_TOUCH_UPDATES get every sample, the others only changes of the touch
        // state.
        if ((touch->stateChanged || (data->properties & VIEW_TOUCH_UPDATES) != 0) && methods->onTouchChange != nullptr) {
            redraw |= methods->onTouchChange(mutableView(view), clipping, touch);
        }
        // Such views deal with the touch themselves: they are not selected here and get no press
        // events.
        if ((data->properties & VIEW_TOUCH_UPDATES) != 0) {
            continue;
        }

        // A finger that slides off the view gets no repeats, but the view remains current. Sliding
        // back resumes them, and the place of the release decides between click and cancel.
        if (touch->state != TOUCH_IDLE && isTouchInViewArea(view, clipping, touch->t1xPos, touch->t1yPos)) {
            if (touch->state == TOUCH_DOWN) {
                diag_logmsg(LOG_VIEWS | LOG_NOTICE, "touch press %s", getViewName(view));
                // Set before the press method runs, so that the method already sees the view as
                // selected.
                data->properties |= VIEW_SELECTED;
                redraw |= sendPress(view, PRESSED_DOWN);
                currentView = view;
                nextRepeatTime = static_cast<uint16_t>(now + VIEW_FIRST_REPEAT_MS);
                repeatPeriod = 0;
                // The landing view ends the pass.
                return redraw;
            }
            if (touch->state == TOUCH_PRESSED && view == currentView) {
                // The unsigned difference survives the wrap of the counter: now 5 and next 65530
                // give 11, so the time has come; now 65530 and next 5 give 65525, so it has not.
                if (static_cast<uint16_t>(now - nextRepeatTime) < REACHED_LIMIT) {
                    if (repeatPeriod == 0) {
                        repeatPeriod = VIEW_REPEAT_START_MS;
                        diag_logmsg(LOG_VIEWS | LOG_DEBUG, "repeated touch");
                    }
                    // Counted from now and not from the planned time, so a late pass does not
                    // cause a burst of repeats to catch up.
                    nextRepeatTime = static_cast<uint16_t>(now + repeatPeriod);
                    // Each wait is about three quarters of the last: 200 would be followed by 151
                    // and then 114.
                    repeatPeriod = static_cast<uint16_t>(repeatPeriod * 3 / 4 + 1);
                    // The lower limit is met exactly, which the comparison with VIEW_REPEAT_MIN_MS
                    // at the release depends on.
                    if (repeatPeriod < VIEW_REPEAT_MIN_MS) {
                        repeatPeriod = VIEW_REPEAT_MIN_MS;
                    }
                    redraw |= sendPress(view, REPEATED_PRESS);
                }
            } else if (touch->state == TOUCH_RELEASE && view == currentView) {
                diag_logmsg(LOG_VIEWS | LOG_NOTICE, "touch press&release %s", getViewName(view));
                data->properties &= static_cast<uint16_t>(~VIEW_SELECTED);
                // It is a long press only if the repeats have sped up to the minimum period; a
                // shorter hold still ends as a click, even after some repeats.
                redraw |= sendPress(view, repeatPeriod == VIEW_REPEAT_MIN_MS ? PRESSED_LONG : PRESSED_DOWN_AND_RELEASED);
                // With this cleared, the view is not marked as reached below, so the click is not
                // followed by a PRESS_RELEASED.
                currentView = nullptr;
            }
        }
        // Noted only when the pressed view is in this list, so that a pass over another list does
        // not cancel its press.
        if (view == currentView) {
            currentReached = true;
        }
    }

    // The finger was lifted outside the view, or the touch is idle without a release seen on it.
    // Both cancel the press instead of clicking.
    if (currentReached && (touch->state == TOUCH_RELEASE || touch->state == TOUCH_IDLE)) {
        const T_VIEW* view = currentView;
        diag_logmsg(LOG_VIEWS | LOG_DEBUG, "stray touch release %s", getViewName(view));
        view->viewData->properties &= static_cast<uint16_t>(~VIEW_SELECTED);
        // Cleared before the event is sent, so the press method already finds no current view; the
        // local pointer keeps the target.
        currentView = nullptr;
        redraw |= sendPress(view, PRESS_RELEASED);
    }
    return redraw;
}

// Every view with data gets PRESS_RELEASED, selected or not, so press methods must accept it
// without a landing before it. currentView is left as it is.
void unselectAllViews(const T_VIEW* const* list) {
    if (list == nullptr) {
        return;
    }
    for (; *list != nullptr; list++) {
        const T_VIEW* view = *list;
        if (view->viewData == nullptr) {
            continue;
        }
        view->viewData->properties &= static_cast<uint16_t>(~VIEW_SELECTED);
        sendPress(view, PRESS_RELEASED);
    }
}

void viewSetEnabled(T_VIEW* view, bool enabled) {
    if (view == nullptr || view->viewData == nullptr) {
        return;
    }
    if (enabled) {
        // Enabling also shows the view, while disabling leaves it visible in its disabled colours.
        view->viewData->properties |= VIEW_VISIBLE | VIEW_ENABLED;
    } else {
        view->viewData->properties &= static_cast<uint16_t>(~VIEW_ENABLED);
    }
}

void viewSetVisible(T_VIEW* view, bool visible) {
    if (view == nullptr || view->viewData == nullptr) {
        return;
    }
    if (visible) {
        view->viewData->properties |= VIEW_VISIBLE;
    } else {
        // The enabled bit must go too, because updateViews does not test visibility before it
        // dispatches touches.
        view->viewData->properties &= static_cast<uint16_t>(~(VIEW_VISIBLE | VIEW_ENABLED));
    }
}

// The fixed name comes first, then the text from getAsString. The result is never null, so it can
// go straight into a log format.
const char* getViewName(const T_VIEW* view) {
    if (view == nullptr) {
        return "unknown view";
    }
    if (view->name != nullptr) {
        return view->name;
    }
    if (view->viewData != nullptr && view->viewData->methods != nullptr &&
        view->viewData->methods->getAsString != nullptr) {
        const char* name = view->viewData->methods->getAsString(mutableView(view));
        if (name != nullptr) {
            return name;
        }
    }
    return "unknown view";
}

uint32_t viewPropertiesToBackGroundColor(uint16_t properties, const T_VIEW_STYLE* style) {
    if (style == nullptr) {
        return 0;
    }
    // Disabled is tested first and wins over selected, so a view disabled while pressed shows its
    // disabled colour.
    if ((properties & VIEW_ENABLED) == 0) {
        return style->disabledBgColor;
    }
    return (properties & VIEW_SELECTED) != 0 ? style->selectedBgColor : style->normalBgColor;
}

// Same order of states as for the background. A null style gives 0, so textDraw can pass the style
// on unchecked.
uint32_t viewPropertiesToTextColor(uint16_t properties, const T_VIEW_STYLE* style) {
    if (style == nullptr) {
        return 0;
    }
    if ((properties & VIEW_ENABLED) == 0) {
        return style->disabledFgColor;
    }
    return (properties & VIEW_SELECTED) != 0 ? style->selectedFgColor : style->normalFgColor;
}

const T_VIEW* viewsGetCurrentView() { return currentView; }

namespace {

// The object must be set. A missing function leaves its margin or alpha alone, so a movement can
// use a single axis. New margins take effect at the next draw and touch test.
void applyMovement(T_VIEW_MOVEMENT* movement, uint16_t t) {
    if (movement->calculateX != nullptr) {
        movement->object->marginX = movement->calculateX(t);
    }
    if (movement->calculateY != nullptr) {
        movement->object->marginY = movement->calculateY(t);
    }
    if (movement->updateAlpha != nullptr) {
        movement->updateAlpha(t);
    }
}

}  // namespace

void viewResetMovement(T_VIEW_MOVEMENT* movement) {
    if (movement == nullptr || movement->object == nullptr) {
        return;
    }
    movement->startTime = msTicker.load();
    // Puts the object at its starting place at once, without waiting for the next
    // viewExecuteMovement.
    applyMovement(movement, 0);
}

// Meant to be called repeatedly; true means that the object was moved in this call.
bool viewExecuteMovement(T_VIEW_MOVEMENT* movement) {
    if (movement == nullptr || movement->object == nullptr) {
        return false;
    }
    const uint16_t t = sysTick_elapsed(movement->startTime);
    // The end is included: with a duration of 500, t = 500 still moves the object and 501 does
    // not.
    if (t <= movement->movementDuration) {
        applyMovement(movement, t);
        return true;
    }
    // 0 means no repetition. Otherwise the pause follows the duration: 500 and 1000 restart at t =
    // 1500. The sum is taken in 32 bits, since 60000 + 10000 would wrap in 16.
    if (movement->repeatAfterMs != 0 &&
        static_cast<uint32_t>(t) >= static_cast<uint32_t>(movement->movementDuration) + movement->repeatAfterMs) {
        viewResetMovement(movement);
    }
    // Also returned by the call that restarts the movement; the next call reports true again.
    return false;
}
