// The recipe list of rcu: lookups, copies and sorting.
#include <cstring>

#include "config/modelFiles.h"
#include "config/recipes.h"
#include "src/diagLog.h"

namespace {

uint8_t listLength() {
    // NrRecipes comes from the stored record and may exceed the array. Clamping it here keeps the
    // loops in this file inside rcu.recipes.
    uint8_t n = rcu.variant.NrRecipes;
    return n < RCU_MAX_RECIPES ? n : static_cast<uint8_t>(RCU_MAX_RECIPES);
}

bool isReal(const recipe_t& r) { return r.Function == 0 && rec_get16(r.Id) != 0; }

// Copy preparation: its own Id, no cup sizes, no links, no PLU codes.
void prepareCopy(recipe_t* copy, uint16_t originalId, uint8_t number) {
    // Originals have Ids that are multiples of 100 and a copy adds its number, so copy 3 of recipe
    // 1200 gets Id 1203. The original Id passed in must already be rounded down.
    rec_set16(copy->Id, static_cast<uint16_t>(originalId + number));
    copy->CupSizes = 0;
    copy->veganRecipeLink = 0;
    copy->StandardDecaf = 0;
    copy->AdditiveSugar = 0;
    copy->AdditiveMilk = 0;
    rec_set16(copy->pluCodeSmall, 0);
    rec_set16(copy->pluCodeNormal, 0);
    rec_set16(copy->pluCodeLarge, 0);
}

}  // namespace

// Returns the stored count as it is, without the clamp of listLength. Use rcu_getRecipeForEditing,
// which returns nullptr past the end, to reach the entries.
uint8_t recipe_getNrRecipes() { return rcu.variant.NrRecipes; }

recipe_t* rcu_getRecipeForEditing(uint8_t i) { return i < listLength() ? &rcu.recipes[i] : nullptr; }

const recipe_t* recipe_getRecipeByOrderInRCU(uint8_t i) { return rcu_getRecipeForEditing(i); }

uint8_t recipe_getNrOfRealRecipes(bool includeCopies) {
    uint8_t n = 0;
    for (uint8_t i = 0; i < listLength(); i++) {
        const recipe_t& r = rcu.recipes[i];
        if (isReal(r) && (includeCopies || !recipe_isCopiedRecipe(&r))) n++;
    }
    return n;
}

// n is zero-based and counts real recipes, copies included, so it differs from the array index as
// soon as an entry with another Function or a zero Id comes first.
recipe_t* recipe_getRealRecipeInRCU(uint8_t n) {
    for (uint8_t i = 0; i < listLength(); i++) {
        if (!isReal(rcu.recipes[i])) continue;
        if (n == 0) return &rcu.recipes[i];
        n--;
    }
    return nullptr;
}

// Stops at the first copy, so the result is the number of originals as long as the copies stand
// behind them. rcd_insertCopyOf keeps that order by appending.
uint8_t recipe_getNoOfOriginalRecipes() {
    uint8_t n = 0;
    while (n < listLength() && !recipe_isCopiedRecipe(&rcu.recipes[n])) n++;
    return n;
}

recipe_t* recipe_getRecipeByPosition(uint8_t pos) {
    if (pos == 0) return nullptr;
    for (uint8_t i = 0; i < listLength(); i++) {
        if (rcu.recipes[i].ScreenPosition == pos) return &rcu.recipes[i];
    }
    return nullptr;
}

recipe_t* recipe_getRecipeById(uint8_t n) {
    if (n == 0) return nullptr;
    // Recipe number 12 stands for Id 1200, so this finds originals and not their copies. The
    // largest uint8_t gives 25500, which still fits.
    uint16_t id = static_cast<uint16_t>(n * 100);
    for (uint8_t i = 0; i < listLength(); i++) {
        if (rec_get16(rcu.recipes[i].Id) == id) return &rcu.recipes[i];
    }
    return nullptr;
}

int recipe_getRCUindexById(uint16_t id) {
    for (uint8_t i = 0; i < listLength(); i++) {
        if (rec_get16(rcu.recipes[i].Id) == id) return i;
    }
    return -1;
}

T_RECIPE_INDEX recipe_getCopiedRecipeIndex(const recipe_t* recipe) {
    if (!recipe_isCopiedRecipe(recipe)) return 0;
    // Copy numbers start at 1 while the index is zero-based: copy 3 becomes 2 with the copy bit
    // set. The bit keeps it apart from the index of an original.
    return static_cast<T_RECIPE_INDEX>(RECIPE_INDEX_COPY_BIT | ((recipe_getCopyIndex(recipe) - 1) & RECIPE_INDEX_MASK));
}

const recipe_t* recipe_getRecipeByCopyIndex(uint8_t n) {
    if (n == 0) return nullptr;
    for (uint8_t i = 0; i < listLength(); i++) {
        if (recipe_getCopyIndex(&rcu.recipes[i]) == n) return &rcu.recipes[i];
    }
    return nullptr;
}

