// Every sprite sheet the game animates: descriptor frames, names, untrimmed sizes,
// packing inside the sheet, the @2x descriptor and the pixel sizes of both images.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One expected frame. Its place in the sheet's list matters: element i must be stored under i + 1
// in the descriptor's frameIndex.
struct Frame {
    std::string name;
    int minW, maxW, minH, maxH;  // untrimmed size; a range where the sheet allows one
};

// Sizes are for the normal image; the @2x image and descriptor are checked against twice these
// numbers, so only one set is kept here.
struct Sheet {
    std::string folder;
    int contentW, contentH;
    std::vector<Frame> frames;
    // pairs (a, b) of 1-based frames that must share one packed rectangle
    std::vector<std::pair<int, int>> shared;
};

// An exact size is a range with equal ends, so the one range check in the test serves both kinds
// of frame.
Frame fixed(const std::string& n, int w, int h) { return {n, w, w, h, h}; }

// The format must take exactly two ints. fmt("bee_%04d_%d", 0, 1) gives "bee_0000_1"; a result
// over 63 characters would be cut short, not overflow the buffer.
std::string fmt(const char* f, int a, int b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// Builds nine frames in a set order: 1 to 5 jump, 6 and 7 walk, 8 and 9 wave. The level must be 1
// to 8, because it indexes the wave table directly.
Sheet character(int level) {
    // Jump frames 4 and 5 reuse the packed rectangles of frames 2 and 1, so the strip runs back
    // the way it came.
    Sheet s{"spriteLevel" + std::to_string(level), 512, 512, {}, {{4, 2}, {5, 1}}};
    const bool l2 = level == 2;
    for (int i = 0; i < 5; ++i)
        s.frames.push_back(fixed(fmt(l2 ? "jump_%04d_%d" : "jumping_%04d_%d", i, i + 1), 150, 300));
    // test_correct_character.cpp expects 142 for the same three levels and 120 for the rest, so a
    // change here has to be made there too.
    const int walkW = (level == 4 || level == 6 || level == 8) ? 142 : 120;
    // Names are looked up as exact keys, so the odd ones have to be spelled out: level 2 has its
    // own prefix, and level 5 has its two suffixes in the opposite order.
    std::vector<std::string> walk = l2           ? std::vector<std::string>{"walk_0000_1", "walk_0001_2"}
                                    : level == 5 ? std::vector<std::string>{"walking_0000_2", "walking_0001_1"}
                                                 : std::vector<std::string>{"walking_0000_1", "walking_0001_2"};
    for (auto& n : walk) s.frames.push_back(fixed(n, walkW, 200));
    // Slot 0 is a filler that lets the level be the index. The number in each name follows no rule
    // of the level: level 1 has 0007s, level 8 has 0000s.
    static const char* wave[9] = {"", "waving_0007s", "wave_0006s", "waving_0005s", "waving_0001s",
                                  "waving_0003s", "waving_0002s", "waving_0004s", "waving_0000s"};
    const std::string p = wave[level];
    if (level == 1) {
        s.frames.push_back(fixed(p + "_0000_cherry-2", 125, 179));
        s.frames.push_back(fixed(p + "_0001_cherry-1", 125, 179));
    } else {
        s.frames.push_back(fixed(p + "_0000_2", 125, 179));
        s.frames.push_back(fixed(p + "_0001_1", 125, 179));
    }
    return s;
}

std::vector<Sheet> expectedSheets() {
    std::vector<Sheet> out;
    // Each spelling must stay letter for letter as it is in the descriptor, since the test finds
    // frames by name.
    out.push_back({"spriteBaloonSmall", 512, 512,
                   {fixed("baloonSmallBlue_0000_2", 116, 180), fixed("baloonSmallBlue_0001_1", 116, 180),
                    fixed("baloonSmallGreen_0000_2", 200, 200), fixed("baloonSmallGreen_0001_1", 200, 200),
                    fixed("baloonSmallPruple_0000_2", 200, 200), fixed("baloonSmallPruple_0001_1", 200, 200)},
                   {}});
    // Frames 4 and 6 repeat frame 2 and frame 5 repeats frame 1, which leaves at most three
    // different rectangles for six frames.
    Sheet bee{"spriteBee", 256, 256, {}, {{4, 2}, {6, 2}, {5, 1}}};
    for (int i = 0; i < 6; ++i) bee.frames.push_back(fixed(fmt("bee_%04d_%d", i, i + 1), 124, 124));
    out.push_back(bee);
    Sheet bird{"spriteBird", 256, 512, {}, {}};
    // The suffix counts down while the index counts up: "bird_0000_8" comes first and
    // "bird_0007_1" last.
    for (int i = 0; i < 8; ++i) bird.frames.push_back(fixed(fmt("bird_%04d_%d", i, 8 - i), 150, 150));
    out.push_back(bird);
    out.push_back({"spriteButterfly", 128, 256,
                   {fixed("pink_0000_2", 37, 49), fixed("pink_0001_1", 50, 48),
                    fixed("purple_0000_purple-butterfly-2", 57, 57), fixed("purple_0001_purple-butterfly-1", 57, 57),
                    fixed("white_0000_2", 57, 57), fixed("white_0001_1", 57, 57), fixed("yellow_0000_2", 57, 57),
                    fixed("yellow_0001_1", 57, 57)},
                   {}});
    // two pictures of one scrap, shown at different offsets
    Sheet conf{"spriteConfetti", 32, 64, {}, {{3, 1}, {5, 1}, {4, 2}}};
    // A 52 wide frame can't lie untrimmed in a sheet 32 wide, so these frames pass only when the
    // descriptor stores a trimmed rectangle together with its source fields.
    for (int i = 0; i < 5; ++i) conf.frames.push_back(fixed(fmt("confetti_%04d_%d", i, 5 - i), 52, 58));
    out.push_back(conf);
    for (int lv = 1; lv <= 8; ++lv) out.push_back(character(lv));
    // Nineteen frames in this order: six balloons, seven confetti, six streamers. The sizes are
    // ranges because frames of one kind may differ in size here.
    Sheet ps{"spritePerfectScore", 512, 512, {}, {}};
    for (const char* c : {"blue", "red", "yellow"})
        for (int i = 0; i < 2; ++i)
            ps.frames.push_back({std::string("baloon-") + c + fmt("_%04d_%d", i, i + 1), 85, 102, 163, 170});
    for (int i = 0; i < 7; ++i) ps.frames.push_back({fmt("confetti_%04d_Layer-%d", i, 7 - i), 12, 18, 6, 13});
    for (const char* c : {"blue", "orange", "red"})
        for (int i = 0; i < 2; ++i)
            ps.frames.push_back({std::string("streamer-") + c + fmt("_%04d_%d", i, i + 1), 80, 142, 163, 227});
    out.push_back(ps);
    out.push_back({"spriteStar", 256, 512, {fixed("star_0000_2", 170, 170), fixed("star_0001_1", 170, 170)}, {}});
    return out;
}

// A missing file gives a null value and bad JSON gives a discarded one, as exceptions are switched
// off. Neither is an object, so the callers' is_object() check catches both.
json readJson(const fs::path& p) {
    std::ifstream in(p);
    if (!in) return json();
    return json::parse(in, nullptr, false);
}

// Width and height from a PNG's IHDR chunk; {-1, -1} when the file is not a PNG.
std::pair<int, int> pngSize(const fs::path& p) {
    // Binary mode keeps the \r\n inside the signature from being translated on platforms that do
    // so.
    std::ifstream in(p, std::ios::binary);
    // 24 bytes reach just far enough: signature at 0, chunk length at 8, chunk type at 12, width
    // at 16, height at 20. A shorter file fails the read.
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return {-1, -1};
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, h) || std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR") return {-1, -1};
    // PNG stores numbers with the highest byte first, so 00 00 02 00 is 512. Each byte is widened
    // to unsigned before its shift, so a high top byte isn't shifted into a sign bit.
    auto be = [&](int o) { return int(uint32_t(h[o]) << 24 | uint32_t(h[o + 1]) << 16 | uint32_t(h[o + 2]) << 8 | h[o + 3]); };
    return {be(16), be(20)};
}

}  // namespace

