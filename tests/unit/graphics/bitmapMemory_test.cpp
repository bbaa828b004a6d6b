// The bitmap pool: chains of blocks after tables of operations.
#include "graphics/bitmap.h"
#include "graphics/bitmapMemory.h"
#include "graphics/surfaces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Every block costs this many bytes in front of its payload, so a block after one of capacity c
// starts H + c further on.
constexpr uint32_t H = BITMAP_BLOCK_HEADER_SIZE;
constexpr uint32_t POOL = BITMAP_MEMORY_SIZE;
// Four bytes per pixel plus 24 in front: 2457600 + 24 = 2457624.
constexpr uint32_t FULL_SCREEN = 24 + 4 * 600 * 1024;  // a 600 x 1024 mode-0 image
// Same number as NONE but used in another column: FREE stands for the owner, NONE for the previous
// offset.
constexpr int FREE = -1;
constexpr int NONE = -1;

// The capacity expected for a request. With an alignment of 8, a request of 13 gives 20 / 8 * 8 =
// 16, and 0 stays 0.
uint32_t roundUp(uint32_t size) { return (size + BITMAP_BLOCK_ALIGN - 1) / BITMAP_BLOCK_ALIGN * BITMAP_BLOCK_ALIGN; }

enum Op { ALLOC, RELEASE, CLEAR, SWAP };
struct Step {
    Op op;
    int ref;        // index into the test's references
    uint32_t size;  // ALLOC: requested size; SWAP: the second reference
    bool ok;        // ALLOC: whether a block is expected
};

// A snapshot of one block with offsets in place of pointers, so that a whole chain can be written
// down as a table and compared.
struct Block {
    uint32_t offset;    // from the pool start
    int owner;          // reference index, FREE for a free block
    uint32_t capacity;  // payload bytes
    // Signed and wider than the offsets, so that NONE cannot collide with a real one.
    int64_t previous;   // offset of the previous block, NONE for the first
};

// Runs tables of operations on a fresh pool and compares the resulting chain. The pool stores the
// address of the reference that owns a block and writes through it, so the references are members
// that stay in place for the whole test.
struct PoolTest : ::testing::Test {
    T_BITMAP* refs[8] = {};

    void SetUp() override { bitmapMemory_InitMemory(); }

    static uint32_t offsetOf(const void* p) {
        return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(p) - bitmapMemory);
    }

    int ownerIndex(const T_BITMAP* block) {
        if (block->owner == nullptr) {
            return FREE;
        }
        for (int i = 0; i < 8; i++) {
            if (block->owner == &refs[i]) {
                return i;
            }
        }
        // A value no table contains, so a block owned by some other pointer shows up as a
        // mismatch.
        return -100;
    }

    void run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            switch (s.op) {
            case ALLOC: {
                // The reference is passed by address: the pool fills it on success and remembers
                // it as the block's owner.
                T_BITMAP* got = bitmapMemory_Allocate(&refs[s.ref], s.size);
                EXPECT_EQ(got != nullptr, s.ok) << "allocation of " << s.size;
                if (s.ok) {
                    EXPECT_EQ(refs[s.ref], got);
                }
                break;
            }
            case RELEASE:
                bitmapMemory_Release(&refs[s.ref]);
                EXPECT_EQ(refs[s.ref], nullptr);
                break;
            case CLEAR:
                bitmapMemory_ClearMemory();
                break;
            case SWAP:
                bitmapMemory_swapImages(&refs[s.ref], &refs[s.size]);
                break;
            }
        }
    }

    // Walks the blocks in address order and checks the links on the way: each must point back to
    // the one before it, and an owner must hold exactly this block.
    std::vector<Block> chain() {
        std::vector<Block> out;
        const T_BITMAP* previous = nullptr;
        for (T_BITMAP* b = bitmapMemory_first(); b != bitmapMemory_end(); b = b->addressNext) {
            EXPECT_EQ(b->addressPrevious, previous) << "at offset " << offsetOf(b);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(T_BITMAP), 0u);
            if (b->owner != nullptr) {
                EXPECT_EQ(*b->owner, b) << "owner does not hold its block";
            }
            out.push_back({offsetOf(b), ownerIndex(b), bitmapMemory_capacity(b),
                           b->addressPrevious ? static_cast<int64_t>(offsetOf(b->addressPrevious)) : NONE});
            previous = b;
            // Stops a chain that loops back on itself, which would otherwise hang the test.
            if (out.size() > 1000) {
                ADD_FAILURE() << "chain does not end";
                break;
            }
        }
        return out;
    }

    void expectChain(const std::vector<Block>& expected) {
        const std::vector<Block> got = chain();
        // Ends the comparison on a length mismatch, since the loop indexes both lists.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].offset, expected[i].offset) << "block " << i;
            EXPECT_EQ(got[i].owner, expected[i].owner) << "block " << i;
            EXPECT_EQ(got[i].capacity, expected[i].capacity) << "block " << i;
            EXPECT_EQ(got[i].previous, expected[i].previous) << "block " << i;
        }
    }
};

