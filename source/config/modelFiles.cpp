// RAM images of the model, variant, machine, limit and recipe files and the
// procedures that fill them from file images.
#include "config/modelFiles.h"

#include <cstring>

#include "config/configExternals.h"
#include "src/diagLog.h"

// Checks file images and copies them into the global records, clipping or completing images whose
// size differs from the current layout. Settings, machine and limit images go straight into their
// record; a variant is picked by name or index, and recipes are reached by walking blocks of
// varying length and rebuilt one by one. The original variant and recipe images are only pointed
// at, so they must be registered before loading by index or fetching default recipes can succeed.
// A successful load of settings, variant or recipes raises its changed flag; machine and limit
// loads have no such flag.
T_MDU mdu;
T_MVU mvu;
T_MDA mda;
T_MDM mdm;
T_RCU rcu;

// The loaders here only ever raise these flags; lowering them is left to the accept functions and
// rcu_markChanged.
bool mduChanged = false;
bool mvuChanged = false;
bool rcuChanged = false;

const char* const userModelFile = "user.mdu";
const char* const userVariantFile = "user.mvu";
const char* const userRecipeFile = "user.rcu";

// Derived from mda.PinCodeValidTime in mda_setMda, so it must be recomputed wherever that field is
// replaced.
uint32_t mda_pinCodeValidSeconds = 0;

namespace {

// Borrowed pointers into images owned by the caller. A null pointer always goes with length 0,
// which makes the bounds checks below refuse every index.
const uint8_t* originalMvd = nullptr;
size_t originalMvdLength = 0;
const uint8_t* originalRcd = nullptr;
size_t originalRcdLength = 0;

constexpr uint8_t MDU_VERSION = 1;
constexpr uint16_t MDU_MIN_SIZE = 300;     // this or less: corrupt
constexpr uint16_t MVU_IMPORT_MIN_SIZE = 48;

inline uint16_t recipeId(const recipe_s& r) { return rec_get16(r.Id); }
// Takes raw bytes because recipes in an image follow each other at the file's own recipe size,
// which may differ from sizeof(recipe_s).
inline uint16_t recipeIdAt(const uint8_t* recipe) { return rec_get16(recipe + offsetof(recipe_s, Id)); }
// Ids come in groups of one hundred: 1200 is a real recipe and 1203 a copy of it. Id 0 also counts
// as no copy, so callers that must tell an empty slot from a real recipe test for 0 separately.
inline bool isCopyId(uint16_t id) { return id % 100 != 0; }

// Stops at the terminator or after VARIANT_NAME_SIZE characters, so a name that fills its whole
// field without a terminator still compares correctly.
bool namesEqual32(const char* a, const char* b) { return std::strncmp(a, b, VARIANT_NAME_SIZE) == 0; }

}  // namespace

// ---------------------------------------------------------------- flags

bool mdu_mduChanged() { return mduChanged; }
bool mdu_mvuChanged() { return mvuChanged; }
bool rcu_rcuChanged() { return rcuChanged; }
void mdu_notifyMduChanged() { mduChanged = true; }
void mdu_mduChangesAccepted() { mduChanged = false; }
void mdu_mvuChangesAccepted() { mvuChanged = false; }
void rcu_markChanged(bool changed) { rcuChanged = changed; }

// Keeps the pointer without copying the data: the buffer must stay valid and unchanged until
// another image, or null, is registered. Pointers handed out by mdu_getVariantByIndex lead into
// the same buffer.
void mdu_setOriginalMvd(const uint8_t* data, size_t length) {
    originalMvd = data;
    originalMvdLength = data != nullptr ? length : 0;
}

// Same ownership as for the mvd image: default recipes and variant heads returned later point into
// this buffer.
void rcu_setOriginalRcd(const uint8_t* data, size_t length) {
    originalRcd = data;
    originalRcdLength = data != nullptr ? length : 0;
}

