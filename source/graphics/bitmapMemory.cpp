// The bitmap pool: first fit over a chain of blocks, with merging on release.
#include "graphics/bitmapMemory.h"

#include "graphics/surfaces.h"

#include <cstring>

// Hands out blocks of one static array to images. The blocks form a doubly linked chain in address
// order without gaps, so a block's size follows from the distance to addressNext. A used block
// points back at the reference that holds it, a free one has a null owner, and allocating,
// releasing, clearing and swapping keep both directions in step. The last block stays free:
// allocation splits new blocks off it, and release merges free neighbours.
alignas(T_BITMAP) uint8_t bitmapMemory[BITMAP_MEMORY_SIZE];

static_assert(BITMAP_MEMORY_SIZE % BITMAP_BLOCK_ALIGN == 0, "pool size must be a multiple of the block alignment");

namespace {

T_BITMAP* firstBlock() { return reinterpret_cast<T_BITMAP*>(bitmapMemory); }

// One past the pool, so it is compared with but never dereferenced.
T_BITMAP* endMarker() { return reinterpret_cast<T_BITMAP*>(bitmapMemory + BITMAP_MEMORY_SIZE); }

uintptr_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

void makeSingleFreeBlock() {
    T_BITMAP* first = firstBlock();
    first->addressNext = endMarker();
    first->addressPrevious = nullptr;
    first->owner = nullptr;
    first->prerenderedSurface = nullptr;
}

// The block header of a bitmap that a reference holds, checked to lie in the pool.
bool isPoolBlock(const T_BITMAP* block) {
    return block != nullptr && addr(block) >= addr(bitmapMemory) &&
           addr(block) + BITMAP_BLOCK_HEADER_SIZE <= addr(endMarker()) &&
           (addr(block) - addr(bitmapMemory)) % BITMAP_BLOCK_ALIGN == 0;
}

}  // namespace

void bitmapMemory_InitMemory() {
    // Called again over live bitmaps, their owners and surfaces are let go first.
    if (firstBlock()->addressNext != nullptr) {
        // This must precede the zeroing, which wipes the owner and surface pointers it needs.
        bitmapMemory_ClearMemory();
    }
    std::memset(bitmapMemory, 0, sizeof bitmapMemory);
    makeSingleFreeBlock();
}

T_BITMAP* bitmapMemory_first() { return firstBlock(); }

const T_BITMAP* bitmapMemory_end() { return endMarker(); }

uint32_t bitmapMemory_capacity(const T_BITMAP* block) {
    return static_cast<uint32_t>(addr(block->addressNext) - addr(block) - BITMAP_BLOCK_HEADER_SIZE);
}

// Takes the first free block that fits, walking from the start. The payload keeps its earlier
// bytes, so the caller fills in the image header. A bitmap that *owner still holds must be
// released beforehand, because the reference is overwritten here.
T_BITMAP* bitmapMemory_Allocate(T_BITMAP** owner, uint32_t size) {
    if (owner == nullptr) {
        return nullptr;
    }
    // An uninitialised pool (all zero) is set up on first use.
    if (firstBlock()->addressNext == nullptr) {
        makeSingleFreeBlock();
    }
    // Rounded to the block alignment (in 64 bits, so no request wraps).
    const uint64_t rounded = (static_cast<uint64_t>(size) + BITMAP_BLOCK_ALIGN - 1) / BITMAP_BLOCK_ALIGN *
                             BITMAP_BLOCK_ALIGN;
    T_BITMAP* block = firstBlock();
    T_BITMAP* taken = nullptr;
    while (block != endMarker()) {
        const bool isLast = block->addressNext == endMarker();
        if (block->owner == nullptr) {
            if (!isLast) {
                if (bitmapMemory_capacity(block) >= rounded) {
                    taken = block;  // used whole, the slack stays with it
                    break;
                }
            } else if (rounded + BITMAP_BLOCK_HEADER_SIZE <= bitmapMemory_capacity(block)) {
                // Splits the last block. With 8-byte pointers the block header takes 32 bytes and
                // a request of 45 rounds up to 48, so the new free block starts 32 + 48 = 80 bytes
                // further on. The test above leaves room for its header, though its payload may be
                // empty.
                auto* rest = reinterpret_cast<T_BITMAP*>(reinterpret_cast<uint8_t*>(block) +
                                                         BITMAP_BLOCK_HEADER_SIZE + rounded);
                rest->addressNext = endMarker();
                rest->addressPrevious = block;
                rest->owner = nullptr;
                rest->prerenderedSurface = nullptr;
                block->addressNext = rest;
                taken = block;
                break;
            }
        }
        block = block->addressNext;
    }
    if (taken == nullptr) {
        return nullptr;
    }
    taken->owner = owner;
    taken->prerenderedSurface = nullptr;
    *owner = taken;
    return taken;
}

