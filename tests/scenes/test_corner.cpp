// The grown-ups' corner as a grown-up meets it: a new child's name typed at once, the child
// who plays now and a level left in the middle said in words, the CSV's full path with its
// folder a tap away, and texts that read on the panel.
#include <functional>
#include <set>

#include "engine/locale.hpp"
#include "engine/native.hpp"
#include "libs/players.hpp"
#include "modules/app/scenes.hpp"
#include "scenes/scene_overlay_grownups.hpp"
#include "scenesFixture.hpp"
#include "support/contrast.hpp"
#include "support/displayTexts.hpp"

using nlohmann::json;
using Corner = tf::SceneOverlayGrownups;
using tftest::eachText;
using tftest::textsOf;

namespace {

bool has(const std::vector<std::string>& texts, const std::string& what) {
  return std::find(texts.begin(), texts.end(), what) != texts.end();
}

// Level 2 finished and played; level 4 left on its second screen; level 6 half-way through
// its first screen with no answer counted yet (an older record's figures).
json partlyPlayed() {
  return {{"currentLevelId", 4},
          {"levels",
           {{"2", {{"currentScreenId", 1}, {"countCorrect", 0}, {"countWrong", 0}, {"scorePrevious", 900},
                   {"screens", {{"1", {{"currentQuestionId", 1}}}}}}},
            {"4", {{"currentScreenId", 2}, {"countCorrect", 4}, {"countWrong", 1},
                   {"screens", {{"1", {{"currentQuestionId", 1}}}, {"2", {{"currentQuestionId", 2}}}}}}},
            {"6", {{"currentScreenId", 1}, {"screens", {{"1", {{"currentQuestionId", 3}}}}}}}}},
          {"stats",
           {{"levels",
             {{"2", {{"right", 9}, {"wrong", 0}, {"firstTry", 9}, {"times", {900, 1000}}}},
              {"4", {{"right", 4}, {"wrong", 1}, {"firstTry", 3}, {"times", {1500}}}}}}}}};
}

class Corner_ : public tfscenes::ScenesTest {
 protected:
  Corner& corner() { return tf::sceneOverlayGrownups(); }
  void open() {
    sm().showOverlay(tf::scenes::SCENE_OVERLAY_GROWNUPS, 0);
    settle();
    ASSERT_TRUE(corner().panel);
  }
  eng::HeadlessNative& native() { return static_cast<eng::HeadlessNative&>(e().native()); }
  // The texts of one figures row (level N), by where they stand.
  std::vector<std::string> rowTexts(int level) {
    std::vector<std::string> out;
    double top = corner().panel->y + Corner::kRowsTop + Corner::kRowHeight * (level - 1);
    eachText(corner().page, [&](eng::Text& t) {
      auto b = t.contentBounds();
      double mid = (b.yMin + b.yMax) / 2;
      if (mid > top && mid < top + Corner::kRowHeight) out.push_back(t.text());
    });
    return out;
  }
};

TEST_F(Corner_, ANewChildsNameIsTypedAtOnceIntoAFramedField) {
  open();
  corner().select(3);  // "+ add"
  ASSERT_TRUE(corner().nameField);
  EXPECT_EQ(e().native().keyboardFocus(), corner().nameField);
  e().advance(100);
  EXPECT_TRUE(corner().nameField->caret()->isVisible);
  // Its frame: something drawn right around the white box, darker than it.
  auto field = corner().nameField->view()->contentBounds();
  bool framed = false;
  for (const auto& c : corner().page->children()) {
    auto r = std::dynamic_pointer_cast<eng::Rect>(c);
    if (!r || !r->isVisible) continue;
    auto b = r->contentBounds();
    if (b.xMin < field.xMin && b.yMin < field.yMin && b.xMax > field.xMax && b.yMax > field.yMax &&
        b.xMax - field.xMax < 10 && r->fill.r + r->fill.g + r->fill.b < 2)
      framed = true;
  }
  EXPECT_TRUE(framed);
  e().native().keyboardFocus()->typed("Ann");
  e().native().keyboardFocus()->submit();
  EXPECT_EQ(tf::players().profile(3).name, "Ann");
  EXPECT_EQ(e().native().keyboardFocus(), nullptr);
}

TEST_F(Corner_, TheChildPlayingNowAndALevelInProgressAreSaidInWords) {
  boot("iPad", partlyPlayed());
  open();
  auto tabs = textsOf(corner().tabs);
  EXPECT_TRUE(has(tabs, eng::tr("corner.playingNow")));
  for (const auto& t : tabs) EXPECT_EQ(t.find('*'), std::string::npos) << t;
  const std::string open = eng::tr("corner.inProgress");
  auto mentions = [&](int level) {
    for (const auto& t : rowTexts(level))
      if (t.find(open) != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(mentions(2)) << "a finished level";
  EXPECT_TRUE(mentions(4)) << "left on its second screen";
  EXPECT_TRUE(mentions(6)) << "half-way through its first screen, no figures yet";
  EXPECT_FALSE(mentions(7)) << "never played";
  EXPECT_TRUE(has(rowTexts(7), eng::tr("corner.notPlayed")));
  // What the times measure stands on the page.
  EXPECT_TRUE(has(textsOf(corner().panel), eng::tr("corner.timeNote")));
}

TEST_F(Corner_, TheCsvSaysItsFullPathAndOpensItsFolderWithoutAShell) {
  boot("iPad", partlyPlayed());
  const std::string path = Corner::csvPath();
  open();
  for (bool folders : {false, true}) {
    SCOPED_TRACE(folders ? "with a file manager" : "without one");
    native().foldersOpen = folders;
    native().journal.clear();
    ASSERT_TRUE(corner().saveCsv());
    ASSERT_TRUE(corner().confirm);
    std::string shown;
    for (const auto& t : textsOf(corner().confirm)) shown += t;
    EXPECT_NE(shown.find(path), std::string::npos) << shown;
    bool offered = has(textsOf(corner().confirm), eng::tr("corner.openFolder"));
    EXPECT_EQ(offered, folders);
    if (!offered) {
      corner().closeConfirm();
      continue;
    }
    // The status line stays clear of the tabs' highlight.
    auto status = corner().status->contentBounds();
    EXPECT_GT(status.yMin, corner().panel->y + Corner::kTabTop + 122);
    eachText(corner().confirm, [&](eng::Text& t) {
      if (t.text() == eng::tr("corner.openFolder")) tapObject(t.shared_from_this());
    });
    EXPECT_EQ(native().journal.back(), "openFolder:" + std::filesystem::path(path).parent_path().string());
    EXPECT_FALSE(corner().confirm);
  }
}

// The corner's texts read at 4.5:1 on its panel and tinted rows, on both pages scrolled
// through, on the tall phone (its small pixels blend the most) and the iPad.
TEST_F(Corner_, EveryTextReadsOnThePanel) {
  for (const char* device : {"iPhoneTall", "iPad"}) {
    boot(device, partlyPlayed());
    open();
    corner().select(3);
    e().native().setKeyboardFocus(nullptr);
    for (auto page : {Corner::Page::Figures, Corner::Page::Settings}) {
      corner().shown = page;
      corner().drawPage();
      corner().setStatus("");
      std::string low;
      std::set<const eng::Text*> measured;
      const double top = corner().panel->y + Corner::kViewTop, bottom = corner().panel->y + Corner::kViewBottom;
      // A window at a time: a text the window cuts is read once scrolled wholly into it.
      for (double at = 0;; at += (bottom - top) / 2) {
        corner().scrollTo(at);
        settle(100);
        for (const auto& root : {corner().page, corner().tabs, std::static_pointer_cast<eng::Group>(corner().panel)}) {
          eachText(root, [&](eng::Text& t) {
            if (root == corner().panel && t.parent() != corner().panel) return;  // measured above
            if (measured.count(&t)) return;
            auto b = t.contentBounds();
            if (root == corner().page && (b.yMin < top || b.yMax > bottom)) return;
            auto c = tftest::measureTextContrast(t);
            if (c.glyphs == 0) return;
            measured.insert(&t);
            if (c.worst < 4.5) low += "\n  \"" + t.text() + "\" " + std::to_string(c.worst);
          });
        }
        if (at >= corner().scrollMax) break;
      }
      EXPECT_GT(measured.size(), page == Corner::Page::Figures ? 20u : 25u) << device;
      EXPECT_EQ(low, "") << device << " page " << static_cast<int>(page);
    }
  }
}

}  // namespace