TEST(SpriteSheets, DescriptorsImagesAndPackingMatchTheFrameTables) {
    const fs::path root = fs::path(TALLYFRUIT_SOURCE_ASSETS) / "images" / "levels";
    for (const Sheet& s : expectedSheets()) {
        SCOPED_TRACE(s.folder);
        const fs::path dir = root / s.folder;
        EXPECT_EQ(pngSize(dir / "sprite.png"), std::make_pair(s.contentW, s.contentH));
        EXPECT_EQ(pngSize(dir / "sprite@2x.png"), std::make_pair(2 * s.contentW, 2 * s.contentH));

        const json d1 = readJson(dir / "sprite.json"), d2 = readJson(dir / "sprite@2x.json");
        // Fatal, because indexing a value that isn't an object by key would throw on the next
        // lines.
        ASSERT_TRUE(d1.is_object() && d2.is_object()) << "descriptor missing or unreadable";
        const json& f1 = d1["sheet"]["frames"];
        const json& f2 = d2["sheet"]["frames"];
        // These two stop the test before the loop, which indexes both frame arrays by the table's
        // length.
        ASSERT_EQ(f1.size(), s.frames.size());
        ASSERT_EQ(f2.size(), s.frames.size());
        EXPECT_EQ(d1["sheet"]["sheetContentWidth"], s.contentW);
        EXPECT_EQ(d1["sheet"]["sheetContentHeight"], s.contentH);
        EXPECT_EQ(d2["sheet"]["sheetContentWidth"], 2 * s.contentW);
        EXPECT_EQ(d2["sheet"]["sheetContentHeight"], 2 * s.contentH);
        EXPECT_EQ(d1["frameIndex"].size(), s.frames.size());
        // With both indexes equal, checking the names against d1 below covers the @2x descriptor
        // as well.
        EXPECT_EQ(d1["frameIndex"], d2["frameIndex"]);

        for (size_t i = 0; i < s.frames.size(); ++i) {
            const Frame& e = s.frames[i];
            SCOPED_TRACE(e.name);
            // Looked up first because [] on a const json needs the key to exist.
            if (d1["frameIndex"].contains(e.name))
                EXPECT_EQ(d1["frameIndex"][e.name], int(i + 1));
            else
                ADD_FAILURE() << "frame name missing from frameIndex";
            const json& r = f1[i];
            // A missing field becomes -1 and so fails the bounds check below.
            const int x = r.value("x", -1), y = r.value("y", -1), w = r.value("width", -1), h = r.value("height", -1);
            EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= s.contentW && y + h <= s.contentH)
                << "packed rectangle outside the sheet";
            // Counts the four source fields: none means the frame was packed untrimmed, four means
            // it was trimmed, and a mix can't be interpreted, so the rest of that frame is
            // skipped.
            const int nSource = int(r.contains("sourceX")) + r.contains("sourceY") + r.contains("sourceWidth") +
                                r.contains("sourceHeight");
            if (nSource != 0 && nSource != 4) {
                ADD_FAILURE() << "source fields must come together";
                continue;
            }
            // Without source fields the packed rectangle is itself the untrimmed size.
            const int uw = nSource ? r["sourceWidth"].get<int>() : w;
            const int uh = nSource ? r["sourceHeight"].get<int>() : h;
            EXPECT_TRUE(uw >= e.minW && uw <= e.maxW && uh >= e.minH && uh <= e.maxH)
                << "untrimmed size " << uw << "x" << uh;
            // The offsets place the trimmed picture inside its full frame. A 30 wide picture at
            // sourceX 10 in a 52 wide frame would fit, since 40 <= 52.
            if (nSource) {
                const int sx = r["sourceX"], sy = r["sourceY"];
                EXPECT_TRUE(sx >= 0 && sy >= 0 && sx + w <= uw && sy + h <= uh) << "trimmed picture outside its frame";
            }
            // the double-resolution frame is the same frame with every number doubled
            for (auto it = r.begin(); it != r.end(); ++it)
                EXPECT_EQ(f2[i].value(it.key(), -1), 2 * it.value().get<int>()) << it.key();
            // The loop above walks only the keys of the normal frame; equal sizes rule out extra
            // keys in the @2x one.
            EXPECT_EQ(f2[i].size(), r.size());
        }
        // The pairs are 1-based, hence a - 1 and b - 1. Only the packed rectangle has to match;
        // source offsets may differ, as they do for the confetti.
        for (auto [a, b] : s.shared) {
            for (const char* k : {"x", "y", "width", "height"})
                EXPECT_EQ(f1[a - 1][k], f1[b - 1][k]) << "frame " << a << " repeats frame " << b;
        }
    }
}

// Checks one way only: a manifest entry that has no row in the table goes unnoticed. A missing
// number reads as 0 and fails the comparison.
TEST(SpriteSheets, ManifestListsEverySheetWithItsFrameCount) {
    const json m = readJson(fs::path(TALLYFRUIT_SOURCE_ASSETS) / "manifest.json");
    ASSERT_TRUE(m.is_object() && m.contains("sheets"));
    for (const Sheet& s : expectedSheets()) {
        SCOPED_TRACE(s.folder);
        const std::string key = "images/levels/" + s.folder;
        ASSERT_TRUE(m["sheets"].contains(key));
        EXPECT_EQ(m["sheets"][key].value("width", 0), s.contentW);
        EXPECT_EQ(m["sheets"][key].value("height", 0), s.contentH);
        EXPECT_EQ(m["sheets"][key].value("frames", 0), int(s.frames.size()));
    }
}
