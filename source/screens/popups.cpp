// The popups.
//
// Stubs: every request only logs its texts (module Popups, debug) and is
// kept for tests. Missing: the PIN, question, notification, timed and QR
// popups themselves (screen records, views, PIN check, results).
#include "screens/popups.h"

#include "src/diagLog.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Turns popup requests into log lines and a record of the latest one, without drawing anything or
// calling the callbacks it is given. Each show function first passes its texts to keep, then logs
// from the stored copies, so a null title or message appears as empty and a long one appears cut.
// The getters return pointers to these same buffers, whose content changes with the next request.
uint32_t requests = 0;
char lastTitle[POPUP_TITLE_MAX + 1] = "";
char lastMessage[POPUP_MESSAGE_MAX + 1] = "";
uint32_t lastMs = 0;

// Copies the texts, so the record does not depend on the caller's buffers. snprintf cuts at the
// buffer size and ends the text with a zero; the "%s" format keeps percent signs in a text from
// being read as conversions.
void keep(const char* title, const char* message) {
    ++requests;
    std::snprintf(lastTitle, sizeof lastTitle, "%s", title != nullptr ? title : "");
    std::snprintf(lastMessage, sizeof lastMessage, "%s", message != nullptr ? message : "");
    // Clears the time of an earlier timed request, so a nonzero value belongs to the latest
    // request.
    lastMs = 0;
}

}  // namespace

void popup_showUsePincodeScreen(T_PINCODE_CORRECT_CALLBACK, const T_PINCODE_SETTINGS* settings) {
    keep("", "");
    // Level -1 in the log stands for missing settings.
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "PIN popup not available (level %d)",
                settings != nullptr ? static_cast<int>(settings->level) : -1);
}

void popup_showChangePincodeScreen(T_PINCODE_CHANGED_CALLBACK, const T_PINCODE_SETTINGS* settings) {
    keep("", "");
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "PIN change popup not available (level %d)",
                settings != nullptr ? static_cast<int>(settings->level) : -1);
}

void popup_showQuestion(T_QUESTION_RESULT_CALLBACK, const char* title, const char* question, const char* leftText,
                        const char* rightText) {
    keep(title, question);
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "Question popup not available: %s", lastTitle);
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "%s", lastMessage);
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "%s / %s", leftText != nullptr ? leftText : "",
                rightText != nullptr ? rightText : "");
}

void popup_showNotification(const char* title, const char* buttonText, const char* format, ...) {
    // Starts empty, so a null format leaves an empty message. The text is built here before keep
    // runs, so an argument may point to the stored message of the previous request. With "%d ml"
    // and 40 the message is "40 ml"; longer results are cut at POPUP_MESSAGE_MAX characters.
    char message[POPUP_MESSAGE_MAX + 1] = "";
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    keep(title, message);
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "Notification popup not available: %s", lastTitle);
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "%s", lastMessage);
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "%s", buttonText != nullptr ? buttonText : "");
}

void popup_showNotificationDelayButton(const char* title, const char* buttonText, T_NOTIFICATION_READY_CALLBACK) {
    keep(title, "");
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "Notification popup not available: %s", lastTitle);
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "%s", buttonText != nullptr ? buttonText : "");
}

void popup_showTimedNotification(const char* title, const char* message, uint32_t ms) {
    keep(title, message);
    // Has to follow keep, which sets the time to 0.
    lastMs = ms;
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "Timed popup not available (%u ms): %s", static_cast<unsigned>(ms),
                lastTitle);
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "%s", lastMessage);
}

void popup_showQrCodeFixed(const char* text, const char* buttonText, bool which) {
    // The text takes the place of the title and the message stays empty; which is only logged, as
    // image 2 for true and 1 for false.
    keep(text, "");
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "QR popup not available (image %d): %s", which ? 2 : 1, lastTitle);
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "%s", buttonText != nullptr ? buttonText : "");
}

void popup_showQrCodeUrl(const char* text, const char* buttonText, const char* url) {
    // The address is stored as the message, so popups_lastMessage returns it, cut at
    // POPUP_MESSAGE_MAX characters.
    keep(text, url);
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "QR popup not available: %s", lastTitle);
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "%s", lastMessage);
    diag_logmsg(LOG_POPUPS | LOG_DEBUG, "%s", buttonText != nullptr ? buttonText : "");
}

uint32_t popups_requestCount() { return requests; }
const char* popups_lastTitle() { return lastTitle; }
const char* popups_lastMessage() { return lastMessage; }
uint32_t popups_lastTimedMs() { return lastMs; }
