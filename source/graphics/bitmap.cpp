// Bitmaps in the pool: creation, copying of decoded images, the loaders,
// QR codes, tinting and pixel access.
#include "graphics/bitmap.h"

#include "graphics/surfaces.h"
#include "media/resources.h"
#include "png/pngConvert.h"
#include "src/diagLog.h"

#include <qrcodegen.h>

#include <cstring>

// Fills pool blocks with images from media resources, PNG files, headers in memory or QR text. The
// loaders hand PNG bytes to a replaceable converter, remember the size of the result, copy it into
// a block held by the caller's reference and give ARGB32 pixels a Cairo surface. The non-blocking
// loaders share this one state: 0 means idle, 1 starts a decode, and the caller repeats the call
// until it returns true. A blocking load resets the state and so drops a decode under way.
uint16_t decodeState = 0;
T_IMAGE_HEADER* headerOfDecodedPng = nullptr;

namespace {

T_IMAGE_HEADER* productPngConverter(const uint8_t* pngFile, uint32_t fileLength, uint16_t* state) {
    // Every conversion gets the same output buffer, so a result has to be copied into the pool
    // before the next conversion starts.
    return png_Convert(pngOutputBuffer, pngFile, fileLength, state);
}

const uint8_t* productMediaLookup(uint16_t mediaId, uint32_t* entryLength) {
    return res_getMediaAddress(mediaId, entryLength);
}

// Neither pointer is ever null, because the setters put the product function back when given null;
// the loaders call them unchecked.
T_PNG_CONVERTER pngConverter = productPngConverter;
T_MEDIA_LOOKUP mediaLookup = productMediaLookup;

// The file of the non-blocking decode under way.
const uint8_t* decodingFile = nullptr;
uint32_t decodingLength = 0;

// Stays false until the first successful decode; until then bitmap_getDecodedPngDimensions leaves
// its outputs untouched.
bool haveDecodedDimensions = false;
uint16_t decodedWidth = 0;
uint16_t decodedHeight = 0;

constexpr uint8_t PNG_SIGNATURE_TAIL[5] = {'P', 'N', 'G', '\r', '\n'};
constexpr uint32_t RESOURCE_PNG_OFFSET = 4;
constexpr uint32_t QR_MAX_TEXT = 154;
constexpr uint16_t LOG_ALLOCATION = static_cast<uint16_t>(LOG_SYSTEM) | static_cast<uint16_t>(LOG_DEBUG);

bool isPaletteMode(uint8_t mode) { return mode == COLOR_MODE_PALETTE || mode == COLOR_MODE_PALETTE4; }

// Image size in 64 bits; 0 for an unsupported mode.
uint64_t imageSize64(const T_IMAGE_HEADER* image) {
    // Two 16-bit sides can multiply to almost 2^32, so four bytes a pixel would overflow 32 bits.
    const uint64_t pixels = static_cast<uint64_t>(image->widthVisible) * image->heightVisible;
    switch (image->colorMode) {
    case COLOR_MODE_ARGB32:
        return IMAGE_HEADER_SIZE + 4 * pixels;
    case COLOR_MODE_RGB24:
        return IMAGE_HEADER_SIZE + 3 * pixels;
    case COLOR_MODE_PALETTE:
    case COLOR_MODE_PALETTE4:
        // nrColors holds the number of palette entries less one: 255 means 256 entries, or 1024
        // bytes ahead of the indices.
        return IMAGE_HEADER_SIZE + 4u * (image->nrColors + 1u) + pixels;
    case COLOR_MODE_ALPHA8:
        return IMAGE_HEADER_SIZE + 4 + pixels;
    default:
        return 0;
    }
}

uint32_t readU32(const uint8_t* p) {
    uint32_t v;
    // memcpy reads the word correctly even when the address is not aligned to four bytes.
    std::memcpy(&v, p, sizeof v);
    return v;
}

void writeU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

// 0xAARRGGBB, not premultiplied, to a premultiplied pixel.
uint32_t premultiply(uint32_t entry) {
    const uint32_t a = entry >> 24;
    if (a == 0) {
        return 0;
    }
    // Division rounds down, so no channel exceeds alpha, as Cairo's ARGB32 format demands.
    // 0x80FF4000 has alpha 128, red 255 * 128 / 255 = 128 and green 64 * 128 / 255 = 32, which
    // gives 0x80802000.
    const uint32_t r = ((entry >> 16) & 0xFF) * a / 255;
    const uint32_t g = ((entry >> 8) & 0xFF) * a / 255;
    const uint32_t b = (entry & 0xFF) * a / 255;
    return a << 24 | r << 16 | g << 8 | b;
}

void rememberDecoded(const T_IMAGE_HEADER* image) {
    headerOfDecodedPng = const_cast<T_IMAGE_HEADER*>(image);
    decodedWidth = image->widthVisible;
    decodedHeight = image->heightVisible;
    haveDecodedDimensions = true;
}

void storeAndPrerender(T_BITMAP** ref, const T_IMAGE_HEADER* image) {
    bitmap_addImageFromHeader(ref, image);
    // The reference is null after a failed allocation. When the image was refused for its mode or
    // size, it still holds the earlier bitmap, which keeps the surface it has.
    if (ref != nullptr && *ref != nullptr) {
        bitmap_prerender(*ref);
    }
}

// Keeps every fourth pixel of every fourth row of a mode-0 image, in place.
void decimateByFour(T_IMAGE_HEADER* image) {
    const uint32_t w = image->widthVisible;
    const uint32_t h = image->heightVisible;
    const uint32_t newW = w / 4;
    const uint32_t newH = h / 4;
    uint8_t* pixels = bitmapMemory_getPixelData(image);
    for (uint32_t row = 0; row < newH; row++) {
        for (uint32_t col = 0; col < newW; col++) {
            // The target never lies ahead of its source, and both move forward, so no pixel is
            // overwritten before it is read. With a width of 10 the new width is 2, and new pixel
            // (1, 1) at index 3 comes from index 44.
            std::memmove(pixels + 4 * (row * newW + col), pixels + 4 * (4 * row * w + 4 * col), 4);
        }
    }
    image->widthVisible = image->widthActual = static_cast<uint16_t>(newW);
    image->heightVisible = image->heightActual = static_cast<uint16_t>(newH);
}

// A raw image of a resource entry, if it lies whole inside the entry.
const T_IMAGE_HEADER* rawImageOfEntry(const uint8_t* entry, uint32_t length) {
    // The header has to lie inside the entry before its fields can be used to work out the full
    // size.
    if (length < IMAGE_HEADER_SIZE) {
        return nullptr;
    }
    const auto* image = reinterpret_cast<const T_IMAGE_HEADER*>(entry);
    const uint64_t size = imageSize64(image);
    if (size == 0 || size > length) {
        return nullptr;
    }
    return image;
}

// Finishes a non-blocking decode step: false while it goes on.
bool finishStep(T_BITMAP** ref, T_IMAGE_HEADER* result, uint8_t scalePercent) {
    // A non-zero state means that the converter needs more calls, so its result is not looked at
    // yet.
    if (decodeState != 0) {
        return false;
    }
    decodingFile = nullptr;
    decodingLength = 0;
    if (result == nullptr) {
        return true;  // the reference keeps what it held
    }
    // Done before the reduction, so the reported dimensions are those of the decoded file: 400 by
    // 200 even when 100 by 50 is stored.
    rememberDecoded(result);
    // The integer division makes this true for 21 to 25 percent; other values store the image at
    // full size. The test for 0 prevents a division by zero.
    if (scalePercent != 0 && 100 / scalePercent == 4 && result->colorMode == COLOR_MODE_ARGB32) {
        decimateByFour(result);
    }
    storeAndPrerender(ref, result);
    return true;
}

}  // namespace