const uint8_t* mdu_getOriginalMvd(size_t* length) {
    if (length != nullptr) *length = originalMvdLength;
    return originalMvd;
}

const uint8_t* rcu_getOriginalRcd(size_t* length) {
    if (length != nullptr) *length = originalRcdLength;
    return originalRcd;
}

// ---------------------------------------------------------------- names

bool config_isValidModelName(const char* name) {
    if (name == nullptr) return false;
    // Only the first MODEL_NAME_LENGTH characters are judged, and whatever follows them is
    // ignored. A shorter name fails at its terminator, which is no letter or digit, so nothing is
    // read beyond it.
    for (int i = 0; i < MODEL_NAME_LENGTH; i++) {
        char c = name[i];
        bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!ok) return false;
    }
    return true;
}

// The field may lack a terminator; at most NAME_COPY_SIZE - 1 characters are taken and one is
// always added. A null field gives an empty text.
void config_copyName(char out[NAME_COPY_SIZE], const char* field32) {
    size_t n = 0;
    if (field32 != nullptr) {
        while (n < NAME_COPY_SIZE - 1 && field32[n] != '\0') n++;
        std::memcpy(out, field32, n);
    }
    out[n] = '\0';
}

// ---------------------------------------------------------------- settings

bool mdu_setMdu(const uint8_t* newMduContent, size_t fileLen, uint32_t* missingNewBytes) {
    if (missingNewBytes != nullptr) *missingNewBytes = 0;
    // A different size is only logged here. Short files are still accepted, because the settings
    // record can grow at its end between versions.
    if (fileLen != MDD_SIZE) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "mdu size is %d instead of %d", static_cast<int>(fileLen), MDD_SIZE);
    }
    // The size test comes first so that the header bytes are read only when they exist. Seen as
    // signed, a variant count of 0 or of 128 and above is rejected as corrupt.
    if (newMduContent == nullptr || fileLen <= MDU_MIN_SIZE ||
        static_cast<int8_t>(newMduContent[offsetof(genericHeader_s, NoOfVariants)]) <= 0) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "MDU file corrupt");
        return false;
    }
    if (newMduContent[offsetof(genericHeader_s, Version)] != MDU_VERSION) {
        // Only the header is taken over, so mdu.header shows the version that was refused while
        // the settings themselves and mduChanged stay as they were.
        std::memcpy(&mdu.header, newMduContent, HEADER_SIZE);
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "Model version mismatch");
        return false;
    }
    size_t n = fileLen < MDD_SIZE ? fileLen : MDD_SIZE;
    std::memcpy(&mdu, newMduContent, n);
    // Bytes beyond a short file keep their former contents. The count reported here is what the
    // caller passes to mdu_appendMdu to fill that tail from a full-size image.
    if (n < MDD_SIZE && missingNewBytes != nullptr) *missingNewBytes = static_cast<uint32_t>(MDD_SIZE - n);

    // Older revisions: 0 -> 1 remaps the primary language, 1 -> 2 marks the
    // machine as tested. Revisions 2 and 3 stay as they are.
    if (mdu.header.ModelRevision == 0) {
        // Language index 2 is dropped: 2 falls back to 0 and higher ones move down by one, so 3
        // becomes 2 and 5 becomes 4, while 0 and 1 stay. Raising the revision keeps the shift from
        // being applied a second time.
        uint8_t lang = mdu.Language1;
        if (lang == 2) {
            lang = 0;
        } else if (lang > 2) {
            lang = static_cast<uint8_t>(lang - 1);
        }
        mdu.Language1 = lang;
        mdu.header.ModelRevision = 1;
    }
    // Not an else branch: a revision 0 file has just been raised to 1 and must pass through this
    // step too, ending at 2 in the same call.
    if (mdu.header.ModelRevision == 1) {
        config_getExternals()->setMachineIsTested(true);
        mdu.header.ModelRevision = 2;
    }
    // Overrides the value from the file on every successful load.
    mdu.DripTrayDetectEnable = 1;
    mduChanged = true;
    return true;
}

