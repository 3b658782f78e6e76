#pragma once
// Lines of text shaped and drawn with the game's faces (SDL_ttf on HarfBuzz).
//
// A game font name ("Chalkboard", "Gothm", ...) stands for a chain of faces: the language's
// face for it (fonts/fonts.json, the language's own table first), the language's
// "_fallback", the English table's face and "_fallback", and a system DejaVu. Each character
// is drawn by the first face of the chain that has it, so a Latin name inside Arabic words
// shows in the English face. A line is cut into runs (text_layout.hpp), each shaped in its
// own direction and script, and the runs are set side by side on one baseline. Measuring
// goes through the same runs, so a measured width is the drawn one.
//
// Engine-internal: it names SDL types and is used by the texts' textures (texts.hpp) and the tests.
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/text_layout.hpp"

namespace eng {

class TextShaper {
 public:
  TextShaper() = default;
  ~TextShaper() { reset(); }
  TextShaper(const TextShaper&) = delete;
  TextShaper& operator=(const TextShaper&) = delete;

  void setAssets(const std::string& assetsDir) {
    reset();
    assets_ = assetsDir;
  }
  // Closes every face and forgets the font tables: a new language reads them again.
  void reset();

  // Width and height in pixels of one line drawn at px pixels.
  std::pair<int, int> size(const std::string& text, const std::string& font, int px,
                           TextDirection dir = TextDirection::Language);
  // One line in white on a see-through surface (the caller tints it); outlinePx > 0: the
  // glyphs' rim of that many pixels, larger by it on every side. Null when nothing can draw it.
  SDL_Surface* render(const std::string& text, const std::string& font, int px, int outlinePx = 0,
                      TextDirection dir = TextDirection::Language);

  // The files of font's chain, in order (existing files only).
  std::vector<std::string> chain(const std::string& font);

 private:
  struct Piece {
    TTF_Font* face;
    TextRun run;
  };
  std::vector<Piece> lay(const std::string& text, const std::string& font, int px, int outlinePx,
                         TextDirection dir);
  std::vector<TTF_Font*> faces(const std::string& font, int px, int outlinePx);
  TTF_Font* open(const std::string& file, int px, int outlinePx);
  // Sets the face's direction and script for one run (logs once when SDL_ttf cannot shape).
  void prepare(TTF_Font* face, const TextRun& run);
  void readTables();

  std::string assets_;
  bool tablesRead_ = false;
  std::map<std::string, std::string> local_, english_;  // font name -> file name
  std::map<std::string, std::vector<std::string>> chains_;
  std::map<std::tuple<std::string, int, int>, TTF_Font*> open_;
  std::map<std::string, bool> warned_;
  bool noShaping_ = false;
};

}  // namespace eng