void bitmap_setPngConverter(T_PNG_CONVERTER converter) {
    pngConverter = converter != nullptr ? converter : productPngConverter;
}

void bitmap_setMediaLookup(T_MEDIA_LOOKUP lookup) { mediaLookup = lookup != nullptr ? lookup : productMediaLookup; }

uint32_t bitmap_getImageSize(const T_IMAGE_HEADER* image) {
    if (image == nullptr) {
        return 0;
    }
    const uint64_t size = imageSize64(image);
    // A non-zero result therefore fits both the pool size and 32 bits; 0 stands for an unsupported
    // mode as well as for an image that is too big.
    return size <= BITMAP_MEMORY_SIZE ? static_cast<uint32_t>(size) : 0;
}

void bitmap_create(T_BITMAP** ref, uint16_t width, uint16_t height, uint8_t colorMode, uint8_t nrColors,
                   uint32_t color) {
    if (ref == nullptr) {
        return;
    }
    const uint64_t pixels = static_cast<uint64_t>(width) * height;
    uint64_t dataSize;
    switch (colorMode) {
    case COLOR_MODE_PALETTE:
    case COLOR_MODE_PALETTE4:
        dataSize = 4u * (nrColors + 1u) + pixels;
        break;
    case COLOR_MODE_ALPHA8:
        dataSize = 4 + pixels;  // the foreground colour, then the alpha bytes
        break;
    case COLOR_MODE_16BIT:
        dataSize = 2 * pixels;
        break;
    case COLOR_MODE_ARGB32:
        dataSize = 4 * pixels;
        break;
    default:
        dataSize = 3 * pixels;
        break;
    }
    // The old bitmap is released before the size checks, so a request with a zero side or one too
    // big for the pool still gives it up.
    bitmapMemory_Release(ref);
    if (pixels == 0) {
        return;
    }
    const uint64_t size = dataSize + IMAGE_HEADER_SIZE;
    if (size > BITMAP_MEMORY_SIZE) {
        return;  // can never fit
    }
    diag_logmsg(LOG_ALLOCATION, "allocating %db", static_cast<int>(size));
    T_BITMAP* bitmap = bitmapMemory_Allocate(ref, static_cast<uint32_t>(size));
    if (bitmap == nullptr) {
        return;
    }
    T_IMAGE_HEADER* image = &bitmap->imageHeader;
    image->type = 4;
    image->xOffset = 0;
    image->yOffset = 0;
    image->widthVisible = image->widthActual = width;
    image->heightVisible = image->heightActual = height;
    // Both palette modes are stored as COLOR_MODE_PALETTE, with one index byte per pixel.
    image->colorMode = isPaletteMode(colorMode) ? COLOR_MODE_PALETTE : colorMode;
    image->nrColors = nrColors;
    image->padding = 0;
    uint8_t* base = reinterpret_cast<uint8_t*>(image);
    switch (colorMode) {
    case COLOR_MODE_PALETTE:
    case COLOR_MODE_PALETTE4:
        // The colour becomes palette entry 0 and the indices are all set to 0, so the whole bitmap
        // shows it. Further entries are left as found and have to be filled before an index uses
        // them.
        writeU32(base + IMAGE_DATA_OFFSET, color);
        std::memset(bitmapMemory_getPixelData(image), 0, pixels);
        break;
    case COLOR_MODE_ALPHA8:
        image->foregroundColor = color;
        image->prerenderText = 0;
        std::memset(bitmapMemory_getPixelData(image), 0, pixels);
        break;
    case COLOR_MODE_ARGB32: {
        uint8_t* p = bitmapMemory_getPixelData(image);
        for (uint64_t i = 0; i < pixels; i++) {
            // The colour is stored unchanged, so a translucent one has to be passed already
            // premultiplied.
            writeU32(p + 4 * i, color);
        }
        break;
    }
    default:
        break;  // left as found
    }
}

