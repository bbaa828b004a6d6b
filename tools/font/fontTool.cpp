// font_tool: rasterises a TrueType face with FreeType into the system's
// bitmap glyphs and writes them either as C++ source (the compiled-in
// sizes) or as ".chr" files.
//
//   font_tool make FACE RECIPES ROOT     every output of the recipe file, under ROOT
//   font_tool builtin FACE OUT size=S px=P baseline=B
//   font_tool chr FACE OUT [truncate=N] | SET [| SET ...]
//
// ("set" may stand for "|", for command lines that pass through a shell.)
//
// A SET is a list of key=value words: size (the registry size), px (the
// pixel size handed to FreeType), baseline (the line-box row of the
// baseline), cps (code points as hex ranges joined by '+', e.g.
// 0041-005A+00A0), and for deliberately broken test files depth (4 or 8,
// how the coverage is stored), depthField and sizeField (header values
// written instead of the real ones) and badOffset (a code point whose
// offset is made to point past its set). truncate=N cuts N bytes off the
// end of the file.
//
// Glyphs are tight ink boxes: all-zero rows and columns are trimmed, the
// vertical offset is baseline - bitmap_top + trimmed rows, and the 8-bit
// coverage is copied as it is. The tool fails on a vertical offset below 0
// or a dimension above 255.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] __attribute__((format(printf, 1, 2))) void die(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::fputs("font_tool: ", stderr);
    std::vfprintf(stderr, format, ap);
    std::fputc('\n', stderr);
    va_end(ap);
    std::exit(1);
}

struct Glyph {
    int width = 0;
    int height = 0;
    int vertOffset = 0;
    std::vector<uint8_t> coverage;  // width x height, row by row
};

class Face {
public:
    explicit Face(const std::string& path) : path_(path)
    {
        if (FT_Init_FreeType(&library_) != 0) die("FreeType does not start");
        if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) die("cannot open the face %s", path.c_str());
    }
    ~Face()
    {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    std::string baseName() const
    {
        const size_t slash = path_.rfind('/');
        return slash == std::string::npos ? path_ : path_.substr(slash + 1);
    }
    std::string familyAndStyle() const
    {
        return std::string(face_->family_name ? face_->family_name : "?") + " " +
               (face_->style_name ? face_->style_name : "");
    }
    bool has(uint32_t cp) const { return FT_Get_Char_Index(face_, cp) != 0; }

    Glyph render(uint32_t cp, int px, int baseline)
    {
        if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(px)) != 0) die("pixel size %d refused", px);
        if (FT_Load_Char(face_, cp, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) die("U+%04X does not render", cp);
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.rows > 0 && bm.width > 0 && bm.pixel_mode != FT_PIXEL_MODE_GRAY) {
            die("U+%04X: not an 8-bit coverage bitmap", cp);
        }
        const int rows = static_cast<int>(bm.rows);
        const int cols = static_cast<int>(bm.width);
        auto at = [&](int r, int c) -> uint8_t {
            const int pitch = bm.pitch;
            const uint8_t* row = pitch >= 0 ? bm.buffer + r * pitch : bm.buffer + (rows - 1 - r) * -pitch;
            return row[c];
        };
        int top = rows, bottom = -1, left = cols, right = -1;
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < cols; c++) {
                if (at(r, c) != 0) {
                    if (r < top) top = r;
                    if (r > bottom) bottom = r;
                    if (c < left) left = c;
                    if (c > right) right = c;
                }
            }
        }
        Glyph g;
        if (bottom < 0) {
            // No ink: an empty glyph that sits on the baseline.
            g.vertOffset = baseline;
        } else {
            g.width = right - left + 1;
            g.height = bottom - top + 1;
            g.vertOffset = baseline - slot->bitmap_top + top;
            for (int r = top; r <= bottom; r++) {
                for (int c = left; c <= right; c++) g.coverage.push_back(at(r, c));
            }
        }
        if (g.vertOffset < 0) die("U+%04X at %d px: vertical offset %d is above the line box", cp, px, g.vertOffset);
        if (g.width > 255 || g.height > 255 || g.vertOffset > 255) {
            die("U+%04X at %d px: %d x %d, offset %d do not fit a byte", cp, px, g.width, g.height, g.vertOffset);
        }
        return g;
    }

