// The question headlines of the level screens ("How many bees?", the fill-in line) are
// sticker words: a coloured fill inside a white border and a darker rim. Drawn by the game
// at the iPad's two pixels a unit (the double-size pictures), every language's letters reach
// 3:1 against their white border (large text).
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "support/contrast.hpp"
#include "support/languages.hpp"

namespace {

using nlohmann::json;

// Every question headline the manifest lists (pictures of a level folder named text...).
std::vector<std::pair<std::string, std::pair<double, double>>> headlines() {
  std::ifstream in(std::string(TALLYFRUIT_SOURCE_ASSETS) + "/manifest.json");
  json doc = in ? json::parse(in, nullptr, false) : json();
  std::vector<std::pair<std::string, std::pair<double, double>>> out;
  if (!doc.is_object() || !doc["images_ui"].is_object()) return out;
  for (auto& [path, rec] : doc["images_ui"].items()) {
    auto slash = path.rfind('/');
    if (path.rfind("images/levels/level", 0) != 0 || path.compare(slash + 1, 4, "text") != 0) continue;
    out.push_back({path, {rec.value("width", 0.0), rec.value("height", 0.0)}});
  }
  return out;
}

// The contrast that 90 % of the letters' inner edge reaches against the white border: across
// each edge between fill and border, a fill pixel 2 px in from the edge against a border
// pixel 1 px out. Fill is told from the darker rim outside the border by its distance from
// the picture's surroundings (a key colour): the rim lies within a few pixels of them.
double fillAgainstBorder(const std::string& path, double w, double h, int& samples) {
  auto& e = eng::engine();
  e.stage()->removeAll();
  auto key = eng::newRect(e.stage(), 0, 0, e.contentWidth(), e.contentHeight());
  key->setAnchor(0, 0);
  key->setFillColor(1, 0, 1);  // magenta: no fill, rim or shadow comes near it
  auto img = eng::newImage(e.stage(), path, w, h);
  img->setAnchor(0, 0);
  img->x = 4;
  img->y = 4;
  tftest::Frame f = tftest::grabFrame();
  const int W = f.w, H = f.h;
  auto rgb = [&](int x, int y, int s) { return static_cast<int>((f.at(x, y) >> s) & 255); };
  auto keyed = [&](int x, int y) { return rgb(x, y, 16) > 180 && rgb(x, y, 8) < 60 && rgb(x, y, 0) > 180; };
  auto white = [&](int x, int y) { return rgb(x, y, 16) > 235 && rgb(x, y, 8) > 235 && rgb(x, y, 0) > 235; };
  std::vector<int> dist(static_cast<size_t>(W) * H, -1);
  std::deque<int> q;
  for (int i = 0; i < W * H; ++i)
    if (keyed(i % W, i / W)) {
      dist[i] = 0;
      q.push_back(i);
    }
  while (!q.empty()) {
    int p = q.front();
    q.pop_front();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        int x = p % W + dx, y = p / W + dy;
        if (x < 0 || y < 0 || x >= W || y >= H || dist[y * W + x] >= 0) continue;
        dist[y * W + x] = dist[p] + 1;
        q.push_back(y * W + x);
      }
  }
  std::vector<double> c;
  const int dxs[4] = {1, -1, 0, 0}, dys[4] = {0, 0, 1, -1};
  for (int y = 3; y < H - 3; ++y)
    for (int x = 3; x < W - 3; ++x) {
      if (!white(x, y)) continue;
      for (int k = 0; k < 4; ++k) {
        int px = x + dxs[k], py = y + dys[k];  // the first pixel past the border's edge
        if (white(px, py) || keyed(px, py)) continue;
        int fx = px + 2 * dxs[k], fy = py + 2 * dys[k], bx = x - dxs[k], by = y - dys[k];
        if (!white(bx, by) || white(fx, fy) || dist[fy * W + fx] < 10) continue;
        c.push_back(tftest::contrastRatio(tftest::luminance(f.at(fx, fy)), tftest::luminance(f.at(bx, by))));
      }
    }
  samples = static_cast<int>(c.size());
  if (c.empty()) return 0;
  std::sort(c.begin(), c.end());
  return c[c.size() / 10];
}

}  // namespace

TEST(HeadlineContrast, QuestionLettersReachThreeAgainstTheirWhiteBorderInEveryLanguage) {
  eng::Engine::initForTests("iPad");
  eng::setQuiet(true);
  auto pictures = headlines();
  ASSERT_GE(pictures.size(), 8u) << "the manifest lists no question headlines";
  int measured = 0;
  for (const std::string& code : tftest::gameLanguageCodes(true)) {
    for (const auto& [path, size] : pictures) {
      std::string file = code == "en" ? path : "lang/" + code + "/" + path;
      int samples = 0;
      double figure = fillAgainstBorder(file, size.first, size.second, samples);
      EXPECT_GT(samples, 200) << file << ": letters not found";
      EXPECT_GE(figure, 3.0) << file;
      ++measured;
    }
  }
  EXPECT_GE(measured, 8 * 12);
}