// Second step after mdu_setMdu accepted a short file. Needs a complete settings image as source,
// since the tail is copied from the same offset in both; with 20 bytes missing, the last 20 bytes
// of mdd replace the last 20 of mdu.
bool mdu_appendMdu(const uint8_t* mdd, size_t fileLen, uint32_t missingBytes) {
    if (mdd == nullptr || fileLen != MDD_SIZE || missingBytes == 0 || missingBytes > MDD_SIZE) return false;
    diag_logmsg(LOG_CONFIG | LOG_NOTICE, "Appending settings (%db) to mdu", static_cast<int>(missingBytes));
    size_t from = MDD_SIZE - missingBytes;
    std::memcpy(reinterpret_cast<uint8_t*>(&mdu) + from, mdd + from, missingBytes);
    mduChanged = true;
    return true;
}

// ---------------------------------------------------------------- variants

namespace {

// Variants that lie wholly inside an mvd image of this length.
uint16_t variantsHeld(const uint8_t* mvd, size_t length) {
    if (mvd == nullptr || length < HEADER_SIZE) return 0;
    // Whole variants that fit behind the header. An image with room for two and a half variants
    // that claims three yields 2, so an index below the result can be read completely. The claimed
    // count is a byte, so the result never exceeds 255.
    size_t room = (length - HEADER_SIZE) / MVD_VARIANT_SIZE;
    uint8_t claimed = mvd[offsetof(genericHeader_s, NoOfVariants)];
    return static_cast<uint16_t>(room < claimed ? room : claimed);
}

const uint8_t* variantAt(const uint8_t* mvd, uint16_t index) {
    return mvd + HEADER_SIZE + static_cast<size_t>(index) * MVD_VARIANT_SIZE;
}

}  // namespace

bool mdu_setMvuByName(const uint8_t* mvdData, const char* variantName, size_t size) {
    if (mvdData == nullptr || size < HEADER_SIZE) return false;
    uint8_t fileVariants = mvdData[offsetof(genericHeader_s, NoOfVariants)];
    // Searching by name applies only when the file does not hold exactly one variant. A
    // single-variant file is loaded whatever its name, and without a name the first variant is
    // taken.
    if (fileVariants != 1 && variantName != nullptr) {
        std::memcpy(&mvu.header, mvdData, HEADER_SIZE);
        // The mvu record has room for one variant, so the count copied from a larger file must be
        // corrected.
        mvu.header.NoOfVariants = 1;
        uint16_t held = variantsHeld(mvdData, size);
        for (uint16_t i = 0; i < held; i++) {
            const uint8_t* v = variantAt(mvdData, i);
            if (namesEqual32(reinterpret_cast<const char*>(v), variantName)) {
                std::memcpy(&mvu.variant, v, MVD_VARIANT_SIZE);
                mvuChanged = true;
                return true;
            }
        }
        return false;
    }
    if (fileVariants != 1) {
        // The first variant follows the header directly, so copying MVU_SIZE bytes takes header
        // and variant together. Unlike the single-variant case below, a short image is refused.
        if (size < MVU_SIZE) return false;
        std::memcpy(&mvu, mvdData, MVU_SIZE);
        mvu.header.NoOfVariants = 1;
        mvuChanged = true;
        return true;
    }
    if (size != MVU_SIZE) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "MVU size is %d instead of %d", static_cast<int>(size), MVU_SIZE);
    }
    std::memcpy(&mvu, mvdData, size < MVU_SIZE ? size : MVU_SIZE);
    mvu.header.NoOfVariants = 1;
    mvuChanged = true;
    return true;
}