void bitmap_addImageFromHeader(T_BITMAP** ref, const T_IMAGE_HEADER* image) {
    if (ref == nullptr || image == nullptr) {
        return;
    }
    const bool palette = isPaletteMode(image->colorMode);
    const uint64_t pixels = static_cast<uint64_t>(image->widthVisible) * image->heightVisible;
    // Palette images are expanded to four bytes a pixel, so their size comes from the pixel count:
    // 100 by 50 needs 20000 bytes behind the header, whatever the palette length.
    const uint64_t size = palette ? IMAGE_HEADER_SIZE + 4 * pixels : imageSize64(image);
    // Unlike in bitmap_create, a refused image leaves the reference as it was, because the release
    // comes after this test.
    if (size == 0 || size > BITMAP_MEMORY_SIZE) {
        return;
    }
    bitmapMemory_Release(ref);
    diag_logmsg(LOG_ALLOCATION, "allocating %db", static_cast<int>(size));
    T_BITMAP* bitmap = bitmapMemory_Allocate(ref, static_cast<uint32_t>(size));
    if (bitmap == nullptr) {
        return;
    }
    T_IMAGE_HEADER* out = &bitmap->imageHeader;
    if (!palette) {
        std::memmove(out, image, size);
        return;
    }
    const auto* base = reinterpret_cast<const uint8_t*>(image);
    const uint32_t entries = image->nrColors + 1u;
    uint32_t premultiplied[256];
    for (uint32_t i = 0; i < entries; i++) {
        premultiplied[i] = premultiply(readU32(base + IMAGE_DATA_OFFSET + 4 * i));
    }
    for (uint32_t i = entries; i < 256; i++) {
        premultiplied[i] = 0;  // an index past the palette shows nothing
    }
    // Indices are read before the header is overwritten, in case source and
    // block overlap; the source's indices lie behind its palette.
    const uint8_t* indices = bitmapMemory_getPixelData(image);
    T_IMAGE_HEADER header;
    // Only the bytes before IMAGE_DATA_OFFSET are taken over, since the ARGB32 pixels begin where
    // the source has its palette.
    std::memcpy(&header, image, IMAGE_DATA_OFFSET);
    header.colorMode = COLOR_MODE_ARGB32;
    uint8_t* pixelsOut = reinterpret_cast<uint8_t*>(out) + IMAGE_DATA_OFFSET;
    for (uint64_t i = 0; i < pixels; i++) {
        writeU32(pixelsOut + 4 * i, premultiplied[indices[i]]);
    }
    std::memcpy(out, &header, IMAGE_DATA_OFFSET);
}