private:
    std::string path_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

std::map<std::string, std::string> parseKeys(const std::vector<std::string>& words, const char* what)
{
    std::map<std::string, std::string> keys;
    for (const std::string& w : words) {
        const size_t eq = w.find('=');
        if (eq == std::string::npos || eq == 0) die("%s: expected key=value, got \"%s\"", what, w.c_str());
        keys[w.substr(0, eq)] = w.substr(eq + 1);
    }
    return keys;
}

long number(const std::map<std::string, std::string>& keys, const std::string& key, long fallback, bool required,
            int base = 10)
{
    const auto it = keys.find(key);
    if (it == keys.end()) {
        if (required) die("missing %s=", key.c_str());
        return fallback;
    }
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(it->second.c_str(), &end, base);
    if (errno != 0 || end == it->second.c_str() || *end != 0) die("bad number %s=%s", key.c_str(), it->second.c_str());
    return v;
}

void checkKeys(const std::map<std::string, std::string>& keys, const std::vector<std::string>& allowed)
{
    for (const auto& [k, v] : keys) {
        bool ok = false;
        for (const std::string& a : allowed) ok = ok || a == k;
        if (!ok) die("unknown key %s", k.c_str());
    }
}

// ---- compiled-in sizes ------------------------------------------------------

constexpr uint32_t BUILTIN_FIRST = 0x21;
constexpr uint32_t BUILTIN_LAST = 0x17D;
const char BUILTIN_PAD[] = "CHARS:";

bool builtinAbsent(uint32_t cp)
{
    return (cp >= 0x7F && cp <= 0xA0) || cp == 0xAA || cp == 0xAC || cp == 0xAD || cp == 0xAF || cp == 0xB7;
}

std::string builtinSource(Face& face, const std::map<std::string, std::string>& keys)
{
    checkKeys(keys, {"size", "px", "baseline"});
    const int size = static_cast<int>(number(keys, "size", 0, true));
    const int px = static_cast<int>(number(keys, "px", 0, true));
    const int baseline = static_cast<int>(number(keys, "baseline", 0, true));
    const std::string name = "font" + std::to_string(size);

    std::vector<uint32_t> offsets;
    std::ostringstream chars;
    uint32_t position = static_cast<uint32_t>(std::strlen(BUILTIN_PAD));
    chars << "    'C', 'H', 'A', 'R', 'S', ':',\n";
    for (uint32_t cp = BUILTIN_FIRST; cp <= BUILTIN_LAST; cp++) {
        if (builtinAbsent(cp)) {
            offsets.push_back(0);
            continue;
        }
        if (!face.has(cp)) die("U+%04X has no glyph in the face", cp);
        const Glyph g = face.render(cp, px, baseline);
        offsets.push_back(position);
        char line[96];
        std::snprintf(line, sizeof line, "    // U+%04X: %d x %d, vertOffset %d, at %u\n", cp, g.width, g.height,
                      g.vertOffset, position);
        chars << line << "    " << g.width << ", " << g.height << ", " << g.vertOffset << ",\n";
        for (int r = 0; r < g.height; r++) {
            chars << "   ";
            for (int c = 0; c < g.width; c++) chars << ' ' << int(g.coverage[size_t(r * g.width + c)]) << ',';
            chars << '\n';
        }
        position += 3 + static_cast<uint32_t>(g.width * g.height);
    }

    std::ostringstream out;
    out << "// Size " << size << " of the compiled-in fonts: " << face.familyAndStyle() << " (" << face.baseName()
        << ") at " << px << " px,\n// baseline at row " << baseline
        << " of the line box. Generated by tools/font (font_tool); do not edit.\n"
        << "#include \"font/builtInFonts.h\"\n\n"
        << "const uint32_t " << name << "_offsets[BUILTIN_FONT_ENTRIES] = {\n";
    for (size_t i = 0; i < offsets.size(); i += 8) {
        char head[32];
        std::snprintf(head, sizeof head, "    /* U+%04X */", static_cast<unsigned>(BUILTIN_FIRST + i));
        out << head;
        for (size_t j = i; j < i + 8 && j < offsets.size(); j++) out << ' ' << offsets[j] << ',';
        out << '\n';
    }
    out << "};\n\n"
        << "const uint8_t " << name << "_chars[" << position << "] = {\n"
        << chars.str() << "};\n\n"
        << "const uint32_t " << name << "_charsSize = sizeof " << name << "_chars;\n";
    return out.str();
}

