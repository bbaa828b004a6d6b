#pragma once
// The model, variant and recipe files and their RAM images.
//
// The factory delivers five files per model (MODEL.mdd, .mvd, .mda, .mdm,
// .rcd; MODEL is the 8-character model name); the operator's configuration
// is "user.mdu", "user.mvu" and "user.rcu", made from the factory files of
// one model and variant. The RAM images below are the byte images of these
// files; every Part of the configuration reads and writes them directly.
//
// Every pointer into a file travels with its length: nothing here reads
// past a file, whatever its counts claim.
#include <cstddef>
#include <cstdint>

#include "config/configRecords.h"

// ---------------------------------------------------------------- RAM images

extern T_MDU mdu;
extern T_MVU mvu;
extern T_MDA mda;
extern T_MDM mdm;
extern T_RCU rcu;

// Change flags: set by every setter and loader that changes an image,
// cleared once the file has been stored.
extern bool mduChanged;
extern bool mvuChanged;
extern bool rcuChanged;

// The user files.
extern const char* const userModelFile;    // "user.mdu"
extern const char* const userVariantFile;  // "user.mvu"
extern const char* const userRecipeFile;   // "user.rcu"

// Seconds an entered PIN stays valid: 60 x PinCodeValidTime of the last
// accepted machine record.
extern uint32_t mda_pinCodeValidSeconds;

bool mdu_mduChanged();
bool mdu_mvuChanged();
bool rcu_rcuChanged();
void mdu_notifyMduChanged();
void mdu_mduChangesAccepted();
void mdu_mvuChangesAccepted();
void rcu_markChanged(bool changed);

// The factory MODEL.mvd and MODEL.rcd of the current model inside the ROM
// file system (nullptr / 0 when absent).
void mdu_setOriginalMvd(const uint8_t* data, size_t length);
void rcu_setOriginalRcd(const uint8_t* data, size_t length);
const uint8_t* mdu_getOriginalMvd(size_t* length);
const uint8_t* rcu_getOriginalRcd(size_t* length);

// ---------------------------------------------------------------- settings

// Accepts a settings image: size and corruption checks, layout version,
// copy, migration of older revisions. missingNewBytes (may be nullptr)
// receives 603 - size for a shorter image, else 0.
bool mdu_setMdu(const uint8_t* newMduContent, size_t fileLen, uint32_t* missingNewBytes);
// Fills the last missingBytes bytes of mdu from the factory file, which must
// be 603 bytes long (false and nothing changed otherwise).
bool mdu_appendMdu(const uint8_t* mdd, size_t fileLen, uint32_t missingBytes);

// ---------------------------------------------------------------- variants

// Sets mvu from a MODEL.mvd image (variantName nullptr: the first variant)
// or from a one-variant "user.mvu" image. False when the file is too short
// for its header or the named variant is not in it.
bool mdu_setMvuByName(const uint8_t* mvdData, const char* variantName, size_t size);
// Header of originalMvd and its i-th variant; false when i is out of range.
bool mdu_setMvuByIndexInMvd(uint16_t index);
// Variant record from a medium: at least 48 bytes; what the file holds of
// the 96 bytes is taken, the rest is zeroed.
bool mdu_importMvu(const uint8_t* data, size_t size);

// The variants of originalMvd (counts bounded by its length).
uint8_t mdu_getNoOfVariants();
const modelVariantMvd_s* mdu_getVariantByIndex(uint16_t index);
// Terminated copy of the i-th variant name, "unknown" out of range; the
// buffer is reused by the next call.
const char* mdu_getAvailableVariantName(uint16_t index);

// ---------------------------------------------------------------- machine and limits

bool mda_setMda(const uint8_t* data, size_t size);
bool mdm_setMdm(const uint8_t* data, size_t size);

// ---------------------------------------------------------------- recipes

// A variant block of a recipe file, checked against the file's length.
struct T_RCD_BLOCK {
    const rcdVariant_s* head;  // the 34-byte block head inside the file
    const uint8_t* recipes;    // first recipe of the block
    uint16_t recipeSize;       // bytes per recipe in this file
    uint8_t recipesHeld;       // recipes of NrRecipes that lie inside the file
};
// Recipe size of a block-head size byte: > 76 is the size, else 154.
uint16_t rcd_recipeSizeOf(uint8_t variantRevisionRecipeSize);
// The i-th block of a recipe file (all blocks walked with the recipe size
// of the first). False when the file ends before the block's head or any
// earlier block runs past the file's end (a corrupt file).
bool rcd_getBlock(const uint8_t* rcd, size_t length, uint16_t index, T_RCD_BLOCK* out);
// The block whose VariantName equals name in 32 characters.
bool rcd_findBlockByName(const uint8_t* rcd, size_t length, const char* name, T_RCD_BLOCK* out);

// Loads a variant's recipes from a recipe file image into rcu (header
// included). With requestedVariant and more than one variant the block of
// that name, otherwise the first.
bool rcd_setRcuByName(const uint8_t* rcdContent, size_t length, const char* requestedVariant);
// Clears rcu, then loads the i-th block of originalRcd (header included).
bool rcd_setRcuByIndexInRcd(uint16_t index);
// Clears rcu, then loads the named variant of originalRcd (header included).
bool rcu_loadVariantDefaults(const char* variantName);
// The i-th block head of originalRcd; nullptr when absent.
const rcdVariant_s* rcd_getVariantInRcd(uint16_t index);
// The block head named name in a recipe file; nullptr when absent.
const rcdVariant_s* rcd_getVariantByName(const uint8_t* rcd, size_t length, const char* name);
// The factory recipe with the base Id of id in the variant of rcu inside
// originalRcd; size receives its byte count (at most the file's recipe size).
const uint8_t* rcu_getDefaultRecipe(uint16_t id, uint16_t* size);
// 69 + 154 x NrRecipes.
uint32_t rcd_getRcuLength();
uint32_t rcu_getRcuSize();

// ---------------------------------------------------------------- names

// The first 8 characters of a model name are letters or digits (the only
// names from which file and medium paths are formed).
bool config_isValidModelName(const char* name);
// Terminated copy of a 32-byte name field (which may lack a terminator)
// into out, which holds 33 bytes.
constexpr int NAME_COPY_SIZE = 33;
void config_copyName(char out[NAME_COPY_SIZE], const char* field32);
