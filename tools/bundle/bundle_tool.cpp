// The bundle tool: builds the nine resource bundles and the compiled-in
// category 6 from the media manifest and the pictures, checks bundles, and
// draws contact sheets of every entry with the product's own decoder and
// drawing code.
//
//   bundle_tool build <manifest> <registry header> <picture folder> <data folder> <output folder>
//                     [--internal-source <file>]
//   bundle_tool check <bundle>...
//   bundle_tool sheet <bundle folder> <output folder>
#include "manifest.h"

#include "graphics/bitmap.h"
#include "graphics/draw.h"
#include "media/internalResources.h"
#include "media/resources.h"
#include "png/pngConvert.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t le32(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
void putLe32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; i++) b.push_back(uint8_t(v >> (8 * i)));
}
uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

bool readFile(const std::string& path, Bytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile(const std::string& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(out);
}

// The product's checks of a bundle: count below 500, table inside, offsets
// in order, behind the table and inside the file.
bool checkBundle(const Bytes& b, std::string& error)
{
    if (b.size() < 4) {
        error = "shorter than its count";
        return false;
    }
    const uint32_t count = le32(b.data());
    if (count >= 500) {
        error = "count " + std::to_string(count) + " is 500 or more";
        return false;
    }
    const uint64_t tableEnd = 4 + 4ull * count;
    if (tableEnd > b.size()) {
        error = "offset table outside the file";
        return false;
    }
    uint32_t previous = 0;
    for (uint32_t i = 1; i <= count; i++) {
        const uint32_t o = le32(&b[4 * i]);
        if (o < tableEnd || o >= b.size()) {
            error = "offset of entry " + std::to_string(i) + " outside the file";
            return false;
        }
        if (o < previous) {
            error = "offsets out of order at entry " + std::to_string(i);
            return false;
        }
        previous = o;
    }
    return true;
}

// Decodes a PNG with the product's decoder; the image header or null.
T_IMAGE_HEADER* decode(const Bytes& png)
{
    uint16_t state = 0;
    return png_Convert(pngOutputBuffer, png.data(), uint32_t(png.size()), &state);
}

// The checks of a picture: 8-bit colour type 6 or 3, at most 1,500,000
// bytes, decoding with the product's decoder to a drawable mode.
bool checkPicture(const Bytes& png, std::string& error)
{
    if (png.size() > PNG_MAX_FILE_SIZE) {
        error = "larger than 1,500,000 bytes";
        return false;
    }
    if (png.size() < 29 || be32(&png[12]) != be32(reinterpret_cast<const uint8_t*>("IHDR"))) {
        error = "not a PNG file";
        return false;
    }
    if (png[24] != 8 || (png[25] != 6 && png[25] != 3)) {
        error = "not 8-bit colour type 6 or 3";
        return false;
    }
    const T_IMAGE_HEADER* h = decode(png);
    if (h == nullptr) {
        error = "does not decode (or exceeds the output room)";
        return false;
    }
    if (h->colorMode != COLOR_MODE_ARGB32 && h->colorMode != COLOR_MODE_PALETTE) {
        error = "decodes to a mode that cannot be drawn";
        return false;
    }
    return true;
}

bool buildEntry(const manifest::Entry& e, const std::string& pictures, const std::string& data, Bytes& out,
                std::string& error)
{
    if (e.form == manifest::FORM_JSON) {
        Bytes text;
        if (!readFile(data + "/" + e.source, text)) {
            error = "cannot read " + e.source;
            return false;
        }
        if (e.jsonName.empty() || e.jsonName.size() > 70) {
            error = "template name must have 1 to 70 characters";
            return false;
        }
        putLe32(out, 0);
        putLe32(out, uint32_t(text.size()));
        out.push_back(uint8_t(e.jsonName.size()));
        out.insert(out.end(), e.jsonName.begin(), e.jsonName.end());
        out.push_back(0);
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
        return true;
    }
    Bytes png;
    const std::string path = pictures + "/" + e.source + ".png";
    if (!readFile(path, png)) {
        error = "cannot read " + path;
        return false;
    }
    if (!checkPicture(png, error)) {
        error = path + ": " + error;
        return false;
    }
    if (e.form == manifest::FORM_PNG) {
        putLe32(out, 2);
        out.insert(out.end(), png.begin(), png.end());
        return true;
    }
    // A ready image: the decoded header and data, and 4 padding bytes so the
    // entry holds the image size counted from a 24-byte header.
    const T_IMAGE_HEADER* h = decode(png);
    const uint32_t size = bitmap_getImageSize(h);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(h);
    out.insert(out.end(), p, p + size - 4);
    out.insert(out.end(), 4, 0);
    return true;
}

bool buildBundle(const std::vector<manifest::Entry>& entries, const std::string& pictures, const std::string& data,
                 Bytes& bundle, std::string& error)
{
    if (entries.size() >= 500) {
        error = "count of 500 or more";
        return false;
    }
    const uint32_t count = uint32_t(entries.size());
    bundle.clear();
    putLe32(bundle, count);
    bundle.resize(4 + 4 * count);
    for (uint32_t i = 0; i < count; i++) {
        if ((entries[i].id & 0xFFF) != i + 1) {
            char msg[64];
            snprintf(msg, sizeof msg, "entries must run from 1: 0x%04X is entry %u", entries[i].id, i + 1);
            error = msg;
            return false;
        }
        while (bundle.size() % 4 != 0) bundle.push_back(0);
        const uint32_t offset = uint32_t(bundle.size());
        for (int k = 0; k < 4; k++) bundle[4 + 4 * i + k] = uint8_t(offset >> (8 * k));
        Bytes entry;
        if (!buildEntry(entries[i], pictures, data, entry, error)) return false;
        bundle.insert(bundle.end(), entry.begin(), entry.end());
    }
    return checkBundle(bundle, error);
}

std::string cSource(const Bytes& bundle)
{
    std::string s = "// Written by the bundle tool (tools/bundle) from data/pictures; do not edit.\n"
                    "#include \"media/internalResources.h\"\n\n"
                    "alignas(4) const uint8_t internalResources[] = {\n";
    char buf[8];
    for (size_t i = 0; i < bundle.size(); i++) {
        if (i % 16 == 0) s += "   ";
        snprintf(buf, sizeof buf, " %u,", bundle[i]);
        s += buf;
        if (i % 16 == 15 || i + 1 == bundle.size()) s += "\n";
    }
    s += "};\nconst uint32_t internalResourcesSize = sizeof internalResources;\n";
    return s;
}

int build(int argc, char** argv)
{
    if (argc < 7) return 2;
    const std::string manifestPath = argv[2], registryPath = argv[3], pictures = argv[4], data = argv[5],
                      outDir = argv[6];
    std::string internalSource;
    for (int i = 7; i + 1 < argc; i++)
        if (std::string(argv[i]) == "--internal-source") internalSource = argv[i + 1];

    std::vector<manifest::Entry> entries;
    std::set<unsigned> registry;
    std::string error;
    if (!manifest::read(manifestPath, entries, error) || !manifest::readRegistry(registryPath, registry, error)) {
        fprintf(stderr, "bundle_tool: %s\n", error.c_str());
        return 1;
    }
    std::set<unsigned> present;
    for (const auto& e : entries) present.insert(e.id);
    for (unsigned id : registry) {
        if ((id >> 12) <= 9 && present.count(id) == 0) {
            fprintf(stderr, "bundle_tool: registry id 0x%04X has no manifest entry\n", id);
            return 1;
        }
    }
    std::map<unsigned, std::vector<manifest::Entry>> byCategory;
    for (const auto& e : entries) byCategory[e.id >> 12].push_back(e);
    for (auto& [c, list] : byCategory) {
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    }
    for (unsigned c = 0; c <= 9; c++) {
        Bytes bundle;
        if (!buildBundle(byCategory[c], pictures, data, bundle, error)) {
            fprintf(stderr, "bundle_tool: category %u: %s\n", c, error.c_str());
            return 1;
        }
        if (c == RES_CATEGORY_INTERNAL) {
            const std::string src = cSource(bundle);
            const std::string target = internalSource.empty() ? outDir + "/internalResources.cpp" : internalSource;
            if (!writeFile(target, Bytes(src.begin(), src.end()))) {
                fprintf(stderr, "bundle_tool: cannot write %s\n", target.c_str());
                return 1;
            }
            continue;
        }
        const std::string path = outDir + "/" + res_getResourceFileName(uint8_t(c));
        if (!writeFile(path, bundle)) {
            fprintf(stderr, "bundle_tool: cannot write %s\n", path.c_str());
            return 1;
        }
        printf("%-30s %3u entries %9zu bytes\n", res_getResourceFileName(uint8_t(c)), le32(bundle.data()),
               bundle.size());
    }
    return 0;
}

int check(int argc, char** argv)
{
    int status = 0;
    for (int i = 2; i < argc; i++) {
        Bytes b;
        std::string error;
        if (!readFile(argv[i], b)) error = "cannot read";
        else checkBundle(b, error);
        if (!error.empty()) {
            fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
            status = 1;
        }
    }
    return status;
}

// Contact sheets: pages of 600 x 1024, a grid of cells with the picture
// drawn by the product's drawing code and its id below.
int sheet(int argc, char** argv)
{
    if (argc < 4) return 2;
    const std::string inDir = argv[2], outDir = argv[3];
    bitmapMemory_InitMemory();
    int pages = 0;
    for (unsigned c = 0; c <= 9; c++) {
        if (c == RES_CATEGORY_JSON) continue;
        Bytes bundle;
        if (c == RES_CATEGORY_INTERNAL) {
            bundle.assign(internalResources, internalResources + internalResourcesSize);
        } else if (!readFile(inDir + "/" + res_getResourceFileName(uint8_t(c)), bundle)) {
            fprintf(stderr, "sheet: no bundle for category %u\n", c);
            return 1;
        }
        std::string error;
        if (!checkBundle(bundle, error)) {
            fprintf(stderr, "sheet: category %u: %s\n", c, error.c_str());
            return 1;
        }
        const uint32_t count = le32(bundle.data());
        const int cell = (c == 3) ? 300 : 150;
        const int perRow = 600 / cell;
        const int rows = (1024 - 40) / (cell + 20);
        uint32_t i = 0;
        while (i < count) {
            cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 1024);
            cairo_t* cr = cairo_create(page);
            cairo_set_source_rgb(cr, 0.45, 0.45, 0.5);
            cairo_paint(cr);
            draw_setCairo(cr);
            for (int slot = 0; slot < perRow * rows && i < count; slot++, i++) {
                const uint32_t start = le32(&bundle[4 * (i + 1)]);
                uint32_t end = uint32_t(bundle.size());
                for (uint32_t k = 1; k <= count; k++) {
                    const uint32_t o = le32(&bundle[4 * k]);
                    if (o > start && o < end) end = o;
                }
                const uint8_t* entry = &bundle[start];
                T_BITMAP* bmp = nullptr;
                const T_IMAGE_HEADER* h = nullptr;
                if (le32(entry) == 2) {
                    uint16_t state = 0;
                    h = png_Convert(pngOutputBuffer, entry + 4, end - start - 4, &state);
                } else {
                    h = reinterpret_cast<const T_IMAGE_HEADER*>(entry);
                }
                const int x = (slot % perRow) * cell;
                const int y = 20 + (slot / perRow) * (cell + 20);
                if (h != nullptr) {
                    bitmap_addImageFromHeader(&bmp, h);
                    if (bmp != nullptr) {
                        bitmap_prerender(bmp);
                        const T_IMAGE_HEADER& ih = bmp->imageHeader;
                        const double s = std::min(1.0, std::min(double(cell - 8) / ih.widthVisible,
                                                                double(cell - 8) / ih.heightVisible));
                        cairo_save(cr);
                        cairo_translate(cr, x + (cell - ih.widthVisible * s) / 2, y + (cell - ih.heightVisible * s) / 2);
                        cairo_scale(cr, s, s);
                        draw_image(bmp, nullptr, 0, 0, 255);
                        cairo_restore(cr);
                    }
                }
                char label[40];
                snprintf(label, sizeof label, "0x%04X%s", (c << 12) | (i + 1), h == nullptr ? " FAILED" : "");
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
                cairo_set_font_size(cr, 13);
                cairo_move_to(cr, x + 6, y + cell + 14);
                cairo_show_text(cr, label);
                bitmapMemory_Release(&bmp);
            }
            draw_setCairo(nullptr);
            cairo_destroy(cr);
            char name[64];
            snprintf(name, sizeof name, "/sheet_category%u_%02d.png", c, pages++);
            cairo_surface_write_to_png(page, (outDir + name).c_str());
            cairo_surface_destroy(page);
            bitmapMemory_ClearMemory();
        }
    }
    printf("wrote %d contact sheet pages\n", pages);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string cmd = argc > 1 ? argv[1] : "";
    int r = 2;
    if (cmd == "build") r = build(argc, argv);
    else if (cmd == "check") r = check(argc, argv);
    else if (cmd == "sheet") r = sheet(argc, argv);
    if (r == 2) {
        fprintf(stderr,
                "usage: bundle_tool build <manifest> <registry> <pictures> <data> <out> [--internal-source <file>]\n"
                "       bundle_tool check <bundle>...\n"
                "       bundle_tool sheet <bundle folder> <out folder>\n");
    }
    return r;
}