void rcu_insertionSortRecipeIDs(uint8_t* indexes, uint8_t count, bool (*comesAfter)(uint8_t a, uint8_t b)) {
    if (indexes == nullptr) return;
    for (uint8_t i = 1; i < count; i++) {
        uint8_t v = indexes[i];
        int j = i - 1;
        // Moves larger entries up until v fits. A comesAfter that returns false for equal entries
        // keeps their order; without one, the values are sorted ascending. j is an int because it
        // reaches -1 when v belongs at the front.
        while (j >= 0 && (comesAfter != nullptr ? comesAfter(indexes[j], v) : indexes[j] > v)) {
            indexes[j + 1] = indexes[j];
            j--;
        }
        indexes[j + 1] = v;
    }
}

// ---------------------------------------------------------------- copies

uint8_t rcd_getNextCopyIndex() {
    // Marks the numbers in use and returns the lowest free one, so with copies 1 and 3 present the
    // next is 2. Slot 0 stays unmarked because 0 is the answer for no free number.
    bool used[RECIPE_MAX_COPIES + 1] = {};
    for (uint8_t i = 0; i < listLength(); i++) {
        uint8_t n = recipe_getCopyIndex(&rcu.recipes[i]);
        if (n >= 1 && n <= RECIPE_MAX_COPIES) used[n] = true;
    }
    for (uint8_t n = 1; n <= RECIPE_MAX_COPIES; n++) {
        if (!used[n]) return n;
    }
    return 0;
}

recipe_t* rcd_insertCopyOf(const uint8_t* source, uint16_t size) {
    uint8_t number = rcd_getNextCopyIndex();
    uint8_t at = rcu.variant.NrRecipes;
    if (number == 0 || source == nullptr || at >= RECIPE_COPY_LIMIT) return nullptr;
    diag_logmsg(LOG_CONFIG | LOG_WARNING, "Adding copy #%d at position %d", number, at);
    recipe_t work;
    std::memset(&work, 0, sizeof work);
    // The zeroed work record leaves the tail of a shorter image at 0, and the size limit stops a
    // longer one from overrunning it.
    std::memcpy(&work, source, size < RECIPE_SIZE ? size : RECIPE_SIZE);
    // Integer division drops the copy number, so copying copy 1203 again yields another copy of
    // 1200.
    uint16_t originalId = static_cast<uint16_t>(rec_get16(work.Id) / 100 * 100);
    prepareCopy(&work, originalId, number);
    rcu.recipes[at] = work;
    rcu.variant.NrRecipes = static_cast<uint8_t>(at + 1);
    rcuChanged = true;
    return &rcu.recipes[at];
}

recipe_t* rcd_insertCopy(const recipe_t* source) {
    return rcd_insertCopyOf(reinterpret_cast<const uint8_t*>(source), RECIPE_SIZE);
}

bool rcd_removeCopy(uint16_t id) {
    int index = recipe_getRCUindexById(id);
    if (index < 0) return false;
    uint8_t last = static_cast<uint8_t>(listLength() - 1);
    // The last entry fills the gap, so the list stays dense but its order changes. Indexes and
    // pointers to the last entry held from before are stale afterwards.
    if (index != last) rcu.recipes[index] = rcu.recipes[last];
    std::memset(&rcu.recipes[last], 0, sizeof rcu.recipes[last]);
    rcu.variant.NrRecipes = last;
    rcuChanged = true;
    return true;
}

bool rcd_areThereCopiedRecipes() {
    uint8_t n = listLength();
    // Looking at the last entry is enough because copies are appended behind the originals.
    return n > 0 && recipe_isCopiedRecipe(&rcu.recipes[n - 1]);
}

bool rcd_reloadOriginalRecipe(recipe_t* recipe) {
    if (recipe == nullptr) return false;
    uint16_t id = recipe_getId(recipe);
    uint16_t size = 0;
    const uint8_t* factory = rcu_getDefaultRecipe(id, &size);
    if (factory == nullptr || size == 0) {
        diag_logmsg(LOG_CONFIG | LOG_WARNING, "Recipe with Id %d not found in RCD", id);
        return false;
    }
    // The position and the copy number must be taken before the factory image overwrites the
    // record. A copy then gets its own Id and cleared links again through prepareCopy, and either
    // kind keeps its place on the screen.
    uint8_t position = recipe->ScreenPosition;
    uint8_t number = static_cast<uint8_t>(id % 100);
    std::memcpy(recipe, factory, size < RECIPE_SIZE ? size : RECIPE_SIZE);
    if (number != 0) prepareCopy(recipe, static_cast<uint16_t>(id - number), number);
    recipe->ScreenPosition = position;
    rcuChanged = true;
    return true;
}