bool mdu_setMvuByIndexInMvd(uint16_t index) {
    // Also covers the case without a registered image, where the number held is 0 and no index
    // passes.
    if (index >= variantsHeld(originalMvd, originalMvdLength)) return false;
    std::memcpy(&mvu.header, originalMvd, HEADER_SIZE);
    std::memcpy(&mvu.variant, variantAt(originalMvd, index), MVD_VARIANT_SIZE);
    mvu.header.NoOfVariants = 1;
    mvuChanged = true;
    return true;
}

bool mdu_importMvu(const uint8_t* data, size_t size) {
    if (size != MVU_SIZE) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "mvbu size is %d instead of %d", static_cast<int>(size), MVU_SIZE);
    }
    if (data == nullptr || size < MVU_IMPORT_MIN_SIZE) return false;
    size_t n = size < MVU_SIZE ? size : MVU_SIZE;
    // Cleared first so that a short import leaves zeros behind its last byte instead of remains of
    // the previous variant.
    std::memset(&mvu, 0, sizeof mvu);
    std::memcpy(&mvu, data, n);
    mvuChanged = true;
    return true;
}

uint8_t mdu_getNoOfVariants() { return static_cast<uint8_t>(variantsHeld(originalMvd, originalMvdLength)); }

// The result points into the registered image, not into mvu, and is valid only as long as that
// image is.
const modelVariantMvd_s* mdu_getVariantByIndex(uint16_t index) {
    if (index >= variantsHeld(originalMvd, originalMvdLength)) return nullptr;
    return reinterpret_cast<const modelVariantMvd_s*>(variantAt(originalMvd, index));
}

const char* mdu_getAvailableVariantName(uint16_t index) {
    // One shared buffer: the next call with a valid index overwrites the name returned before.
    static char name[NAME_COPY_SIZE];
    const modelVariantMvd_s* v = mdu_getVariantByIndex(index);
    if (v == nullptr) return "unknown";
    config_copyName(name, v->VariantName);
    return name;
}

// ---------------------------------------------------------------- machine and limits

bool mda_setMda(const uint8_t* data, size_t size) {
    if (data == nullptr) return false;
    if (size != MDA_SIZE) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "mda size is %d instead of %d", static_cast<int>(size), MDA_SIZE);
    }
    std::memcpy(&mda, data, size < MDA_SIZE ? size : MDA_SIZE);
    // Minutes to seconds: a PinCodeValidTime of 5 gives 300.
    mda_pinCodeValidSeconds = 60u * mda.PinCodeValidTime;
    return true;
}

bool mdm_setMdm(const uint8_t* data, size_t size) {
    if (data == nullptr) return false;
    if (size != MDM_SIZE) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "mdm size is %d instead of %d", static_cast<int>(size), MDM_SIZE);
    }
    // A short image replaces only the front of the record; the limits behind it keep their former
    // values.
    std::memcpy(&mdm, data, size < MDM_SIZE ? size : MDM_SIZE);
    return true;
}

// ---------------------------------------------------------------- recipe files

uint16_t rcd_recipeSizeOf(uint8_t variantRevisionRecipeSize) {
    // The byte has two meanings: up to RCD_MAX_REVISION it is a revision and the recipes have the
    // current size, above that it is the recipe size itself. The result is therefore never 0,
    // which the division in rcd_getBlock relies on.
    return variantRevisionRecipeSize > RCD_MAX_REVISION ? variantRevisionRecipeSize : RECIPE_SIZE;
}

