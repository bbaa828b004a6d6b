#pragma once
// The popups: PIN entry, question, notification and timed notification.
//
// For now the entry operations only log their texts (module Popups, debug):
// no popup opens, no result is delivered and no PIN is accepted.
#include "screens/popupBase.h"

#include <cstdint>

// Which PIN is asked.
enum T_PIN_LEVEL : uint8_t {
    PIN_OPERATOR = 0,
    PIN_SERVICE = 1,
    PIN_SERVICEPLUS = 2,
    PIN_SERVICEPLUSPLUS = 3,
    PIN_TAVRO = 4,
    PIN_FREEVENDING = 5,
    PIN_RELEASE = 6,
};

// Settings of one PIN request (constant records of the callers).
struct T_PINCODE_SETTINGS {
    uint16_t titleTlfIndex;    // instruction text
    uint16_t messageTlfIndex;  // message text
    bool addRandomNumber;      // append a challenge number 1..20
    bool asPopup;              // over the darkened screen, else full screen
    T_PIN_LEVEL level;
};

// Called when the PIN was correct.
typedef void (*T_PINCODE_CORRECT_CALLBACK)();
// Receives the new PIN when both entries matched.
typedef void (*T_PINCODE_CHANGED_CALLBACK)(uint32_t pin);
// Receives 1 for the left button, 0 for the right one.
typedef void (*T_QUESTION_RESULT_CALLBACK)(int32_t result);
// The notification's button is enabled while this returns true.
typedef bool (*T_NOTIFICATION_READY_CALLBACK)();

// Texts are copied (title at most 80, message at most 120 characters).
constexpr uint8_t POPUP_TITLE_MAX = 80;
constexpr uint8_t POPUP_MESSAGE_MAX = 120;

void popup_showUsePincodeScreen(T_PINCODE_CORRECT_CALLBACK onCorrect, const T_PINCODE_SETTINGS* settings);
void popup_showChangePincodeScreen(T_PINCODE_CHANGED_CALLBACK onChanged, const T_PINCODE_SETTINGS* settings);
void popup_showQuestion(T_QUESTION_RESULT_CALLBACK onResult, const char* title, const char* question,
                        const char* leftText, const char* rightText);
// The message is formatted from format and the arguments (format must be
// the program's own; outside texts go in as "%s" arguments).
void popup_showNotification(const char* title, const char* buttonText, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void popup_showNotificationDelayButton(const char* title, const char* buttonText,
                                       T_NOTIFICATION_READY_CALLBACK isReady);
void popup_showTimedNotification(const char* title, const char* message, uint32_t ms);
// QR popups: one of the two fixed QR images (0x5059 when which, else
// 0x5058), or the QR code of url.
void popup_showQrCodeFixed(const char* text, const char* buttonText, bool which);
void popup_showQrCodeUrl(const char* text, const char* buttonText, const char* url);

// ---- For tests of the callers while the popups are stubs ------------------
// Number of popup requests so far and the texts of the last one.
uint32_t popups_requestCount();
const char* popups_lastTitle();
const char* popups_lastMessage();
uint32_t popups_lastTimedMs();