// The header of the single block comes out of the pool too, so the capacity is POOL - H.
TEST_F(PoolTest, FreshPoolIsOneFreeBlock) { expectChain({{0, FREE, POOL - H, NONE}}); }

TEST_F(PoolTest, FourFullScreenBitmapsFitAndAFifthDoesNot) {
    const uint32_t s = roundUp(FULL_SCREEN);
    run({{ALLOC, 0, FULL_SCREEN, true},
         {ALLOC, 1, FULL_SCREEN, true},
         {ALLOC, 2, FULL_SCREEN, true},
         {ALLOC, 3, FULL_SCREEN, true},
         {ALLOC, 4, FULL_SCREEN, false}});
    EXPECT_EQ(refs[4], nullptr);
    expectChain({{0, 0, s, NONE},
                 {H + s, 1, s, 0},
                 {2 * (H + s), 2, s, H + s},
                 {3 * (H + s), 3, s, 2 * (H + s)},
                 {4 * (H + s), FREE, POOL - 4 * (H + s) - H, 3 * (H + s)}});
}

TEST_F(PoolTest, TailNeedsRoomForTheNextHeader) {
    const uint32_t first = 1000000;
    // Two headers are subtracted: the one of the first block and the one of the free tail itself.
    const uint32_t tail = POOL - first - 2 * H;  // capacity of the free tail
    // Exactly the tail's capacity: no room for the next header.
    run({{ALLOC, 0, first, true}, {ALLOC, 1, tail, false}});
    expectChain({{0, 0, first, NONE}, {H + first, FREE, tail, 0}});
    // One header less fits and leaves an empty last block.
    run({{ALLOC, 1, tail - H, true}});
    expectChain({{0, 0, first, NONE}, {H + first, 1, tail - H, 0}, {POOL - H, FREE, 0, H + first}});
}

TEST_F(PoolTest, SizesAreRoundedToTheBlockAlignment) {
    // A request of 0 bytes is valid and still gets its own block, consisting of nothing but a
    // header.
    run({{ALLOC, 0, 13, true}, {ALLOC, 1, 1, true}, {ALLOC, 2, 0, true}});
    const uint32_t a = roundUp(13);
    const uint32_t b = roundUp(1);
    expectChain({{0, 0, a, NONE},
                 {H + a, 1, b, 0},
                 {2 * H + a + b, 2, 0, H + a},
                 {3 * H + a + b, FREE, POOL - 4 * H - a - b, 2 * H + a + b}});
}

