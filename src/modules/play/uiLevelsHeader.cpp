/*
 * Lays the header row out from the left, mirrors it for a language read from the right, then keeps
 * it current through two event listeners. Score events carry their numbers into showScore and the
 * two counters; a language change redraws the label from the remembered score. There is one shared
 * instance, and its listeners capture it by plain pointer. A new header replaces the members that
 * pointed at the parts of the one before.
 */
#include "modules/play/uiLevelsHeader.hpp"
#include "engine/locale.hpp"

#include <cstdio>

#include "libs/device.hpp"
#include "libs/grownups.hpp"
#include "modules/app/events.hpp"
#include "modules/scenery/mirroring.hpp"
#include "modules/scenery/uiAppControls.hpp"

namespace tf {

UiLevelsHeader& uiLevelsHeader() {
  static UiLevelsHeader h;
  return h;
}

void HitCounter::setValue(long long value) { text->setText(std::to_string(value)); }

// The last matching check wins: an Android device that is iPad-sized gets 20, and a tall one gets
// 38 whatever the other flags say.
double UiLevelsHeader::headerY() {
  const Device& d = device();
  double y = 20;
  if (d.isAndroid) y = 30;
  if (d.is_iPad_sized) y = 20;
  if (d.isTall) y = 38;
  return y;
}

// Pads to three digits without cutting longer numbers: 7 gives 007 and 1234 stays whole.
std::string UiLevelsHeader::scoreText(long long score) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%03lld", score);
  return eng::tr("header.score") + buf;
}

namespace {
// White header words keep a deep blue rim and a soft shadow so they read on any sky (the sun
// included).
void readableOnSky(eng::Text& t) {
  t.setFillColor(1, 1, 1);
  t.embossed = true;
  t.shadowColor = {0.1f, 0.2f, 0.35f, 0.55f};
  t.embossOffset = 2;
  t.setOutline(2.5, eng::Color{0.08f, 0.24f, 0.43f, 1});
}
}  // namespace

std::shared_ptr<eng::Text> UiLevelsHeader::getCounterScore() {
  auto t = eng::newText(nullptr, eng::tr("header.score"), 0, 0, "Chalkboard", 38);
  readableOnSky(*t);
  return t;
}

std::shared_ptr<HitCounter> UiLevelsHeader::getCounterHits(const std::string& kind) {
  auto c = std::make_shared<HitCounter>();
  bool wrong = kind == "wrong";
  double w = wrong ? 25 : 32, h = wrong ? 30 : 28;
  c->icon = eng::newImage(c, wrong ? "images/levels/common/counterWrong.png" : "images/levels/common/counterCorrect.png", w, h);
  c->icon->y = (device().isAndroid && !device().isSimulator) ? 17 : 10;
  c->text = eng::newText(c, "0", w + 5, 0, "Chalkboard", 36);
  readableOnSky(*c->text);
  return c;
}

eng::GroupPtr UiLevelsHeader::getHeader() {
  auto g = eng::newGroup();
  g->name = "levelHeader";
  auto menuButton = uiAppControls().getBtnHamburger();
  g->insert(menuButton);
  row = eng::newGroup(g);
  rowWidth = menuButton->x;
  double y = headerY();
  scoreLabel = getCounterScore();
  scoreLabel->x = 25;
  scoreLabel->y = y;
  row->insert(scoreLabel);
  wrongCounter = getCounterHits("wrong");
  wrongCounter->x = 450;
  wrongCounter->y = y;
  row->insert(wrongCounter);
  correctCounter = getCounterHits("correct");
  correctCounter->x = 570;
  correctCounter->y = y;
  row->insert(correctCounter);
  relaxedSign = eng::newImage(row, "images/uiButtons/relaxedSign.png", 120, 38);
  relaxedSign->x = 262;
  relaxedSign->y = y + 4;
  relaxedSign->isVisible = grownupSetting("relaxed");
  showScore(0);
  // The row must be complete by now. The label's x of 25 becomes rowWidth - 25, while the counter
  // groups keep their x and have their children mirrored inside them.
  mirrorChildren(row, rowWidth);
  rowMirrored_ = readsFromRight();
  // Drop the listener of an earlier header first, or each score event would be handled twice.
  if (listener_) eventManager().removeEventListener(events::SCORE_UPDATED, listener_);
  listener_ = eventManager().addEventListener(events::SCORE_UPDATED, [this](const Event& e) { onScoreUpdated(e); });
  if (languageListener_) eventManager().removeEventListener(events::LANGUAGE_CHANGED, languageListener_);
  languageListener_ =
      eventManager().addEventListener(events::LANGUAGE_CHANGED, [this](const Event&) {
        showScore(score_);
        // flipChildren mirrors whatever the language, so it may run only when the reading
        // direction really changed.
        if (row && rowMirrored_ != readsFromRight()) flipChildren(row, rowWidth);
        rowMirrored_ = readsFromRight();
      });
  return g;
}

// A language's longer word for "Score" shrinks to the room the English one has.
void UiLevelsHeader::showScore(long long score) {
  score_ = score;
  if (!scoreLabel) return;
  scoreLabel->setText(scoreText(score));
  // kScoreRoom is 229, so a text 458 wide is drawn at half size.
  double scale = scoreLabel->width() > kScoreRoom ? kScoreRoom / scoreLabel->width() : 1.0;
  // Shrunk about its middle line, so it stays level with the counters.
  scoreLabel->y += (scoreLabel->yScale - scale) * scoreLabel->height() / 2;
  // Set after y, which needs the old scale: going from 1 to 0.5 at height 40 adds 10 to y, and
  // going back takes it off again.
  scoreLabel->xScale = scoreLabel->yScale = scale;
}

void UiLevelsHeader::onScoreUpdated(const Event& e) {
  // A missing key, a value that is no number or data that is no object counts as 0.
  auto num = [&](const char* k) -> long long {
    return e.data.is_object() && e.data.contains(k) && e.data[k].is_number() ? e.data[k].get<long long>() : 0;
  };
  showScore(num("score"));
  if (relaxedSign) relaxedSign->isVisible = grownupSetting("relaxed");
  if (wrongCounter) wrongCounter->setValue(num("countWrong"));
  if (correctCounter) correctCounter->setValue(num("countCorrect"));
}

}  // namespace tf
