// Every picture the manifest lists must be on disk at the size the game lays it out at,
// with a sharper double-size twin; every font the game names must open.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kAssets = TALLYFRUIT_SOURCE_ASSETS;

json loadJson(const fs::path& p) {
    std::ifstream in(p);
    if (!in) return json();
    return json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// A sheet entry names its folder; its picture is sprite.png inside.
fs::path pictureOf(const std::string& key) {
    fs::path p = kAssets / key;
    if (!p.has_extension()) p /= "sprite.png";
    return p;
}

fs::path doubleOf(const fs::path& p) {
    std::string ext = p.extension().string();
    std::string name = p.filename().string();
    if (name.size() > 8 && name.compare(name.size() - 8, 8, ".jpg.txt") == 0) ext = ".jpg.txt";
    std::string stem = name.substr(0, name.size() - ext.size());
    return p.parent_path() / (stem + "@2x" + ext);
}

// Empty string when the file decodes at w x h; else what is wrong.
std::string checkPicture(const fs::path& p, int w, int h) {
    if (!fs::exists(p)) return "missing";
    SDL_Surface* s = IMG_Load(p.string().c_str());
    if (!s) return std::string("does not decode: ") + IMG_GetError();
    std::string err;
    if (s->w != w || s->h != h)
        err = "is " + std::to_string(s->w) + "x" + std::to_string(s->h) + ", listed " +
              std::to_string(w) + "x" + std::to_string(h);
    SDL_FreeSurface(s);
    return err;
}

}  // namespace

TEST(AssetManifest, EveryListedPictureExistsAtItsSizeWithItsDoubleSizeTwin) {
    json man = loadJson(kAssets / "manifest.json");
    ASSERT_TRUE(man.is_object()) << "assets/manifest.json missing or not a JSON object";
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

    size_t checked = 0;
    for (auto& [section, entries] : man.items()) {
        if (section.rfind("images", 0) != 0) continue;
        ASSERT_TRUE(entries.is_object()) << section;
        for (auto& [key, rec] : entries.items()) {
            SCOPED_TRACE(section + ": " + key);
            ASSERT_TRUE(rec.is_object() && rec.contains("width") && rec.contains("height"));
            int w = rec["width"].get<int>(), h = rec["height"].get<int>();
            ASSERT_GT(w, 0);
            ASSERT_GT(h, 0);
            fs::path one = pictureOf(key);
            EXPECT_EQ(checkPicture(one, w, h), "") << one;
            // A file the game only copies (the share picture) has no double-size twin.
            if (!rec.value("single", false)) {
                fs::path two = doubleOf(one);
                EXPECT_EQ(checkPicture(two, 2 * w, 2 * h), "") << two;
            }
            ++checked;
        }
    }
    ASSERT_TRUE(man.contains("images_ui")) << "the interface pictures are not listed";
    EXPECT_GT(checked, 100u) << "far fewer pictures than the game uses";
    IMG_Quit();
}

TEST(AssetManifest, EveryFontOfTheFontTableOpens) {
    json table = loadJson(kAssets / "fonts" / "fonts.json");
    ASSERT_TRUE(table.is_object()) << "assets/fonts/fonts.json missing or not a JSON object";
    for (const char* name : {"Chalkboard", "Gothm", "Gothm Rounded Medium", "_fallback"})
        EXPECT_TRUE(table.contains(name)) << "no font for " << name;
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    for (auto& [name, file] : table.items()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(file.is_string());
        fs::path p = kAssets / "fonts" / file.get<std::string>();
        ASSERT_TRUE(fs::exists(p)) << p;
        TTF_Font* f = TTF_OpenFont(p.string().c_str(), 36);
        ASSERT_NE(f, nullptr) << TTF_GetError();
        // The game writes scores, sums and names: every such character must have a glyph.
        for (char c : std::string("0123456789+-=:,?!AZaz"))
            EXPECT_NE(TTF_GlyphIsProvided(f, static_cast<Uint16>(c)), 0) << "no glyph " << c;
        int w = 0, h = 0;
        EXPECT_EQ(TTF_SizeUTF8(f, "Score: 000", &w, &h), 0);
        EXPECT_GT(w, 0);
        TTF_CloseFont(f);
    }
    TTF_Quit();
}