TEST_F(PoolTest, ReleasingMiddleThenFirstMergesIntoOneFreeBlock) {
    run({{ALLOC, 0, 100, true}, {ALLOC, 1, 200, true}, {ALLOC, 2, 300, true}});
    const uint32_t a = roundUp(100), b = roundUp(200), c = roundUp(300);
    // Both neighbours are in use, so the released block stays alone and the chain keeps its
    // length.
    run({{RELEASE, 1, 0, false}});
    expectChain({{0, 0, a, NONE},
                 {H + a, FREE, b, 0},
                 {2 * H + a + b, 2, c, H + a},
                 {3 * H + a + b + c, FREE, POOL - 4 * H - a - b - c, 2 * H + a + b}});
    // Merging wins the second block's header as payload: H + a + b instead of a + b.
    run({{RELEASE, 0, 0, false}});
    // The merged block covers both; the third block points back to it.
    expectChain({{0, FREE, H + a + b, NONE},
                 {2 * H + a + b, 2, c, 0},
                 {3 * H + a + b + c, FREE, POOL - 4 * H - a - b - c, 2 * H + a + b}});
    // Releasing the third merges all into one free block again.
    run({{RELEASE, 2, 0, false}});
    expectChain({{0, FREE, POOL - H, NONE}});
}

TEST_F(PoolTest, ReleaseMergesWithTheNextFreeBlock) {
    // Release 1 and then 0 makes one free block of H + 128. The allocation and release that follow
    // must bring back that same block with its capacity unchanged.
    run({{ALLOC, 0, 64, true}, {ALLOC, 1, 64, true}, {ALLOC, 2, 64, true}, {RELEASE, 1, 0, false},
         {RELEASE, 0, 0, false}, {ALLOC, 0, 64, true}, {RELEASE, 0, 0, false}});
    expectChain({{0, FREE, H + 128, NONE},
                 {2 * H + 128, 2, 64, 0},
                 {3 * H + 192, FREE, POOL - 4 * H - 192, 2 * H + 128}});
}

TEST_F(PoolTest, FreeInnerBlockIsReusedWholeAndNotSplit) {
    run({{ALLOC, 0, 1000, true}, {ALLOC, 1, 100, true}, {RELEASE, 0, 0, false}});
    const uint32_t a = roundUp(1000), b = roundUp(100);
    // Too small for the inner block: taken from the tail.
    run({{ALLOC, 2, 2000, true}});
    // Small: the inner block whole, slack included.
    run({{ALLOC, 3, 16, true}});
    expectChain({{0, 3, a, NONE},
                 {H + a, 1, b, 0},
                 {2 * H + a + b, 2, 2000, H + a},
                 {3 * H + a + b + 2000, FREE, POOL - 4 * H - a - b - 2000, 2 * H + a + b}});
}

TEST_F(PoolTest, ClearNullsEveryOwnerAndDestroysTheSurfaces) {
    bitmap_create(&refs[0], 10, 10, COLOR_MODE_ARGB32, 0, 0);
    bitmap_create(&refs[1], 10, 10, COLOR_MODE_ALPHA8, 0, 0);
    bitmap_create(&refs[2], 20, 10, COLOR_MODE_ARGB32, 0, 0);
    // Two of the three bitmaps get a surface, so the live count is 2 and the clear meets blocks
    // with and without one.
    bitmap_prerender(refs[0]);
    bitmap_prerender(refs[2]);
    EXPECT_EQ(gfxSurface_liveCount(), 2);
    // Reference 3 holds a plain allocation that was never set up as a bitmap; the clear has to
    // cope with that as well.
    run({{RELEASE, 1, 0, false}, {ALLOC, 3, 50, true}, {CLEAR, 0, 0, false}});
    for (T_BITMAP* ref : refs) {
        EXPECT_EQ(ref, nullptr);
    }
    EXPECT_EQ(gfxSurface_liveCount(), 0);
    expectChain({{0, FREE, POOL - H, NONE}});
    // The pool can be used at once after a clear, starting from offset 0.
    run({{ALLOC, 0, 8, true}});
    expectChain({{0, 0, 8, NONE}, {H + 8, FREE, POOL - 2 * H - 8, 0}});
}

TEST_F(PoolTest, ReleaseOfNullOrEmptyReferenceDoesNothing) {
    run({{ALLOC, 0, 40, true}});
    const std::vector<Block> before = chain();
    // Two different cases: no reference at all, and a reference that holds no block.
    bitmapMemory_Release(nullptr);
    bitmapMemory_Release(&refs[1]);
    EXPECT_NE(refs[0], nullptr);
    expectChain(before);
}