// ---- .chr files -------------------------------------------------------------

void put24(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 3; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put32At(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) b[at + size_t(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// "0041-005A+00A0" -> the listed code points in ascending order.
std::vector<uint32_t> parseCodePoints(const std::string& text)
{
    std::vector<uint32_t> cps;
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, '+')) {
        const size_t dash = part.find('-');
        const std::string a = part.substr(0, dash);
        const std::string b = dash == std::string::npos ? a : part.substr(dash + 1);
        char* end = nullptr;
        const unsigned long from = std::strtoul(a.c_str(), &end, 16);
        if (a.empty() || *end != 0) die("bad code point %s", a.c_str());
        const unsigned long to = std::strtoul(b.c_str(), &end, 16);
        if (b.empty() || *end != 0 || to < from || to > 0x10FFFF) die("bad range %s", part.c_str());
        for (unsigned long cp = from; cp <= to; cp++) {
            if (!cps.empty() && cp <= cps.back()) die("code points must ascend: %s", text.c_str());
            cps.push_back(static_cast<uint32_t>(cp));
        }
    }
    if (cps.empty()) die("empty cps=");
    return cps;
}

void appendSet(std::vector<uint8_t>& file, Face& face, const std::map<std::string, std::string>& keys)
{
    checkKeys(keys, {"size", "px", "baseline", "cps", "depth", "depthField", "sizeField", "badOffset"});
    const int size = static_cast<int>(number(keys, "size", 0, true));
    const int px = static_cast<int>(number(keys, "px", 0, true));
    const int baseline = static_cast<int>(number(keys, "baseline", 0, true));
    const int depth = static_cast<int>(number(keys, "depth", 8, false));
    const int depthField = static_cast<int>(number(keys, "depthField", depth, false));
    const int sizeField = static_cast<int>(number(keys, "sizeField", size, false));
    const long badOffset = number(keys, "badOffset", -1, false, 16);
    if (keys.find("cps") == keys.end()) die("missing cps=");
    if (depth != 4 && depth != 8) die("depth must be 4 or 8");
    if (sizeField < 0 || sizeField > 255 || depthField < 0 || depthField > 255) die("header field out of a byte");

    std::vector<uint32_t> present;
    for (uint32_t cp : parseCodePoints(keys.at("cps"))) {
        if (face.has(cp)) present.push_back(cp);
    }
    if (present.empty()) die("no listed code point has a glyph");
    const uint32_t minCp = parseCodePoints(keys.at("cps")).front();
    const uint32_t maxCp = present.back();  // the range ends on a present glyph
    const uint32_t n = maxCp - minCp + 1;

    const size_t start = file.size();
    char sizeString[8];
    std::snprintf(sizeString, sizeof sizeString, "S%-3d", sizeField);
    file.insert(file.end(), sizeString, sizeString + 4);
    file.push_back(static_cast<uint8_t>(sizeField));
    file.push_back(static_cast<uint8_t>(depthField));
    put24(file, minCp);
    put24(file, maxCp);
    const size_t table = file.size();
    file.resize(table + 4 * size_t(n), 0);
    const size_t area = file.size();
    file.insert(file.end(), BUILTIN_PAD, BUILTIN_PAD + std::strlen(BUILTIN_PAD));
    for (uint32_t cp : present) {
        const Glyph g = face.render(cp, px, baseline);
        put32At(file, table + 4 * size_t(cp - minCp), static_cast<uint32_t>(file.size() - area));
        file.push_back(static_cast<uint8_t>(g.width));
        file.push_back(static_cast<uint8_t>(g.height));
        file.push_back(static_cast<uint8_t>(g.vertOffset));
        if (depth == 8) {
            file.insert(file.end(), g.coverage.begin(), g.coverage.end());
        } else {
            // Two pixels a byte, the first in the high nibble; as many bytes as
            // the set end rule counts.
            for (size_t i = 0; i + 1 < g.coverage.size(); i += 2) {
                file.push_back(static_cast<uint8_t>((g.coverage[i] & 0xF0) | (g.coverage[i + 1] >> 4)));
            }
        }
    }
    if (badOffset >= 0) {
        const uint32_t cp = static_cast<uint32_t>(badOffset);
        if (cp < minCp || cp >= maxCp) die("badOffset must lie inside the set and before its last code point");
        put32At(file, table + 4 * size_t(cp - minCp), static_cast<uint32_t>(file.size() - area + 16));
    }
    (void)start;
}

std::vector<uint8_t> chrFile(Face& face, const std::vector<std::string>& words)
{
    std::vector<std::vector<std::string>> groups(1);
    for (const std::string& w : words) {
        if (w == "|" || w == "set") {
            groups.emplace_back();
        } else {
            groups.back().push_back(w);
        }
    }
    const auto fileKeys = parseKeys(groups.front(), "file options");
    checkKeys(fileKeys, {"truncate"});
    const long truncate = number(fileKeys, "truncate", 0, false);
    if (groups.size() < 2) die("a .chr file needs at least one set");
    std::vector<uint8_t> file;
    for (size_t i = 1; i < groups.size(); i++) appendSet(file, face, parseKeys(groups[i], "set"));
    if (truncate < 0 || static_cast<size_t>(truncate) >= file.size()) die("truncate=%ld out of range", truncate);
    file.resize(file.size() - static_cast<size_t>(truncate));
    return file;
}

// ---- output -----------------------------------------------------------------

void makeParents(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) die("cannot create %s", dir.c_str());
    }
}