void bitmap_prerender(T_BITMAP* bitmap) {
    // A bitmap that already has a surface is skipped, so repeated calls do not create a second
    // one.
    if (bitmap == nullptr || bitmap->prerenderedSurface != nullptr ||
        bitmap->imageHeader.colorMode != COLOR_MODE_ARGB32) {
        return;
    }
    bitmap->prerenderedSurface =
        gfxSurface_createForData(bitmapMemory_getPixelData(&bitmap->imageHeader), CAIRO_FORMAT_ARGB32,
                                 bitmap->imageHeader.widthVisible, bitmap->imageHeader.heightVisible);
}

void bitmap_renderFromResource(T_BITMAP** ref, uint16_t resourceIndex) {
    decodeState = 0;
    decodingFile = nullptr;
    uint32_t length = 0;
    const uint8_t* entry = mediaLookup(resourceIndex, &length);
    if (entry == nullptr || length < RESOURCE_PNG_OFFSET) {
        return;
    }
    // A first word of 2 marks a PNG file that starts four bytes in. Any other entry is read as a
    // raw image whose header begins at this same word.
    if (readU32(entry) == 2) {
        T_IMAGE_HEADER* result =
            pngConverter(entry + RESOURCE_PNG_OFFSET, length - RESOURCE_PNG_OFFSET, &decodeState);
        // Left non-zero, the state would make the next non-blocking call resume a decode whose
        // file pointer is null.
        decodeState = 0;
        if (result == nullptr) {
            return;
        }
        rememberDecoded(result);
        storeAndPrerender(ref, result);
        return;
    }
    const T_IMAGE_HEADER* raw = rawImageOfEntry(entry, length);
    if (raw != nullptr) {
        storeAndPrerender(ref, raw);
    }
}

bool bitmap_renderFromResourceNonBlocking(T_BITMAP** ref, uint16_t resourceIndex) {
    // While a decode runs, resourceIndex is ignored and the stored file is continued; the lookup
    // happens only on the first call.
    if (decodeState != 0) {
        return finishStep(ref, pngConverter(decodingFile, decodingLength, &decodeState), 0);
    }
    uint32_t length = 0;
    const uint8_t* entry = mediaLookup(resourceIndex, &length);
    if (entry == nullptr || length < RESOURCE_PNG_OFFSET) {
        // True means that there is nothing more to wait for, not that an image was stored; the
        // reference keeps its old content here.
        return true;
    }
    if (readU32(entry) == 2) {
        decodingFile = entry + RESOURCE_PNG_OFFSET;
        decodingLength = length - RESOURCE_PNG_OFFSET;
        decodeState = 1;
        return finishStep(ref, pngConverter(decodingFile, decodingLength, &decodeState), 0);
    }
    const T_IMAGE_HEADER* raw = rawImageOfEntry(entry, length);
    if (raw != nullptr) {
        storeAndPrerender(ref, raw);
    }
    return true;
}