TEST_F(PoolTest, ReleaseDestroysTheSurface) {
    bitmap_create(&refs[0], 8, 8, COLOR_MODE_ARGB32, 0, 0);
    bitmap_prerender(refs[0]);
    EXPECT_EQ(gfxSurface_liveCount(), 1);
    bitmapMemory_Release(&refs[0]);
    EXPECT_EQ(gfxSurface_liveCount(), 0);
}

TEST_F(PoolTest, SwapExchangesOwnersAndEachSurfaceKeepsItsPixels) {
    // The sizes differ so that the blocks can be told apart: 24 + 4 * 4 * 4 = 88 bytes and 24 + 8
    // * 8 * 4 = 280.
    bitmap_create(&refs[0], 4, 4, COLOR_MODE_ARGB32, 0, 0xFF000001);
    bitmap_create(&refs[1], 8, 8, COLOR_MODE_ARGB32, 0, 0xFF000002);
    bitmap_prerender(refs[0]);
    bitmap_prerender(refs[1]);
    T_BITMAP* first = refs[0];
    T_BITMAP* second = refs[1];
    run({{SWAP, 0, 1, false}});
    EXPECT_EQ(refs[0], second);
    EXPECT_EQ(refs[1], first);
    // The blocks keep their place and capacity; just the owner indices have changed sides.
    expectChain({{0, 1, roundUp(24 + 64), NONE},
                 {H + roundUp(24 + 64), 0, roundUp(24 + 256), 0},
                 {2 * H + roundUp(88) + roundUp(280), FREE, POOL - 3 * H - roundUp(88) - roundUp(280),
                  H + roundUp(88)}});
    for (T_BITMAP* b : {refs[0], refs[1]}) {
        ASSERT_NE(b->prerenderedSurface, nullptr);
        // A surface draws directly on the pixels in its block, so after the swap it must still
        // point into that same block and not into the other one.
        EXPECT_EQ(cairo_image_surface_get_data(b->prerenderedSurface), bitmap_getPixelData(b));
        EXPECT_EQ(cairo_image_surface_get_width(b->prerenderedSurface), b->imageHeader.widthVisible);
    }
    // Releasing one owner releases the block it now holds, with its surface.
    bitmapMemory_Release(&refs[1]);
    EXPECT_EQ(gfxSurface_liveCount(), 1);
    EXPECT_EQ(refs[0], second);
    EXPECT_EQ(second->owner, &refs[0]);
}

TEST_F(PoolTest, SwapWithANullHasNoEffect) {
    run({{ALLOC, 0, 64, true}});
    const std::vector<Block> before = chain();
    T_BITMAP* held = refs[0];
    // Tried in both orders, as the empty reference may be either argument; the two calls below
    // pass no reference at all.
    run({{SWAP, 0, 1, false}, {SWAP, 1, 0, false}});
    bitmapMemory_swapImages(&refs[0], nullptr);
    bitmapMemory_swapImages(nullptr, &refs[0]);
    EXPECT_EQ(refs[0], held);
    EXPECT_EQ(refs[1], nullptr);
    expectChain(before);
}

TEST(PoolData, PixelDataByMode) {
    // Aligned so that the bytes can be viewed as an image header. The function only computes an
    // address from it, so no pixels are needed.
    alignas(8) uint8_t buffer[64] = {};
    auto* image = reinterpret_cast<T_IMAGE_HEADER*>(buffer);
    const struct {
        uint8_t mode;
        uint8_t nrColors;
        // Where the pixels start, counted from the header. With a palette, four bytes per colour
        // follow the first 24: 3 colours give 24 + 12 = 36 and 255 give 24 + 1020 = 1044.
        uint32_t offset;
    } cases[] = {{0, 0, 20}, {1, 0, 20}, {6, 0, 20}, {5, 0, 24}, {2, 0, 24}, {2, 3, 36}, {4, 255, 1044}};
    for (const auto& c : cases) {
        image->colorMode = c.mode;
        image->nrColors = c.nrColors;
        EXPECT_EQ(bitmapMemory_getPixelData(image) - buffer, c.offset) << "mode " << int(c.mode);
    }
}

}  // namespace
