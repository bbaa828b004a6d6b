// Writes the seed corpora of fuzz_png and fuzz_inflate from the test
// generator: small files of every colour type, level and filter, split IDAT
// data, and the zlib streams inside them.
//
//   make_seeds <fuzz/corpus folder>
#include "png_reference.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <string>

namespace {

void save(const std::string& path, const pngref::Bytes& b)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    int n = 0;
    const struct {
        int type;
        bool trns;
    } kinds[] = {{2, false}, {2, true}, {3, false}, {3, true}, {6, false}};
    for (const auto& k : kinds) {
        for (int level : {0, 1, 9}) {
            for (int filters : {PNG_FILTER_NONE, PNG_FILTER_PAETH, PNG_ALL_FILTERS}) {
                pngref::WriteOptions o;
                o.colorType = k.type;
                o.trns = k.trns;
                o.width = 5 + uint32_t(level);
                o.height = 4;
                o.level = level;
                o.filters = filters;
                o.paletteSize = 12;
                o.ancillary = level == 1;
                pngref::Bytes f = pngref::writePng(o);
                if (filters == PNG_ALL_FILTERS) f = pngref::rechunkIdat(f, 9);
                char name[64];
                snprintf(name, sizeof name, "/fuzz_png/seed%02d.png", n);
                save(dir + name, f);
                snprintf(name, sizeof name, "/fuzz_inflate/seed%02d.z", n);
                save(dir + name, pngref::idatStream(f));
                n++;
            }
        }
    }
    printf("%d seeds\n", n);
    return 0;
}
