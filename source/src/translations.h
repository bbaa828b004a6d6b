#pragma once
// Translations: every text the user interface shows is addressed by a
// translation index 0..1376 that stands for a dotted translation ID. The
// program carries the English text of every index; a translation file from
// a medium adds languages. It is converted in place and stored as the ROM
// file "translations"; selecting a language points every index at that
// language's cell inside the stored file (never copied).
//
// Every text may be a printf format. A translated text is taken only when
// its conversions equal those of the built-in text, so a text of any
// language takes the built-in text's arguments. Format texts only through
// tlf_format / tlf_formatSecondary.
#include <cstddef>
#include <cstdint>

constexpr int16_t TLF_NUMBER_OF_ENTRIES = 1377;
constexpr uint8_t TLF_MAX_LANGUAGES = 25;
constexpr uint8_t TLF_NO_LANGUAGE = 255;
constexpr const char* TLF_FILE_NAME = "translations";
constexpr uint16_t TLF_FILE_ATTRIBUTES = 0x8000;
// Longest ID tlf_findIndexBySubindices forms.
constexpr size_t TLF_MAX_ID_LENGTH = 14;

// Fixed indices.
constexpr int16_t TLF_INDEX_LANGUAGE_NAMES = 0;  // "0.0"
constexpr int16_t TLF_INDEX_LANGUAGE_CODES = 1;  // "0.0.1"
constexpr int16_t TLF_INDEX_VERSION = 2;         // "0.0.0"
constexpr int16_t TLF_INDEX_OPERATOR_MENU = 46;  // "1"
constexpr int16_t TLF_INDEX_SERVICE_MENU = 177;  // "2"
constexpr int16_t TLF_INDEX_MONTHS = 733;        // + month 1..12 ("4.14.m")
constexpr int16_t TLF_INDEX_DAYS = 770;          // "4.17.1" (Monday)
constexpr int16_t TLF_INDEX_INGREDIENTS = 943;   // + ingredient ("5.0.i")
constexpr int16_t TLF_INDEX_RECIPES = 984;       // + recipe ("5.1.r")
constexpr int16_t TLF_INDEX_UNLOCK = 1133;       // "5.1.253"
constexpr int16_t TLF_INDEX_CHANGE_LANGUAGE = 1134;
constexpr int16_t TLF_INDEX_FREE_VEND = 1135;
constexpr int16_t TLF_INDEX_ICON_NAMES = 1136;   // + icon ("9.i")

// ---- import

// Loads the file from the medium (mnt_loadFile), converts it in the medium
// buffer and starts storing it as "translations". When languages are
// present already it logs "Translations already present" and goes on only
// with replace. On success the lookups point at the built-in texts and the
// language counts are 0 until tlf_finishImport; the medium buffer must stay
// untouched until rfs_readyForUse has returned true. A failure before the
// store leaves the stored file and the selection as they were.
bool tlf_createTranslationsFile(const char* mediumPath, bool replace);
// Once the store has completed (or failed): analyses the languages again and
// selects again the primary and the secondary language selected before the
// import (the primary falls back to language 0 when it no longer exists).
void tlf_finishImport();
// True between a started import and tlf_finishImport.
bool tlf_importPending();

// The conversion of the import, in place: data holds *length bytes of a
// translation file in a buffer of capacity bytes (two bytes more than the
// file are needed when its last row lacks its line end). On success
// *storedStart is the offset of the stored form (behind a byte-order mark)
// and *length its size. Logs as the import does.
bool tlf_convertTranslationsFile(uint8_t* data, uint32_t* length, uint32_t capacity, uint32_t* storedStart);

// ---- languages

// Finds the language names ("0.0") and codes ("0.0.1") in the stored file.
void tlf_analyzeAvailableLanguages();
uint8_t tlf_getNumberOfLanguages();
uint8_t tlf_getNumberOfLanguageCodes();
// The name, or "tlf?" for a number beyond the count.
const char* tlf_getLanguageName(uint8_t language);
// The code, or "tlf?" for a number beyond the count of codes.
const char* tlf_getLanguageCode(uint8_t language);
// Points the lookup at the language's texts; the number is recorded only
// when the selection succeeded.
bool tlf_selectLanguage(uint8_t language);
uint8_t tlf_getSelectedLanguage();
// Selects the language whose code equals code; false (secondary language
// none) when there is none. A null or empty code fails silently.
bool tlf_selectSecondaryLanguage(const char* code);
// The secondary language number, TLF_NO_LANGUAGE when none.
uint8_t tlf_getSecondaryLanguage();
// Back to the built-in texts only: no languages, no secondary language.
void tlf_init();

// ---- texts

// The text of the selected language, "tlf?" outside 0..1376.
const char* tlf_translate(int16_t index);
// The secondary language's text; the selected language's text where the
// secondary language has none (or none is set); "tlf?" outside the range.
const char* tlf_translateSecondary(int16_t index);
// The built-in English text, "tlf?" outside the range.
const char* tlf_builtInText(int16_t index);
// Formats the text of the index with the arguments its built-in text takes,
// into buffer (always terminated when size > 0). Returns what vsnprintf
// returns.
int tlf_format(int16_t index, char* buffer, size_t size, ...);
int tlf_formatSecondary(int16_t index, char* buffer, size_t size, ...);

// ---- indices

// The index of the ID, searched from the start of its group ('0'..'5');
// -1 when absent or of another group.
int16_t tlf_indexFromString(const char* id);
// The translated text of an identifier such as "4.11.1" (tlf_translate of
// tlf_indexFromString).
const char* tlf_translateId(const char* id);
// The index of the ID "%s.%d" (at most 14 characters) searched from
// startIndex; -1 when absent.
int16_t tlf_findIndexBySubindices(const char* prefix, uint16_t subIndex, int16_t startIndex);
const char* tlf_translateBySubindex(const char* prefix, uint16_t subIndex, int16_t startIndex);
// The ID, "index?" outside the range.
const char* tlf_getIndexAsString(int16_t index);
int16_t tlf_recipeToLanguageIndex(uint8_t recipe);
int16_t tlf_ingredientToLanguageIndex(uint8_t ingredient);
int16_t tlf_monthToLanguageIndex(uint8_t month);
// Day 1 = Monday .. 7 = Sunday ("4.17.day" searched from index 770).
const char* tlf_getDayOfTheWeek(uint8_t day);

// ---- checks shared with the text tools

// True when every '%' of text starts a conversion of the accepted form
// (flags, width, precision, length and type; "%%" aside; no %n, no '*').
bool tlf_conversionsValid(const char* text);
// True when both texts are valid and their conversions are equal in order.
bool tlf_sameConversions(const char* text, const char* reference);
