/*
 * Passes text measuring to one installed function, or estimates from font size and character count
 * while none is set.
 */
#include "text_measure.hpp"

namespace eng {

namespace {
TextMeasurer& measurer() {
  static TextMeasurer m;
  return m;
}
}  // namespace

void setTextMeasurer(TextMeasurer fn) { measurer() = std::move(fn); }

std::pair<double, double> measureText(const std::string& text, const std::string& font, double size) {
  if (measurer()) return measurer()(text, font, size);
  size_t glyphs = 0;
  // Continuation bytes are skipped, so a two-byte "é" counts once.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++glyphs;
  return {0.5 * size * static_cast<double>(glyphs), 1.2 * size};
}

}  // namespace eng