bool bitmap_renderFromPngFile(T_BITMAP** ref, const uint8_t* pngFile, uint32_t fileLength) {
    decodeState = 0;
    decodingFile = nullptr;
    // The comparison covers bytes 1 to 5, hence the minimum of 6; byte 0 is not compared.
    if (pngFile == nullptr || fileLength < 6 || std::memcmp(pngFile + 1, PNG_SIGNATURE_TAIL, 5) != 0) {
        return false;
    }
    T_IMAGE_HEADER* result = pngConverter(pngFile, fileLength, &decodeState);
    decodeState = 0;
    if (result == nullptr) {
        return false;
    }
    rememberDecoded(result);
    storeAndPrerender(ref, result);
    return true;
}

bool bitmap_renderFromFileNonBlocking(T_BITMAP** ref, const uint8_t* pngFile, uint32_t fileLength,
                                      uint8_t scalePercent) {
    if (decodeState == 0) {
        if (pngFile == nullptr) {
            return true;
        }
        // Only the pointer is kept, so the file has to stay in memory until the call returns true.
        // Later calls go on with it and ignore their own pngFile and fileLength.
        decodingFile = pngFile;
        decodingLength = fileLength;
        decodeState = 1;
    }
    return finishStep(ref, pngConverter(decodingFile, decodingLength, &decodeState), scalePercent);
}

void bitmap_getDecodedPngDimensions(uint16_t* width, uint16_t* height) {
    if (!haveDecodedDimensions) {
        return;
    }
    if (width != nullptr) {
        *width = decodedWidth;
    }
    if (height != nullptr) {
        *height = decodedHeight;
    }
}

uint8_t* bitmap_getPixelData(const T_BITMAP* bitmap) {
    return bitmap != nullptr ? bitmapMemory_getPixelData(&bitmap->imageHeader) : nullptr;
}

uint8_t* bitmap_getPixel(const T_BITMAP* bitmap, uint16_t x, uint16_t y) {
    if (bitmap == nullptr) {
        return nullptr;
    }
    const T_IMAGE_HEADER* image = &bitmap->imageHeader;
    // Coordinates outside the image fall back to the first pixel, so a caller cannot tell them
    // from (0, 0) by the result.
    if (x >= image->widthVisible || y >= image->heightVisible) {
        x = 0;
        y = 0;
    }
    uint32_t bytesPerPixel;
    switch (image->colorMode) {
    case COLOR_MODE_ARGB32:
        bytesPerPixel = 4;
        break;
    case COLOR_MODE_RGB24:
        bytesPerPixel = 3;
        break;
    case COLOR_MODE_16BIT:
        bytesPerPixel = 2;
        break;
    default:
        bytesPerPixel = 1;
        break;
    }
    // Rows follow each other without padding: (2, 3) in an ARGB32 bitmap 10 wide lies at (30 + 2)
    // * 4 = 128 bytes.
    return bitmapMemory_getPixelData(image) +
           (static_cast<size_t>(y) * image->widthVisible + x) * bytesPerPixel;
}

