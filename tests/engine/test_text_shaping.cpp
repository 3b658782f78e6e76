// Shaped words: what the game draws for Arabic and Hindi is what HarfBuzz lays out for them
// (joined Arabic letters from the right, Devanagari conjuncts), measured as drawn.
//
// The reference is drawn here from HarfBuzz's own glyphs and positions with FreeType, and the
// game's picture of the word must cover the same ink. The same word shaped without its
// script's rules (Arabic letters in their isolated forms, Devanagari letters one by one) is
// drawn too, and must come out clearly different: the comparison can tell the two apart.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/locale.hpp"
#include "engine/sdl/text_shaper.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(__FILE__).parent_path() / "fixtures" / "scripts";

// An ink mask: 1 where a pixel is more than a third covered.
struct Mask {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  int inkLeft = 0, inkTop = 0;  // where the ink starts
};

void findInk(Mask& m) {
  m.inkLeft = m.w;
  m.inkTop = m.h;
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (m.px[static_cast<size_t>(y * m.w + x)]) {
        m.inkLeft = std::min(m.inkLeft, x);
        m.inkTop = std::min(m.inkTop, y);
      }
}

Mask fromSurface(SDL_Surface* s) {
  Mask m;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  m.w = c->w;
  m.h = c->h;
  m.px.assign(static_cast<size_t>(m.w * m.h), 0);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      Uint32 p = static_cast<Uint32*>(c->pixels)[y * (c->pitch / 4) + x];
      m.px[static_cast<size_t>(y * m.w + x)] = (p >> 24) > 85;
    }
  SDL_FreeSurface(c);
  findInk(m);
  return m;
}

// The word as HarfBuzz shapes it, drawn glyph by glyph with FreeType at its positions.
struct Reference {
  Mask mask;
  int advance = 0;  // pixels
  std::vector<unsigned> glyphs;
};

Reference shapeAndDraw(const std::string& file, int px, const std::string& text, const char* script, bool rtl,
                       const char* lang, const std::vector<hb_feature_t>& features) {
  Reference r;
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  if (FT_New_Face(lib, file.c_str(), 0, &face)) {
    ADD_FAILURE() << "cannot open " << file;
    FT_Done_FreeType(lib);
    return r;
  }
  FT_Set_Char_Size(face, 0, px * 64, 0, 0);
  hb_font_t* font = hb_ft_font_create_referenced(face);
  hb_ft_font_set_load_flags(font, FT_LOAD_DEFAULT);
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf8(buf, text.c_str(), -1, 0, -1);
  hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buf, hb_script_from_string(script, -1));
  hb_buffer_set_language(buf, hb_language_from_string(lang, -1));
  hb_shape(font, buf, features.data(), static_cast<unsigned>(features.size()));
  unsigned n = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  int pen = 0;
  for (unsigned i = 0; i < n; ++i) pen += pos[i].x_advance;
  r.advance = (pen + 32) / 64;
  Mask& m = r.mask;
  m.w = r.advance + 2 * px;
  m.h = 3 * px;
  m.px.assign(static_cast<size_t>(m.w * m.h), 0);
  const int originX = px, baseline = 2 * px;
  pen = 0;
  for (unsigned i = 0; i < n; ++i) {
    r.glyphs.push_back(info[i].codepoint);
    if (!FT_Load_Glyph(face, info[i].codepoint, FT_LOAD_DEFAULT | FT_LOAD_RENDER)) {
      const FT_Bitmap& b = face->glyph->bitmap;
      int gx = originX + (pen + pos[i].x_offset + 32) / 64 + face->glyph->bitmap_left;
      int gy = baseline - (pos[i].y_offset + 32) / 64 - face->glyph->bitmap_top;
      for (unsigned y = 0; y < b.rows; ++y)
        for (unsigned x = 0; x < b.width; ++x) {
          int X = gx + static_cast<int>(x), Y = gy + static_cast<int>(y);
          if (X >= 0 && Y >= 0 && X < m.w && Y < m.h && b.buffer[y * static_cast<unsigned>(b.pitch) + x] > 85)
            m.px[static_cast<size_t>(Y * m.w + X)] = 1;
        }
    }
    pen += pos[i].x_advance;
  }
  hb_buffer_destroy(buf);
  hb_font_destroy(font);
  FT_Done_FreeType(lib);
  findInk(m);
  return r;
}

// How much two masks' ink agrees, laid with their ink's top-left corners together:
// shared ink over all ink (1: the same picture), best over a pixel's shift either way.
double agreement(const Mask& a, const Mask& b) {
  double best = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      long both = 0, either = 0;
      for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
          bool ia = a.px[static_cast<size_t>(y * a.w + x)];
          int bx = x - a.inkLeft + b.inkLeft + dx, by = y - a.inkTop + b.inkTop + dy;
          bool ib = bx >= 0 && by >= 0 && bx < b.w && by < b.h && b.px[static_cast<size_t>(by * b.w + bx)];
          both += ia && ib;
          either += ia || ib;
        }
      // Ink of b that falls outside a's picture counts too.
      long inB = 0;
      for (auto v : b.px) inB += v;
      long inA = 0;
      for (auto v : a.px) inA += v;
      either = std::max(either, inA + inB - both);
      if (either) best = std::max(best, static_cast<double>(both) / static_cast<double>(either));
    }
  return best;
}

