#pragma once
// The page slider: marks the page shown of a pager (selection 1..pages).
//
// For now it keeps its selection and draws nothing.
#include <cstdint>

#include "views/views.h"

struct T_PAGESLIDER_VIEW {
    uint8_t noOfPages;
    uint8_t selection;  // 1..noOfPages
};

void viewPageSliderInit(T_VIEW* view);
void viewPageSliderSetPages(T_VIEW* view, uint8_t noOfPages);
// Selection 1..noOfPages; others are ignored.
void viewPageSliderSelect(T_VIEW* view, uint8_t selection);
uint8_t viewPageSliderGetSelection(const T_VIEW* view);