uint8_t bitmap_createQR(T_BITMAP** ref, const char* text) {
    if (ref == nullptr || text == nullptr) {
        return 0;
    }
    // Looking one byte past the limit is enough to detect a text that is too long without scanning
    // all of it.
    const size_t length = strnlen(text, QR_MAX_TEXT + 1);
    if (length == 0 || length > QR_MAX_TEXT) {
        return 0;
    }
    uint8_t qrcode[qrcodegen_BUFFER_LEN_FOR_VERSION(6)];
    uint8_t temp[qrcodegen_BUFFER_LEN_FOR_VERSION(6)];
    // The highest version, 6, has to match the version both buffers are sized for. A text within
    // the length limit can still fail: at medium level version 6 holds 154 alphanumeric characters
    // but only 106 bytes.
    if (!qrcodegen_encodeText(text, temp, qrcode, qrcodegen_Ecc_MEDIUM, 1, 6, qrcodegen_Mask_AUTO, true)) {
        return 0;
    }
    const int n = qrcodegen_getSize(qrcode);
    // Versions 1 to 6 have 21 to 41 modules a side in steps of 4, which gives sides of 126, 150,
    // 174, 198, 185 and 164 pixels.
    const int moduleSize = n < 37 ? 6 : (n == 37 ? 5 : 4);
    const int side = moduleSize * n;
    // Cairo's row stride serves as the bitmap width, so the rows can be used as an A8 surface
    // without copying. A side of 198 becomes 200, and the two extra columns on the right stay at
    // alpha 0.
    const int width = cairo_format_stride_for_width(CAIRO_FORMAT_A8, side);
    bitmap_create(ref, static_cast<uint16_t>(width), static_cast<uint16_t>(side), COLOR_MODE_ALPHA8, 0,
                  0xFFFFFF);
    if (*ref == nullptr) {
        return 0;
    }
    uint8_t* alpha = bitmap_getPixelData(*ref);
    for (int my = 0; my < n; my++) {
        for (int mx = 0; mx < n; mx++) {
            if (!qrcodegen_getModule(qrcode, mx, my)) {
                continue;
            }
            for (int row = 0; row < moduleSize; row++) {
                // Offsets use the padded width, not side: with 6-pixel modules and width 128,
                // module (2, 1) begins at 6 * 128 + 12 = 780.
                std::memset(alpha + static_cast<size_t>(my * moduleSize + row) * width + mx * moduleSize, 255,
                            moduleSize);
            }
        }
    }
    // The result is the number of modules per side, not pixels; 0 is kept for failure.
    return static_cast<uint8_t>(n);
}

void bitmap_applyRgbFactor(T_BITMAP* bitmap, uint32_t factor) {
    if (bitmap == nullptr) {
        return;
    }
    const uint32_t fr = (factor >> 16) & 0xFF;
    const uint32_t fg = (factor >> 8) & 0xFF;
    const uint32_t fb = factor & 0xFF;
    T_IMAGE_HEADER* image = &bitmap->imageHeader;
    const uint64_t pixels = static_cast<uint64_t>(image->widthVisible) * image->heightVisible;
    uint8_t* p;
    uint64_t count;
    uint32_t step;
    switch (image->colorMode) {
    case COLOR_MODE_ARGB32:
        p = bitmapMemory_getPixelData(image);
        count = pixels;
        step = 4;
        break;
    case COLOR_MODE_RGB24:
        p = bitmapMemory_getPixelData(image);
        count = pixels;
        step = 3;
        break;
    case COLOR_MODE_PALETTE:
    case COLOR_MODE_PALETTE4:
        // Tinting the palette entries recolours all pixels that use them, so the indices stay
        // untouched.
        p = reinterpret_cast<uint8_t*>(image) + IMAGE_DATA_OFFSET;
        count = image->nrColors + 1u;
        step = 4;
        break;
    default:
        return;
    }
    if (bitmap->prerenderedSurface != nullptr) {
        // Cairo requires a flush before its pixels are changed directly and mark_dirty afterwards;
        // otherwise it may go on drawing from stale cached data.
        cairo_surface_flush(bitmap->prerenderedSurface);
    }
    for (uint64_t i = 0; i < count; i++, p += step) {
        // Bytes lie in the order blue, green, red, and a fourth byte, alpha, is not changed.
        // Factor 0xFF8000 turns red 200, green 100, blue 50 into 200, 50, 0. No channel can grow,
        // so premultiplied pixels stay valid.
        p[0] = static_cast<uint8_t>(p[0] * fb / 255);
        p[1] = static_cast<uint8_t>(p[1] * fg / 255);
        p[2] = static_cast<uint8_t>(p[2] * fr / 255);
    }
    if (bitmap->prerenderedSurface != nullptr) {
        cairo_surface_mark_dirty(bitmap->prerenderedSurface);
    }
}
