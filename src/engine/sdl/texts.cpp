/*
 * Turns Text objects into textures and measures single lines, both through one shaper. Filled and
 * outlined pictures take the same path, each with its own texture and key inside the Text. A
 * picture is drawn anew only when its key differs or its texture is gone.
 */
#include "engine/sdl/texts.hpp"

#include <cmath>

namespace eng {

Texts::Texts(Pictures& pictures, const double& scale, const std::string& assetsDir)
    : pictures_(pictures), scale_(scale) {
  shaper_.setAssets(assetsDir);
}

std::pair<double, double> Texts::measure(const std::string& text, const std::string& fontName, double size) {
  auto [w, h] = shaper_.size(text, fontName, static_cast<int>(std::lround(size)));
  // No height from the shaper: a rough guess stands in, counting bytes rather than characters.
  // "Play" at size 20 gives 40 by 24.
  if (h <= 0) return {0.5 * size * static_cast<double>(text.size()), 1.2 * size};
  return {static_cast<double>(w), static_cast<double>(h)};
}

std::shared_ptr<TextureRef> Texts::fill(const Text& t) {
  auto& mt = const_cast<Text&>(t);
  return rendered(t, 0, mt.texture, mt.textureKey);
}

std::shared_ptr<TextureRef> Texts::outline(const Text& t, int outlinePx) {
  auto& mt = const_cast<Text&>(t);
  return rendered(t, outlinePx, mt.outlineTexture, mt.outlineKey);
}

std::shared_ptr<TextureRef> Texts::rendered(const Text& t, int outlinePx, std::shared_ptr<TextureRef>& kept,
                                            std::string& keptKey) {
  int px = static_cast<int>(std::lround(t.fontSize() * scale_));
  std::string key = t.font() + "|" + std::to_string(px) + "|" +
                    (outlinePx > 0 ? std::to_string(outlinePx) + "|" : std::string()) +
                    std::to_string(static_cast<int>(t.direction)) + "|" + t.text();
  // A failed drawing leaves kept null, so the next call tries again even though the key matches.
  if (kept && kept->tex && keptKey == key) return kept;
  kept.reset();
  keptKey = key;
  if (t.text().empty()) return nullptr;
  SDL_Surface* s = shaper_.render(t.text(), t.font(), px, outlinePx, t.direction);
  if (!s) return nullptr;
  auto tr = pictures_.texture(s);
  SDL_FreeSurface(s);
  if (!tr) return nullptr;
  kept = tr;
  return tr;
}

}  // namespace eng