void writeFile(const std::string& path, const void* data, size_t size)
{
    makeParents(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) die("cannot write %s", path.c_str());
    if (std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) die("cannot write %s", path.c_str());
}

void build(Face& face, const std::string& kind, const std::string& out, const std::vector<std::string>& words)
{
    if (kind == "builtin") {
        const std::string text = builtinSource(face, parseKeys(words, "builtin"));
        writeFile(out, text.data(), text.size());
    } else if (kind == "chr") {
        const std::vector<uint8_t> data = chrFile(face, words);
        writeFile(out, data.data(), data.size());
    } else {
        die("unknown output kind %s", kind.c_str());
    }
}

// Recipe file: one output a line, "KIND PATH WORDS...", '#' starts a comment.
void make(Face& face, const std::string& recipes, const std::string& root)
{
    std::ifstream in(recipes);
    if (!in) die("cannot read %s", recipes.c_str());
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ss(line);
        std::vector<std::string> words;
        for (std::string w; ss >> w;) words.push_back(w);
        if (words.empty()) continue;
        if (words.size() < 2) die("%s: \"%s\" names no output", recipes.c_str(), line.c_str());
        if (words[1].find("..") != std::string::npos || words[1][0] == '/') die("bad output path %s", words[1].c_str());
        build(face, words[0], root + "/" + words[1], std::vector<std::string>(words.begin() + 2, words.end()));
        count++;
    }
    if (count == 0) die("%s lists no output", recipes.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: font_tool make FACE RECIPES ROOT\n"
                             "       font_tool builtin FACE OUT size=S px=P baseline=B\n"
                             "       font_tool chr FACE OUT [truncate=N] | SET [| SET ...]\n");
        return 2;
    }
    const std::string command = argv[1];
    Face face(argv[2]);
    if (command == "make") {
        if (argc != 5) die("make needs FACE RECIPES ROOT");
        make(face, argv[3], argv[4]);
    } else {
        build(face, command, argv[3], std::vector<std::string>(argv + 4, argv + argc));
    }
    return 0;
}