bool rcd_getBlock(const uint8_t* rcd, size_t length, uint16_t index, T_RCD_BLOCK* out) {
    if (rcd == nullptr || length < RCU_HEAD_SIZE) return false;
    uint8_t blocks = rcd[offsetof(genericHeader_s, NoOfVariants)];
    if (index >= blocks) return false;
    const rcdVariant_s* first = reinterpret_cast<const rcdVariant_s*>(rcd + HEADER_SIZE);
    // The recipe size is read from the first block and used for all blocks of the file.
    uint16_t size = rcd_recipeSizeOf(first->VariantRevisionRecipeSize);
    size_t offset = HEADER_SIZE;
    // Blocks have no offset table, so each one is reached by stepping over those before it. The
    // loop needs no end condition: it returns at the wanted index or when the data runs out.
    for (uint16_t i = 0;; i++) {
        if (offset + RCD_VARIANT_SIZE > length) return false;
        const rcdVariant_s* head = reinterpret_cast<const rcdVariant_s*>(rcd + offset);
        size_t body = static_cast<size_t>(head->NrRecipes) * size;
        size_t start = offset + RCD_VARIANT_SIZE;
        if (i == index) {
            if (out != nullptr) {
                // The wanted block itself may be cut off: with 250 bytes left, a recipe size of
                // 100 and 3 recipes claimed, recipesHeld is 2. Callers must loop over recipesHeld,
                // not head->NrRecipes.
                size_t held = (length - start) / size;
                out->head = head;
                out->recipes = rcd + start;
                out->recipeSize = size;
                out->recipesHeld = static_cast<uint8_t>(held < head->NrRecipes ? held : head->NrRecipes);
            }
            return true;
        }
        // A block that runs past the end hides every later one.
        if (start + body > length) return false;
        offset = start + body;
    }
}

bool rcd_findBlockByName(const uint8_t* rcd, size_t length, const char* name, T_RCD_BLOCK* out) {
    if (rcd == nullptr || name == nullptr || length < HEADER_SIZE) return false;
    uint8_t blocks = rcd[offsetof(genericHeader_s, NoOfVariants)];
    for (uint16_t i = 0; i < blocks; i++) {
        T_RCD_BLOCK b;
        // When one block cannot be reached, neither can any later one, so the search ends here.
        if (!rcd_getBlock(rcd, length, i, &b)) return false;
        if (namesEqual32(b.head->VariantName, name)) {
            if (out != nullptr) *out = b;
            return true;
        }
    }
    return false;
}

const rcdVariant_s* rcd_getVariantInRcd(uint16_t index) {
    T_RCD_BLOCK b;
    return rcd_getBlock(originalRcd, originalRcdLength, index, &b) ? b.head : nullptr;
}

const rcdVariant_s* rcd_getVariantByName(const uint8_t* rcd, size_t length, const char* name) {
    T_RCD_BLOCK b;
    return rcd_findBlockByName(rcd, length, name, &b) ? b.head : nullptr;
}

// Searches in the variant named by rcu.variant, which must therefore be filled in before the call.
// The result points into the original image and has *size bytes, which may be fewer or more than
// RECIPE_SIZE, so callers clip their copy.
const uint8_t* rcu_getDefaultRecipe(uint16_t id, uint16_t* size) {
    char variant[NAME_COPY_SIZE];
    config_copyName(variant, rcu.variant.VariantName);
    // A copy shares the default of its real recipe: 1203 / 100 * 100 gives 1200.
    uint16_t baseId = static_cast<uint16_t>(id / 100 * 100);
    T_RCD_BLOCK b;
    if (rcd_findBlockByName(originalRcd, originalRcdLength, rcu.variant.VariantName, &b)) {
        for (uint16_t i = 0; i < b.recipesHeld; i++) {
            const uint8_t* r = b.recipes + static_cast<size_t>(i) * b.recipeSize;
            // A recipe shorter than its Id field has no Id to match.
            if (b.recipeSize >= offsetof(recipe_s, Id) + 2 && recipeIdAt(r) == baseId) {
                if (size != nullptr) *size = b.recipeSize;
                return r;
            }
        }
    }
    diag_logmsg(LOG_CONFIG | LOG_WARNING, "Recipe %d not found for RCD variant %s", baseId, variant);
    if (size != nullptr) *size = 0;
    return nullptr;
}

