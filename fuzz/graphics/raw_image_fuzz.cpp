// Raw images as resource files hold them: stored through the resource
// loader (bounded by the entry), tinted, read back and drawn.
#include "graphics/bitmap.h"
#include "graphics/draw.h"
#include "src/diagLog.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

const uint8_t* entry = nullptr;
uint32_t entryLength = 0;

const uint8_t* lookup(uint16_t, uint32_t* length) {
    *length = entryLength;
    return entryLength == 0 ? nullptr : entry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cairo_surface_t* frame = nullptr;
    static cairo_t* cr = nullptr;
    if (frame == nullptr) {
        frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SCREEN_WIDTH, SCREEN_HEIGHT);
        cr = cairo_create(frame);
        bitmapMemory_InitMemory();
        bitmap_setMediaLookup(lookup);
        diag_setLogLevel(LOG_SYSTEM, 1);  // no debug lines per allocation
    }
    draw_setCairo(cr);
    // An exactly sized copy, so any read past the entry is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
    std::memcpy(copy.get(), data, size);
    if (size >= 4 && copy[0] == 2) {
        copy[0] = 4;  // PNG entries are the decoder's own target
    }
    entry = copy.get();
    entryLength = static_cast<uint32_t>(size);
    T_BITMAP* bitmap = nullptr;
    bitmap_renderFromResource(&bitmap, 0x5001);
    if (bitmap != nullptr) {
        const T_CLIPPING clip = {0, 0, 599, 1023};
        draw_image(bitmap, &clip, 10, 20, 200);
        bitmap->imageHeader.prerenderText = 1;
        draw_croppedImage(bitmap, 5, 5, 1, 1, 30, 30, 255);
        bitmap_applyRgbFactor(bitmap, 0x804020);
        volatile uint8_t sink = *bitmap_getPixel(bitmap, 3, 3);
        (void)sink;
        T_BITMAP* second = nullptr;
        bitmap_addImageFromHeader(&second, &bitmap->imageHeader);
        bitmapMemory_swapImages(&bitmap, &second);
        bitmapMemory_Release(&second);
    }
    draw_someElementsNotDrawn();
    bitmapMemory_ClearMemory();
    return 0;
}
