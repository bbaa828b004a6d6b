// The compiled-in sizes: their metrics, their layout, and that the font tool
// makes exactly the checked-in outputs.
#include "font/builtInFonts.h"
#include "font/chr.h"
#include "font/font.h"
#include "graphics/bitmap.h"
#include "support/temp_root.h"

#include "font_support.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

// POSIX leaves the declaration of environ to the program; run hands it to posix_spawn so that the
// tool inherits this environment.
extern char** environ;

namespace {

// Expected values for one size: the bang fields describe the glyph of '!', lineHeight is the
// height of the rendered "Hg!", and smallestOffset is the least vertOffset over all glyphs.
struct BuiltIn {
    int size;
    const uint32_t* offsets;
    const uint8_t* chars;
    uint32_t charsSize;
    int bangWidth, bangHeight, bangOffset, lineHeight, smallestOffset;
};

const BuiltIn builtIns[] = {
    {18, font18_offsets, font18_chars, font18_charsSize, 4, 17, 4, 25, 0},
    {24, font24_offsets, font24_chars, font24_charsSize, 6, 22, 7, 36, 1},
};

bool absent(int cp)
{
    return (cp >= 0x7F && cp <= 0xA0) || cp == 0xAA || cp == 0xAC || cp == 0xAD || cp == 0xAF || cp == 0xB7;
}

// Offsets count from the start of the array, with the "CHARS:" tag included. Offset 0 marks a code
// without a glyph, so callers must sort it out first.
const T_CHAR_DATA* at(const BuiltIn& b, uint32_t offset)
{
    return reinterpret_cast<const T_CHAR_DATA*>(b.chars + offset);
}

TEST(BuiltInFonts, LayoutOfTheGlyphAreas)
{
    for (const BuiltIn& b : builtIns) {
        SCOPED_TRACE(b.size);
        EXPECT_EQ(std::memcmp(b.chars, "CHARS:", 6), 0);
        EXPECT_EQ(b.offsets[0], 6u);
        int absentCount = 0;
        uint32_t previous = 0;
        // end is where the next glyph has to start; the first one follows the 6-byte tag.
        uint32_t end = 6;
        int smallest = 255;
        for (int cp = BUILTIN_FONT_FIRST; cp <= BUILTIN_FONT_LAST; cp++) {
            const uint32_t o = b.offsets[cp - BUILTIN_FONT_FIRST];
            EXPECT_EQ(o == 0, absent(cp)) << std::hex << cp;
            if (o == 0) {
                absentCount++;
                continue;
            }
            EXPECT_GT(o, previous) << std::hex << cp;
            EXPECT_EQ(o, end) << "gap before U+" << std::hex << cp;
            const T_CHAR_DATA* g = at(b, o);
            EXPECT_GT(g->width * g->height, 0) << std::hex << cp;
            smallest = std::min<int>(smallest, g->vertOffset);
            previous = o;
            // A glyph takes 3 bytes of head and one byte per pixel: the '!' of 4 x 17 takes 3 + 68
            // = 71, so the glyph after it starts at 6 + 71 = 77.
            end = o + 3 + g->width * g->height;
            ASSERT_LE(end, b.charsSize);
        }
        // 0x7F to 0xA0 are 34 codes, and the five single ones in absent make 39.
        EXPECT_EQ(absentCount, 39);
        EXPECT_EQ(end, b.charsSize);  // the last glyph ends at the array's end
        EXPECT_EQ(smallest, b.smallestOffset);
    }
}

TEST(BuiltInFonts, RepresentativeCharacterAndLineHeight)
{
    // chr_init empties the registry, so the built-in fonts are loaded after it. Rendering below
    // needs the bitmap memory set up.
    bitmapMemory_InitMemory();
    chr_init();
    font_loadBuiltInFonts();
    for (const BuiltIn& b : builtIns) {
        SCOPED_TRACE(b.size);
        const T_CHAR_DATA* bang = font_test::glyphOf('!', static_cast<uint16_t>(b.size));
        ASSERT_NE(bang, nullptr);
        EXPECT_EQ(bang->width, b.bangWidth);
        EXPECT_EQ(bang->height, b.bangHeight);
        EXPECT_EQ(bang->vertOffset, b.bangOffset);
        T_BITMAP* text = nullptr;
        ASSERT_TRUE(font_renderString(&text, "Hg!", 0x123456, static_cast<uint16_t>(b.size)));
        EXPECT_EQ(text->imageHeader.heightActual, b.lineHeight);
        // Every glyph of the range is there; the absent ones show '?'.
        EXPECT_EQ(font_test::glyphOf(0x17D, static_cast<uint16_t>(b.size)),
                  at(b, b.offsets[0x17D - BUILTIN_FONT_FIRST]));
        // U+00A0 lies inside the range but has no glyph; U+017E is the first code behind the
        // range.
        EXPECT_EQ(chr_findChar(0xA0, nullptr), nullptr);
        EXPECT_EQ(chr_findChar(0x17E, nullptr), nullptr);
    }
}

// Runs a program with arguments (no shell); its exit status.
int run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn finds the end of the list by this null pointer. The other pointers refer to the
    // strings in args, which outlive the call.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        // -1 stands for a failed start, and below for a death by signal, so neither can pass for
        // the 0 or 1 that the tests expect.
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FontTool, ReproducesTheCheckedInOutputs)
{
    tavro_test::TempRoot root;
    ASSERT_EQ(run({FONT_TOOL_PATH, "make", FONT_FACE_PATH, FONT_RECIPES_PATH, root.path()}), 0);
    int compared = 0;
    // The walk goes over what the tool made, so a file it stops making is noticed only by the
    // count at the end.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
        if (!entry.is_regular_file()) continue;
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), root.path());
        SCOPED_TRACE(relative.string());
        const std::string made = slurp(entry.path());
        const std::string checkedIn = slurp(std::filesystem::path(tavro_test::sourceDir()) / relative);
        EXPECT_EQ(made.size(), checkedIn.size());
        // Compared as a bool so that a mismatch doesn't print both files in full.
        EXPECT_TRUE(made == checkedIn) << "run the target update_fonts and review the difference";
        compared++;
    }
    EXPECT_EQ(compared, 14);
}

TEST(FontTool, RefusesGlyphsAboveTheLineBox)
{
    tavro_test::TempRoot root;
    // U+0489 reaches two rows above a baseline at 21 in 22 px.
    EXPECT_EQ(run({FONT_TOOL_PATH, "chr", FONT_FACE_PATH, root.file("bad_p.chr"), "|", "size=18", "px=22",
                   "baseline=21", "cps=0489"}),
              1);
    // Moving the baseline down from 21 to 23 makes room for the two rows that stuck out, so the
    // same glyph is now accepted.
    EXPECT_EQ(run({FONT_TOOL_PATH, "chr", FONT_FACE_PATH, root.file("ok_p.chr"), "|", "size=18", "px=22",
                   "baseline=23", "cps=0489"}),
              0);
}

} // namespace