uint32_t rcd_getRcuLength() {
    // Limited to the room in rcu so that the length never reaches past the record, whatever count
    // it holds.
    uint32_t n = rcu.variant.NrRecipes;
    if (n > RCU_MAX_RECIPES) n = RCU_MAX_RECIPES;
    return RCU_HEAD_SIZE + RECIPE_SIZE * n;
}

uint32_t rcu_getRcuSize() { return rcd_getRcuLength(); }

namespace {

// Loads the variant block into rcu behind its header. fileRev is the
// revision of the file, ramRev the revision of what rcu held before.
void loadVariantRcd(const T_RCD_BLOCK& block, uint8_t oldRevision, uint8_t newRevision) {
    // Must come before the recipe loop, because rcu_getDefaultRecipe finds the variant through
    // this name.
    std::memcpy(&rcu.variant, block.head, RCD_VARIANT_SIZE);
    char variant[NAME_COPY_SIZE];
    config_copyName(variant, rcu.variant.VariantName);

    // Never more recipes than the file holds or rcu has room for.
    uint8_t count = block.recipesHeld;
    if (count < block.head->NrRecipes) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "RCD variant %s holds %d of %d recipes", variant, count,
                    block.head->NrRecipes);
    }
    if (count > RCU_MAX_RECIPES) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "RCD variant %s: %d recipes dropped, room for %d", variant,
                    count - RCU_MAX_RECIPES, RCU_MAX_RECIPES);
        count = RCU_MAX_RECIPES;
    }
    rcu.variant.NrRecipes = count;

    uint16_t srcSize = block.recipeSize;
    uint16_t copySize = srcSize < RECIPE_SIZE ? srcSize : RECIPE_SIZE;
    // Updating is needed when the file's recipes are shorter than the current layout or its
    // revision is older than that of the rcu contents being replaced.
    bool update = copySize < RECIPE_SIZE || oldRevision < newRevision;
    if (update) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING,
                    "updating recipes. Current size, revision = %d, %d. New size, revision: %d, %d", srcSize,
                    oldRevision, RECIPE_SIZE, newRevision);
    }

    // dest runs separately from s because kept recipes can take slots in between. With 100, 200,
    // 300 in rcu and 100, 200, 301 in the file, 301 meets 300 in the third slot, steps over it and
    // lands in the fourth; NrRecipes goes from 3 to 4.
    int dest = 0;
    for (uint8_t s = 0; s < count && dest < RCU_MAX_RECIPES; s++) {
        const uint8_t* source = block.recipes + static_cast<size_t>(s) * srcSize;
        uint8_t work[RECIPE_SIZE];
        std::memset(work, 0, sizeof work);
        uint16_t sourceId = copySize >= offsetof(recipe_s, Id) + 2 ? recipeIdAt(source) : 0;
        if (update) {
            uint16_t defaultSize = 0;
            const uint8_t* def = rcu_getDefaultRecipe(sourceId, &defaultSize);
            // The default goes in first and the file's recipe over it, so fields that a short
            // recipe lacks get the default's values, or zeros when no default is found.
            if (def != nullptr) std::memcpy(work, def, defaultSize < RECIPE_SIZE ? defaultSize : RECIPE_SIZE);
        }
        if (isCopyId(sourceId)) {
            // Real recipes already in rcu stay in front of the copies.
            while (dest < RCU_MAX_RECIPES && recipeId(rcu.recipes[dest]) != 0 &&
                   !isCopyId(recipeId(rcu.recipes[dest])) && rcu.variant.NrRecipes < RCU_MAX_RECIPES) {
                rcu.variant.NrRecipes++;
                dest++;
            }
            if (dest >= RCU_MAX_RECIPES) break;
        }
        std::memcpy(work, source, copySize);
        if (update) {
            recipe_s* w = reinterpret_cast<recipe_s*>(work);
            // Still the old recipe of this slot; its fields must be taken before the copy below
            // overwrites it.
            const recipe_s& slot = rcu.recipes[dest];
            if (copySize < offsetof(recipe_s, veganIconHorizontal)) w->byPassEnabled = slot.byPassEnabled;
            // A revision 0 file loaded over newer contents does not decide these three fields;
            // they stay as rcu had them.
            if (oldRevision < newRevision && oldRevision == 0) {
                w->byPassEnabled = slot.byPassEnabled;
                w->leftRecipeIcon = slot.leftRecipeIcon;
                w->rightRecipeIcon = slot.rightRecipeIcon;
            }
        }
        std::memcpy(&rcu.recipes[dest], work, RECIPE_SIZE);
        dest++;
    }
    // Recipes already in rcu behind the loaded ones are kept.
    while (dest < RCU_MAX_RECIPES && recipeId(rcu.recipes[dest]) != 0 && rcu.variant.NrRecipes < RCU_MAX_RECIPES) {
        rcu.variant.NrRecipes++;
        dest++;
    }
    // The recipes now have the current layout whatever the source used, so the size stored with
    // them must say so when this record is read again.
    rcu.variant.VariantRevisionRecipeSize = RECIPE_SIZE;
    rcuChanged = true;
}

}  // namespace

