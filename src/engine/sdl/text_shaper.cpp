/*
 * Measures text and draws it to white SDL surfaces, picking for each letter a face that has it. A
 * font name is turned into a chain of files, the files into faces open at one pixel size, and the
 * text into runs that each carry their face; measuring and drawing both go through these same
 * steps. Tables, chains, open faces and warnings already given are kept until reset(). The chains
 * depend on the locale, so a change of language shows only after a reset.
 */
#include "engine/sdl/text_shaper.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/files.hpp"
#include "engine/locale.hpp"
#include "engine/log.hpp"

namespace eng {

namespace {

const char* const kSystemFaces[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

std::map<std::string, std::string> readTable(const std::string& path, bool quiet) {
  std::map<std::string, std::string> out;
  std::string why;
  auto j = readJsonFile(path, &why);
  if (j && j->is_object()) {
    for (auto& [k, v] : j->items())
      if (v.is_string()) out[k] = v.get<std::string>();
  } else if (!quiet) {
    logError("renderer::font cannot read fonts/fonts.json (" + (j ? std::string("not a table") : why) +
             "); text uses a system font");
  }
  return out;
}

// With the error_code form, a path that cannot be examined counts as missing instead of throwing.
bool fileExists(const std::string& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

// Without a direction of its own a line follows the locale, not the letters in it.
bool rtlLine(TextDirection dir) {
  if (dir == TextDirection::LeftToRight) return false;
  if (dir == TextDirection::RightToLeft) return true;
  return locale().info().rtl;
}

}  // namespace

// Closes every handle, so no face obtained earlier may be used afterwards. Files that failed to
// open are kept as null, hence the check. noShaping_ is not cleared: shaping once found to fail is
// not tried again.
void TextShaper::reset() {
  for (auto& [k, f] : open_)
    if (f) TTF_CloseFont(f);
  open_.clear();
  chains_.clear();
  local_.clear();
  english_.clear();
  tablesRead_ = false;
  warned_.clear();
}

void TextShaper::readTables() {
  if (tablesRead_) return;
  // Set before reading, so an unreadable table is not read and logged again for each font.
  tablesRead_ = true;
  // A language whose letters the game's faces lack has a table of its own.
  std::string localRel = locale().resolve("fonts/fonts.json");
  local_ = readTable(assets_ + "/" + localRel, false);
  english_ = localRel == "fonts/fonts.json" ? local_ : readTable(assets_ + "/fonts/fonts.json", true);
}

// The order of the files is their precedence, since lay() takes the first face that has a letter.
// Missing files and repeats are dropped, and the result is kept even when empty.
std::vector<std::string> TextShaper::chain(const std::string& font) {
  auto it = chains_.find(font);
  if (it != chains_.end()) return it->second;
  readTables();
  std::vector<std::string> files;
  auto add = [&](const std::string& path) {
    if (path.empty() || std::find(files.begin(), files.end(), path) != files.end()) return;
    if (fileExists(path)) files.push_back(path);
  };
  auto fromTable = [&](const std::map<std::string, std::string>& table, const std::string& key, bool local) {
    auto f = table.find(key);
    if (f == table.end()) return;
    add(assets_ + "/" + (local ? locale().resolve("fonts/" + f->second) : "fonts/" + f->second));
  };
  fromTable(local_, font, true);
  fromTable(local_, "_fallback", true);
  fromTable(english_, font, false);
  fromTable(english_, "_fallback", false);
  // Last resort: a font that every Debian desktop has.
  for (const char* sys : kSystemFaces) add(sys);
  return chains_[font] = files;
}

// The handles belong to open_ and callers must not close them. A failure is stored as null, so the
// file is not tried again at that size and outline.
TTF_Font* TextShaper::open(const std::string& file, int px, int outlinePx) {
  auto key = std::make_tuple(file, px, outlinePx);
  auto it = open_.find(key);
  if (it != open_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(file.c_str(), px);
  if (!f) {
    if (!warned_["open:" + file]) {
      warned_["open:" + file] = true;
      logError("engine::font cannot open " + file + " (" + TTF_GetError() + "); the next face of its chain is used");
    }
  } else if (outlinePx > 0) {
    // An outlined face is a handle of its own: the outline setting belongs to the handle.
    TTF_SetFontOutline(f, outlinePx);
  }
  open_[key] = f;
  return f;
}

std::vector<TTF_Font*> TextShaper::faces(const std::string& font, int px, int outlinePx) {
  std::vector<TTF_Font*> out;
  for (const auto& file : chain(font))
    if (TTF_Font* f = open(file, px, outlinePx)) out.push_back(f);
  if (out.empty() && !warned_["none:" + font]) {
    warned_["none:" + font] = true;
    logError("engine::font no face opens for " + font + "; its text is left out");
  }
  return out;
}

// Direction and script stay set on the handle, and several runs may share one face, so this must
// be called right before each run is measured or drawn.
void TextShaper::prepare(TTF_Font* face, const TextRun& run) {
  if (!noShaping_) {
    bool ok = TTF_SetFontDirection(face, run.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR) == 0;
    // The call stands before "&& ok" so that the script is set even when the direction failed.
    ok = TTF_SetFontScriptName(face, run.script.c_str()) == 0 && ok;
    if (!ok) noShaping_ = true;
  }
  // Latin, Cyrillic and Chinese letters look the same unshaped: only a script whose letters
  // change with their neighbours is worth a word in the log.
  if (noShaping_ && !warned_["shaping"] && (run.rtl || run.script == "Arab" || run.script == "Deva")) {
    warned_["shaping"] = true;
    logError("engine::text this SDL_ttf cannot shape (built without HarfBuzz): Arabic and Devanagari letters "
             "come out unjoined");
  }
}

std::vector<TextShaper::Piece> TextShaper::lay(const std::string& text, const std::string& font, int px,
                                               int outlinePx, TextDirection dir) {
  std::vector<Piece> out;
  auto chainFaces = faces(font, std::max(1, px), outlinePx);
  if (chainFaces.empty() || text.empty()) return out;
  std::string shown = localDigits(text, locale().info().digits);
  // Keeps the preferred face if it has the letter, else takes the first in the chain that does.
  // With three faces and preferred 1 lacking the letter, the search starts again at 0. If none has
  // it, the preferred index stands, or 0 when that is out of range.
  FaceOf faceOf = [&](char32_t c, int preferred) {
    int n = static_cast<int>(chainFaces.size());
    if (preferred >= 0 && preferred < n && TTF_GlyphIsProvided32(chainFaces[static_cast<size_t>(preferred)], c))
      return preferred;
    for (int i = 0; i < n; ++i)
      if (TTF_GlyphIsProvided32(chainFaces[static_cast<size_t>(i)], c)) return i;
    if (c > 0x20 && c != 0xA0 && !warned_["glyph:" + std::to_string(c)]) {
      warned_["glyph:" + std::to_string(c)] = true;
      logError("engine::text no face of " + font + " has U+" + [&] {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
        return std::string(buf);
      }() + "; it shows as a missing letter");
    }
    return preferred >= 0 && preferred < n ? preferred : 0;
  };
  // Braced values are evaluated left to right, so run.face is read before the run is moved.
  for (auto& run : visualRuns(shown, rtlLine(dir), faceOf))
    out.push_back({chainFaces[static_cast<size_t>(run.face)], std::move(run)});
  return out;
}

std::pair<int, int> TextShaper::size(const std::string& text, const std::string& font, int px, TextDirection dir) {
  auto pieces = lay(text, font, px, 0, dir);
  // Empty text still gets the height of the first face, so a blank line keeps its place.
  if (pieces.empty()) {
    auto f = faces(font, std::max(1, px), 0);
    return {0, f.empty() ? 0 : TTF_FontHeight(f.front())};
  }
  int w = 0, h = 0;
  for (const auto& p : pieces) {
    prepare(p.face, p.run);
    int pw = 0, ph = 0;
    if (TTF_SizeUTF8(p.face, p.run.text.c_str(), &pw, &ph) == 0) w += pw;
    h = std::max(h, TTF_FontHeight(p.face));
  }
  // Faces of other heights share one baseline: the line is as tall as the highest reach.
  if (pieces.size() > 1) {
    // Ascents 20 and 16 with heights 25 and 26 give descents 5 and 10: the line needs 20 + 10 =
    // 30, more than either face alone.
    int ascent = 0, descent = 0;
    for (const auto& p : pieces) {
      ascent = std::max(ascent, TTF_FontAscent(p.face));
      descent = std::max(descent, TTF_FontHeight(p.face) - TTF_FontAscent(p.face));
    }
    h = std::max(h, ascent + descent);
  }
  return {w, h};
}

// The caller owns the surface and frees it; null means nothing could be drawn.
SDL_Surface* TextShaper::render(const std::string& text, const std::string& font, int px, int outlinePx,
                                TextDirection dir) {
  auto pieces = lay(text, font, px, outlinePx, dir);
  if (pieces.empty()) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  if (pieces.size() == 1) {
    prepare(pieces[0].face, pieces[0].run);
    return TTF_RenderUTF8_Blended(pieces[0].face, pieces[0].run.text.c_str(), white);
  }
  std::vector<SDL_Surface*> parts;
  int ascent = 0, below = 0, width = 0;
  for (const auto& p : pieces) {
    prepare(p.face, p.run);
    SDL_Surface* s = TTF_RenderUTF8_Blended(p.face, p.run.text.c_str(), white);
    // A failed run is stored as null too, so that parts and pieces keep the same indexes.
    parts.push_back(s);
    ascent = std::max(ascent, TTF_FontAscent(p.face));
    if (s) {
      below = std::max(below, s->h - TTF_FontAscent(p.face));
      width += s->w - 2 * outlinePx;  // the rims of neighbouring runs overlap
    }
  }
  // With an outline of 2, runs 54 and 34 wide add 50 and 30, and the last rim makes 84. The second
  // is drawn at x = 50 and ends at 84.
  width += 2 * outlinePx;
  SDL_Surface* out = width > 0 && ascent + below > 0
                         ? SDL_CreateRGBSurfaceWithFormat(0, width, ascent + below, 32, SDL_PIXELFORMAT_ARGB8888)
                         : nullptr;
  if (out) {
    // White and see-through, so the edges of blended glyphs keep their colour.
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    int x = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      SDL_Surface* s = parts[i];
      if (!s) continue;
      // Blended, not copied: a plain copy would wipe out the previous run's rim where the two
      // overlap.
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
      // Lowers a face with a smaller ascent onto the shared baseline: 16 beside 20 starts 4 pixels
      // down.
      SDL_Rect at{x, ascent - TTF_FontAscent(pieces[i].face), s->w, s->h};
      SDL_BlitSurface(s, nullptr, out, &at);
      x += s->w - 2 * outlinePx;
    }
  }
  for (SDL_Surface* s : parts)
    if (s) SDL_FreeSurface(s);
  return out;
}

}  // namespace eng
