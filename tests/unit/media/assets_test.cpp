// Every entry of the sample bundles (built into <build>/resources) and the
// compiled-in category 6 decodes with the product's decoder to a drawable
// mode; the JSON bundle holds its templates.
#include "graphics/bitmapMemory.h"
#include "media/internalResources.h"
#include "png/pngConvert.h"
#include "support/temp_root.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t le32(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

void checkBundle(const Bytes& b, const std::string& name)
{
    SCOPED_TRACE(name);
    ASSERT_GE(b.size(), 4u);
    const uint32_t count = le32(b.data());
    ASSERT_GT(count, 0u);
    ASSERT_LT(count, 500u);
    for (uint32_t i = 1; i <= count; i++) {
        const uint32_t start = le32(&b[4 * i]);
        const uint32_t end = i < count ? le32(&b[4 * (i + 1)]) : uint32_t(b.size());
        ASSERT_LT(start, end);
        const uint8_t* e = &b[start];
        const T_IMAGE_HEADER* h = reinterpret_cast<const T_IMAGE_HEADER*>(e);
        if (le32(e) == 2) {
            uint16_t state = 0;
            h = png_Convert(pngOutputBuffer, e + 4, end - start - 4, &state);
            ASSERT_NE(h, nullptr) << "entry " << i;
        }
        EXPECT_TRUE(h->colorMode == COLOR_MODE_ARGB32 || h->colorMode == COLOR_MODE_PALETTE) << "entry " << i;
    }
}

TEST(Assets, EverySampleEntryDecodesToADrawableMode)
{
    const char* names[] = {"user_screen", "smallcup", "largecup", "background", "flag",
                           "other_icons", "maintenance", "ingredient"};
    for (const char* n : names) {
        const std::string path = tavro_test::buildDir() + "/resources/" + n + "_resources_p.bin";
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        const Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        checkBundle(b, n);
    }
    checkBundle(Bytes(internalResources, internalResources + internalResourcesSize), "internal");
}

} // namespace