bool rcd_setRcuByName(const uint8_t* rcdContent, size_t length, const char* requestedVariant) {
    if (rcdContent == nullptr || length < RCU_HEAD_SIZE) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "RCD file corrupt");
        return false;
    }
    // Read before the header is overwritten in the next step; otherwise both revisions would come
    // from the file and no update would be detected.
    uint8_t ramRev = rcu.header.ModelRevision;
    std::memcpy(&rcu.header, rcdContent, HEADER_SIZE);
    rcu.header.NoOfVariants = 1;
    uint8_t fileRev = rcdContent[offsetof(genericHeader_s, ModelRevision)];
    uint8_t blocks = rcdContent[offsetof(genericHeader_s, NoOfVariants)];

    T_RCD_BLOCK block;
    // With a single block, or without a requested name, the first block is used and its name is
    // not compared.
    if (blocks > 1 && requestedVariant != nullptr) {
        if (!rcd_findBlockByName(rcdContent, length, requestedVariant, &block)) {
            char name[NAME_COPY_SIZE];
            config_copyName(name, requestedVariant);
            diag_logmsg(LOG_CONFIG | LOG_WARNING, "Variant %s not found in RCD", name);
            return false;
        }
    } else if (!rcd_getBlock(rcdContent, length, 0, &block)) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "RCD file corrupt");
        return false;
    }
    loadVariantRcd(block, fileRev, ramRev);
    return true;
}

bool rcd_setRcuByIndexInRcd(uint16_t index) {
    // Clearing first leaves no old recipes for loadVariantRcd to keep or merge, so the result
    // holds the file's recipes alone. When the index is not found, rcu stays empty.
    std::memset(&rcu, 0, sizeof rcu);
    T_RCD_BLOCK block;
    if (!rcd_getBlock(originalRcd, originalRcdLength, index, &block)) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "Variant not found in RCD");
        return false;
    }
    // The header too: a stored "user.rcu" must name its model.
    std::memcpy(&rcu.header, originalRcd, HEADER_SIZE);
    rcu.header.NoOfVariants = 1;
    // With 0 as the revision of the former contents no file counts as older, so only short recipes
    // cause an update.
    loadVariantRcd(block, originalRcd[offsetof(genericHeader_s, ModelRevision)], 0);
    return true;
}

bool rcu_loadVariantDefaults(const char* variantName) {
    // Unlike a direct call of rcd_setRcuByName, this discards the recipes in rcu and its revision,
    // so nothing of the user's changes survives in the loaded defaults.
    std::memset(&rcu, 0, sizeof rcu);
    return rcd_setRcuByName(originalRcd, originalRcdLength, variantName);
}