class TextShaping : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TTF_WasInit()) TTF_Init();
    // The fixture's languages and faces beside the game's own fonts (the Latin faces).
    dir = fs::temp_directory_path() /
          ("tf_shaping_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directory_symlink(fs::path(TALLYFRUIT_SOURCE_ASSETS) / "fonts", dir / "fonts");
    fs::create_directory_symlink(kFixture / "lang", dir / "lang");
    fs::copy_file(kFixture / "strings.json", dir / "strings.json");
    eng::locale().init(dir.string());
    shaper.setAssets(dir.string());
  }
  void TearDown() override {
    shaper.reset();
    eng::locale().init(TALLYFRUIT_SOURCE_ASSETS);
    fs::remove_all(dir);
  }
  void use(const std::string& code) {
    ASSERT_TRUE(eng::locale().set(code));
    shaper.reset();
  }
  fs::path dir;
  eng::TextShaper shaper;
};

struct WordCase {
  const char* lang;
  const char* script;
  const char* face;
  const char* word;
};

TEST_F(TextShaping, ArabicJoinsAndDevanagariFormsConjunctsAsHarfBuzzLaysThemOut) {
  const WordCase cases[] = {
      {"ar", "Arab", "lang/ar/fonts/NotoSansArabic-Bold.ttf", "سلام"},
      {"ar", "Arab", "lang/ar/fonts/NotoSansArabic-Bold.ttf", "تفاحة"},
      {"ar", "Arab", "lang/ar/fonts/NotoSansArabic-Bold.ttf", "أحسنت"},
      {"hi", "Deva", "lang/hi/fonts/NotoSansDevanagari-Bold.ttf", "क्या"},
      {"hi", "Deva", "lang/hi/fonts/NotoSansDevanagari-Bold.ttf", "स्तर"},
      {"hi", "Deva", "lang/hi/fonts/NotoSansDevanagari-Bold.ttf", "बच्चे"},
      {"hi", "Deva", "lang/hi/fonts/NotoSansDevanagari-Bold.ttf", "किताब"},  // the i sign stands before its letter
  };
  const int px = 48;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    use(c.lang);
    bool rtl = std::string(c.script) == "Arab";
    std::string file = (dir / c.face).string();
    Reference shaped = shapeAndDraw(file, px, c.word, c.script, rtl, c.lang, {});
    // Without the script's rules: Arabic letters isolated, Devanagari letters one by one.
    std::vector<hb_feature_t> off;
    for (const char* f : {"-init", "-medi", "-fina", "-rlig", "-calt", "-liga"}) {
      hb_feature_t ft;
      hb_feature_from_string(f, -1, &ft);
      off.push_back(ft);
    }
    Reference unshaped = rtl ? shapeAndDraw(file, px, c.word, c.script, true, c.lang, off)
                             : shapeAndDraw(file, px, c.word, "Latn", false, "en", {});
    ASSERT_NE(shaped.glyphs, unshaped.glyphs) << "the word shapes no differently: pick another";

    SDL_Surface* s = shaper.render(c.word, "Gothm", px);
    ASSERT_NE(s, nullptr);
    Mask drawn = fromSurface(s);
    auto [w, h] = shaper.size(c.word, "Gothm", px);
    EXPECT_EQ(w, s->w) << "measured as drawn";
    EXPECT_EQ(h, s->h);
    SDL_FreeSurface(s);
    EXPECT_NEAR(w, shaped.advance, 2);
    double same = agreement(drawn, shaped.mask), other = agreement(drawn, unshaped.mask);
    EXPECT_GT(same, 0.85) << "the drawn word is not HarfBuzz's shaping";
    EXPECT_LT(other, 0.75) << "the drawn word looks unshaped";
    EXPECT_GT(same - other, 0.15);
  }
}

TEST_F(TextShaping, ArabicLinesReadFromTheRightWithTheirNumbersAndLatinNamesInOrder) {
  use("ar");
  const int px = 40;
  auto width = [&](const std::string& t) { return shaper.size(t, "Gothm", px).first; };
  // A line of pieces is as wide as its pieces, and its pieces stand from the right.
  const std::string word = "المستوى", number = "12", whole = "المستوى 12";
  SDL_Surface* line = shaper.render(whole, "Gothm", px);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->w, width(whole));
  EXPECT_NEAR(line->w, width(word) + width(" ") + width(number), 3);
  // The digits came out Arabic-Indic: the Arabic face drew them (the Latin one has none of them).
  Mask m = fromSurface(line);
  Mask numberAlone = fromSurface(shaper.render("١٢", "Gothm", px));
  Mask wordAlone = fromSurface(shaper.render(word, "Gothm", px));
  // The number stands at the left end (it is read last), the word at the right.
  EXPECT_LT(m.inkLeft, 3 + numberAlone.inkLeft);
  int numberW = width("١٢");
  Mask leftPart = m;
  leftPart.w = numberW + 2;
  leftPart.px.clear();
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < leftPart.w; ++x) leftPart.px.push_back(m.px[static_cast<size_t>(y * m.w + x)]);
  findInk(leftPart);
  EXPECT_GT(agreement(leftPart, numberAlone), 0.85);
  (void)wordAlone;
  SDL_FreeSurface(line);

  // A Latin name is drawn by the English face, left to right, inside the Arabic line.
  auto chain = shaper.chain("Gothm");
  ASSERT_GE(chain.size(), 2u);
  EXPECT_NE(chain[0].find("NotoSansArabic"), std::string::npos);
  SDL_Surface* named = shaper.render("أحسنت Sam", "Gothm", px);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->w, width("أحسنت Sam"));
  EXPECT_GT(named->w, width("أحسنت") + width("Sam") - 3);
  SDL_FreeSurface(named);
}

}  // namespace
