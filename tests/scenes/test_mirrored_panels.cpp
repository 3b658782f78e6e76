// In a language read from the right (here one of the English words, marked as read from the
// right) the panels are the mirror images of their English layout: the corner's tabs, rows,
// switches, sliders and buttons, the players' row, the top five with its name box, the gate's
// sum and answer box, the level header's row and the result's buttons all start at the right,
// their texts ending at the right margin where the English ones begin at the left.
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/locale.hpp"
#include "libs/players.hpp"
#include "libs/tableUtils.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/celebrate/replayNextScore.hpp"
#include "modules/play/uiLevelsHeader.hpp"
#include "scenes/scene_overlay_grownups.hpp"
#include "scenes/scene_overlay_parental.hpp"
#include "scenes/scene_overlay_players.hpp"
#include "scenes/scene_overlay_scores.hpp"
#include "scenesFixture.hpp"

using nlohmann::json;

namespace {

struct Span {
  double left, right;
};

// What a layout shows across, measured from its panel's left edge: the boxes of its pictures,
// rectangles and touch areas, and its texts, in drawing order.
struct Across {
  std::vector<Span> boxes, texts;
};

void collect(const eng::ObjectPtr& o, double origin, Across& out) {
  if (!o || (!o->isVisible && !o->isHitTestable)) return;
  if (auto g = std::dynamic_pointer_cast<eng::Group>(o)) {
    for (const auto& c : g->children()) collect(c, origin, out);
    return;
  }
  auto b = o->contentBounds();
  auto* t = dynamic_cast<eng::Text*>(o.get());
  if (t && t->text().empty()) return;
  (t ? out.texts : out.boxes).push_back({b.xMin - origin, b.xMax - origin});
}

struct Panel {
  const char* name;
  std::function<eng::GroupPtr()> show;  // lays the panel out; returns its group
  std::function<double()> width;        // the room it is mirrored in
  std::vector<double> margins;  // where texts start in a left-to-right layout
};

class MirroredPanels : public tfscenes::ScenesTest {
 protected:
  void use(const std::string& code) {
    ASSERT_TRUE(eng::locale().set(code));
    tf::eventManager().dispatchEvent(tf::events::LANGUAGE_CHANGED, {{"lang", code}});
  }
  eng::GroupPtr overlay(const std::string& name, const json& params, eng::GroupPtr (*panel)()) {
    if (!sm().overlayName().empty()) {
      sm().hideOverlay();
      settle();
    }
    tf::tableUtils().seed(5);  // the gate asks the same sum in both languages
    sm().showOverlay(name, 0, params);
    settle();
    return panel();
  }
  Across measure(const Panel& p) {
    auto g = p.show();
    Across a;
    if (g) collect(g, g->localToContent(0, 0).x, a);
    return a;
  }
};

TEST_F(MirroredPanels, ReadFromTheRightEveryPanelIsItsLeftToRightLayoutMirrored) {
  json record = {{"currentLevelId", 3},
                 {"player", {{"name", "Ann"}, {"fruit", "cherry"}}},
                 {"stats", {{"levels", {{"2", {{"right", 9}, {"wrong", 3}, {"firstTry", 7}, {"times", {900}}}}}}}}};
  boot("iPad", record);
  ASSERT_TRUE(tf::players().setProfile(2, "Bo", "peach"));
  namespace fs = std::filesystem;
  fs::path loc = fs::path(dir) / "locale";
  fs::create_directories(loc / "lang" / "rt");
  fs::create_symlink(fs::path(TALLYFRUIT_SOURCE_ASSETS) / "strings.json", loc / "strings.json");
  std::ofstream(loc / "lang" / "languages.json")
      << R"({"languages":[{"code":"en","name":"English"},{"code":"rt","name":"English","dir":"rtl"}]})";
  std::ofstream(loc / "lang" / "rt" / "strings.json") << R"({"strings":{}})";
  eng::locale().init(loc.string());
  using Corner = tf::SceneOverlayGrownups;
  auto corner = [this](Corner::Page page) {
    return [this, page] {
      auto g = overlay(tf::scenes::SCENE_OVERLAY_GROWNUPS, nullptr, [] { return tf::sceneOverlayGrownups().panel; });
      tf::sceneOverlayGrownups().shown = page;
      tf::sceneOverlayGrownups().drawPage();
      return g;
    };
  };
  const std::vector<Panel> panels = {
      {"corner's figures", corner(Corner::Page::Figures), [] { return Corner::kPanelWidth; }, {40}},
      {"corner's settings", corner(Corner::Page::Settings), [] { return Corner::kPanelWidth; }, {40}},
      {"players", [this] {
         return overlay(tf::scenes::SCENE_OVERLAY_PLAYERS, nullptr, [] { return tf::sceneOverlayPlayers().panel; });
       }, [] { return tf::SceneOverlayPlayers::kPanelWidth; }, {}},
      {"top five with the name box", [this] {
         return overlay(tf::scenes::SCENE_OVERLAY_VIEW_HIGH_SCORES, {{"data", {{"position", 2}, {"value", 2400}}}},
                        [] { return tf::sceneOverlayScores().panel; });
       }, [] { return tf::SceneOverlayScores::kPanelWidth; }, {tf::SceneOverlayScores::kValueX}},
      {"gate", [this] {
         return overlay(tf::scenes::SCENE_OVERLAY_PARENTAL, nullptr, [] { return tf::sceneOverlayParental().panel; });
       }, [] { return tf::SceneOverlayParental::kPanelWidth; }, {}},
      // The header's row, left of the menu button (which stays where it is on every screen).
      {"level header", [] {
         tf::uiLevelsHeader().getHeader();
         return tf::uiLevelsHeader().row;
       }, [] { return tf::uiLevelsHeader().rowWidth; }, {25}},
      // The result's buttons: "play again" first as the language reads, then "next".
      {"result buttons", [] {
         auto& r = tf::replayNextScore();
         r.onLevelCompleted({tf::events::LEVEL_COMPLETED, {{"scores", {{"scoreTotal", 900}}}}});
         r.group()->isVisible = true;
         return r.group();
       }, [this] { return e().contentWidth(); }, {}},
  };
  for (const auto& p : panels) {
    SCOPED_TRACE(p.name);
    use("en");
    Across en = measure(p);
    use("rt");
    Across rt = measure(p);
    const double width = p.width();
    ASSERT_FALSE(en.boxes.empty());
    ASSERT_EQ(rt.boxes.size(), en.boxes.size());
    ASSERT_EQ(rt.texts.size(), en.texts.size());
    // Every box and every text at the mirror image of its English place, within a unit.
    auto mirrored = [&](const std::vector<Span>& ltr, const std::vector<Span>& rtl, const char* what) {
      for (size_t i = 0; i < ltr.size(); ++i) {
        EXPECT_NEAR(rtl[i].left, width - ltr[i].right, 1) << what << " " << i << " at " << ltr[i].left << ".." << ltr[i].right;
        EXPECT_NEAR(rtl[i].right, width - ltr[i].left, 1) << what << " " << i << " at " << ltr[i].left << ".." << ltr[i].right;
      }
    };
    mirrored(en.boxes, rt.boxes, "box");
    mirrored(en.texts, rt.texts, "text");
    // A text that starts at the left margin in English ends at the right margin read from the right.
    for (double m : p.margins) {
      auto at = [](const std::vector<Span>& texts, auto edge) {
        return std::count_if(texts.begin(), texts.end(), edge);
      };
      const auto startLeft = at(en.texts, [&](const Span& s) { return std::abs(s.left - m) < 1; });
      const auto endRight = at(rt.texts, [&](const Span& s) { return std::abs(s.right - (width - m)) < 1; });
      EXPECT_GT(startLeft, 0) << "margin " << m;
      EXPECT_GE(endRight, startLeft) << "margin " << m;
      EXPECT_EQ(at(rt.texts, [&](const Span& s) { return std::abs(s.left - m) < 1; }), 0) << "margin " << m;
    }
  }
  use("en");
}

}  // namespace
