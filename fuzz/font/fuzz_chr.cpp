// .chr files from arbitrary bytes: the input goes through the set walk as
// a "_p.chr" file, then every registered code point is rendered, in lines
// of 50 joined by '^', at each registered size. The first byte (inside the
// uninterpreted size text) picks the kerning method and the alignment.
#include "font/chr.h"
#include "font/font.h"
#include "font/kerning.h"
#include "font/utf8.h"
#include "graphics/bitmap.h"
#include "src/diagLog.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int MAX_CODE_POINTS_PER_SIZE = 400;

bool setUp()
{
    bitmapMemory_InitMemory();
    diag_setLogLevel(LOG_CHAR, 0);
    diag_setLogLevel(LOG_SYSTEM, 0);
    return true;
}

std::string textOfSize(const T_FONT_CHAR_SETS& slot)
{
    std::string text;
    int count = 0;
    for (int s = 0; s < slot.noOfCharSets && count < MAX_CODE_POINTS_PER_SIZE; s++) {
        const T_CHAR_SET& set = slot.charSets[s];
        for (int cp = set.minUnicode; cp <= set.maxUnicode && count < MAX_CODE_POINTS_PER_SIZE; cp++) {
            uint8_t utf8[5];
            if (utf8_encodeSingle(cp, utf8) == 0) continue;
            text += reinterpret_cast<const char*>(utf8);
            if (++count % 50 == 0) text += '^';
        }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    (void)ready;
    if (size > 1000000) return 0;
    // An exactly sized copy, so that any read past the file is caught.
    std::unique_ptr<uint8_t[]> file(new uint8_t[size == 0 ? 1 : size]);
    if (size > 0) std::memcpy(file.get(), data, size);
    chr_init();
    chr_loadSetsFromFile("fuzz_p.chr", file.get(), static_cast<uint32_t>(size));

    const uint8_t pick = size > 0 ? data[0] : 0;
    kerning_setMethod(static_cast<T_KERNING_METHOD>(pick & 3));
    const T_FONT_ALIGNMENT alignment = static_cast<T_FONT_ALIGNMENT>((pick >> 2) % 3);
    for (const T_FONT_CHAR_SETS& slot : fontCharSets) {
        if (slot.fontSize == 0) continue;
        const std::string text = textOfSize(slot);
        T_BITMAP* bitmap = nullptr;
        font_setCursorBytePosition(static_cast<uint16_t>(text.size() / 2));
        font_renderMultiLineString(&bitmap, text.c_str(), 0xFFFFFF, slot.fontSize, alignment);
        if (bitmap != nullptr) {
            // Every alpha byte lies inside the bitmap.
            const T_IMAGE_HEADER& h = bitmap->imageHeader;
            const uint8_t* alpha = bitmapMemory_getPixelData(&h);
            volatile uint8_t sum = 0;
            for (uint32_t i = 0; i < uint32_t(h.widthVisible) * h.heightVisible; i++) sum = uint8_t(sum | alpha[i]);
        }
        bitmapMemory_ClearMemory();
    }
    // The sets point into the copy: drop them before it goes.
    chr_init();
    return 0;
}
