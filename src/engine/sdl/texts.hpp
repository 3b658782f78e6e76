#pragma once
// The texts a frame draws, as textures of the renderer: each line drawn in white through the
// shaper (text_shaper) at the frame's pixel size, and again with its outline when it has one,
// kept with the Text object until its font, size, direction or words change. Measuring goes
// through the same shaper, so a measured width is the drawn one.
//
// Engine-internal: it names SDL types and is used by the renderer.
#include <memory>
#include <string>
#include <utility>

#include "engine/display.hpp"
#include "engine/sdl/pictures.hpp"
#include "engine/sdl/text_shaper.hpp"

namespace eng {

class Texts {
 public:
  // scale (frame pixels per content unit) is the renderer's, read at every use.
  Texts(Pictures& pictures, const double& scale, const std::string& assetsDir);
  // Closes every face and forgets the font tables: a new language reads them again.
  void reset() { shaper_.reset(); }
  // The width and height of one line at `size` pixels.
  std::pair<double, double> measure(const std::string& text, const std::string& font, double size);
  // The text's picture; null for an empty text or one nothing can draw.
  std::shared_ptr<TextureRef> fill(const Text& t);
  // The text's glyphs with a rim of outlinePx pixels, larger by it on every side.
  std::shared_ptr<TextureRef> outline(const Text& t, int outlinePx);

 private:
  // The text's picture (with an outline of that many pixels, or none), kept in `kept` until
  // its font, size or text changes.
  std::shared_ptr<TextureRef> rendered(const Text& t, int outlinePx, std::shared_ptr<TextureRef>& kept,
                                       std::string& keptKey);

  Pictures& pictures_;
  const double& scale_;
  TextShaper shaper_;  // the faces and the shaping of every text
};

}  // namespace eng
