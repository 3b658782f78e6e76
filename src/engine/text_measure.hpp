#pragma once
// Text measuring, served by the renderer's fonts (a rough estimate before it exists).
#include <functional>
#include <string>
#include <utility>

namespace eng {

using TextMeasurer = std::function<std::pair<double, double>(const std::string&, const std::string&, double)>;
void setTextMeasurer(TextMeasurer fn);
std::pair<double, double> measureText(const std::string& text, const std::string& font, double size);

}  // namespace eng
