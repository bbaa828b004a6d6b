// The page slider.
//
// Stub: the selection is kept, nothing is drawn and touches are ignored.
// Missing: the bars of the pages and the mark of the selected one.
#include "views/viewPageSlider.h"

namespace {

T_PAGESLIDER_VIEW* sliderOf(const T_VIEW* view) {
    if (view == nullptr || view->childData == nullptr) return nullptr;
    return static_cast<T_PAGESLIDER_VIEW*>(view->childData);
}

const T_CHILD_METHODS pageSliderMethods = {nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

void viewPageSliderInit(T_VIEW* view) {
    if (view == nullptr || view->viewData == nullptr) return;
    view->viewData->methods = &pageSliderMethods;
}

void viewPageSliderSetPages(T_VIEW* view, uint8_t noOfPages) {
    T_PAGESLIDER_VIEW* slider = sliderOf(view);
    if (slider == nullptr) return;
    slider->noOfPages = noOfPages;
    if (slider->selection > noOfPages) slider->selection = noOfPages;
    if (slider->selection == 0 && noOfPages > 0) slider->selection = 1;
}

void viewPageSliderSelect(T_VIEW* view, uint8_t selection) {
    T_PAGESLIDER_VIEW* slider = sliderOf(view);
    if (slider == nullptr || selection == 0 || selection > slider->noOfPages) return;
    slider->selection = selection;
}

uint8_t viewPageSliderGetSelection(const T_VIEW* view) {
    const T_PAGESLIDER_VIEW* slider = sliderOf(view);
    return slider != nullptr ? slider->selection : 0;
}