void bitmapMemory_Release(T_BITMAP** ref) {
    if (ref == nullptr || *ref == nullptr) {
        return;
    }
    T_BITMAP* b = *ref;
    if (!isPoolBlock(b)) {
        *ref = nullptr;
        return;
    }
    if (b->owner != nullptr) {
        *b->owner = nullptr;
    }
    *ref = nullptr;
    // Owner and surface are dealt with before merging, since afterwards this header may lie inside
    // the previous block's payload, where no walk of the chain reaches it.
    b->owner = nullptr;
    gfxSurface_destroy(b->prerenderedSurface);
    b->prerenderedSurface = nullptr;

    // The following block is absorbed first, so that a free previous block takes over both in one
    // step below.
    T_BITMAP* next = b->addressNext;
    if (next != endMarker() && next->owner == nullptr) {
        b->addressNext = next->addressNext;
        if (b->addressNext != endMarker()) {
            b->addressNext->addressPrevious = b;
        }
    }
    T_BITMAP* previous = b->addressPrevious;
    if (previous != nullptr && previous->owner == nullptr) {
        previous->addressNext = b->addressNext;
        if (previous->addressNext != endMarker()) {
            previous->addressNext->addressPrevious = previous;
        }
    }
}

// Lets go of owners and surfaces while the chain is still intact, and only then rewrites the first
// header to span the whole pool. The pixel bytes are not wiped.
void bitmapMemory_ClearMemory() {
    T_BITMAP* block = firstBlock();
    if (block->addressNext == nullptr) {
        makeSingleFreeBlock();
        return;
    }
    while (block != endMarker()) {
        if (block->owner != nullptr) {
            *block->owner = nullptr;
            block->owner = nullptr;
        }
        gfxSurface_destroy(block->prerenderedSurface);
        block->prerenderedSurface = nullptr;
        block = block->addressNext;
    }
    makeSingleFreeBlock();
}

void bitmapMemory_swapImages(T_BITMAP** a, T_BITMAP** b) {
    if (a == nullptr || b == nullptr || *a == nullptr || *b == nullptr || a == b) {
        return;
    }
    T_BITMAP* blockA = *a;
    T_BITMAP* blockB = *b;
    // Each surface stays with its own block: it wraps that block's pixels.
    blockA->owner = b;
    blockB->owner = a;
    *a = blockB;
    *b = blockA;
}

uint8_t* bitmapMemory_getPixelData(const T_IMAGE_HEADER* image) {
    if (image == nullptr) {
        return nullptr;
    }
    auto* base = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(image));
    switch (image->colorMode) {
    case COLOR_MODE_ALPHA8:
        return base + IMAGE_HEADER_SIZE;
    case COLOR_MODE_PALETTE:
    case COLOR_MODE_PALETTE4:
        // nrColors is the entry count minus one: with 255 the palette takes 4 * 256 = 1024 bytes
        // and the indices begin at 20 + 1024 = 1044.
        return base + IMAGE_DATA_OFFSET + 4u * (image->nrColors + 1u);
    default:
        return base + IMAGE_DATA_OFFSET;
    }
}
