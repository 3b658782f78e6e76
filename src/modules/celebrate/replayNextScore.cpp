/*
 * Shows the total score with the replay and next buttons once a level has ended. The group is
 * built once and stays hidden; the level-completed event fills in the score and places the
 * buttons, and the later end-of-animation event fades the group in and speaks. The buttons leave
 * through scene-change events, and only "next" changes the current level.
 */
#include "modules/celebrate/replayNextScore.hpp"
#include "data/levelsData.hpp"
#include "engine/locale.hpp"

#include "engine/engine.hpp"
#include "libs/record.hpp"
#include "libs/device.hpp"
#include "libs/gameUtils.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/app/sound.hpp"
#include "modules/scenery/mirroring.hpp"

namespace tf {

using nlohmann::json;

// The first call registers the listeners, so it has to come before the first level is completed.
ReplayNextScore& replayNextScore() {
  static ReplayNextScore r;
  return r;
}

ReplayNextScore::ReplayNextScore() {
  auto& e = eng::engine();
  double w = e.contentWidth();
  group_ = eng::newGroup();
  group_->name = "replayNextScore";
  totalText = eng::newEmbossedText(group_, "", 0, 0, "Chalkboard", 56);
  totalText->setFillColor(1, 1, 1);
  totalText->shadowColor = {0.3f, 0.3f, 0.3f, 1};
  // White on a pale sky needs a rim to read.
  totalText->setOutline(3, eng::Color{0.08f, 0.24f, 0.43f, 1});
  auto row = eng::newGroup(group_);
  replayButton = uiButtons().get("images/uiButtons/btnReplay", [this] { onReplay(); });
  nextButton = uiButtons().get("images/uiButtons/btnNextSmaller", [this] { onNext(); });
  row->insert(replayButton);
  row->insert(nextButton);
  nextButton->x = 273 + 30;
  row->x = std::round((w - kRowWidth) / 2);
  row->y = 100;
  group_->y = gameUtils().getY(device().isTall ? 240 : 300);
  hide();
  eventManager().addEventListener(events::LEVEL_COMPLETED, [this](const Event& ev) { onLevelCompleted(ev); });
  eventManager().addEventListener(events::LEVELENDANIMATION_COMPLETED,
                                  [this](const Event& ev) { onLevelEndAnimationCompleted(ev); });
}

void ReplayNextScore::hide() {
  // A fade still running would go on raising alpha after the group is hidden, so it is cancelled
  // first.
  eng::engine().scheduler().cancelObject(group_.get());
  group_->isVisible = false;
  group_->alpha = 0;
}

void ReplayNextScore::centreTotal() {
  totalText->x = std::round((eng::engine().contentWidth() - totalText->width()) / 2);
}

void ReplayNextScore::onLevelCompleted(const Event& e) {
  // Stays 0 when the event carries no numeric "scoreTotal".
  long long total = 0;
  if (e.data.is_object() && e.data.contains("scores") && e.data["scores"].is_object()) {
    const json& s = e.data["scores"];
    if (s.contains("scoreTotal") && s["scoreTotal"].is_number()) total = s["scoreTotal"].get<long long>();
  }
  totalText->setText(eng::tr("result.totalScore") + gameUtils().formatScore(total));
  // Has to follow setText(), as the position depends on the new text's width.
  centreTotal();
  // "Play again" first as the language reads, "next" after it (to the left of it where the
  // language reads from the right, where its arrow points).
  replayButton->x = mirroredLeft(0, 273, kRowWidth);
  // Unmirrored, the 273 wide replay button and a gap of 30 put this one at 303, reaching to 521.
  nextButton->x = mirroredLeft(273 + 30, 218, kRowWidth);
}

void ReplayNextScore::onLevelEndAnimationCompleted(const Event&) {
  // Zeroed before the group becomes visible, so it does not flash up at full strength ahead of the
  // fade.
  group_->alpha = 0;
  group_->isVisible = true;
  eng::engine().scheduler().tweenTo(group_, {{{eng::Prop::Alpha, 1.0}}, 500, 100, eng::Easing::Linear, "", nullptr, nullptr});
  sound().voiceOver("your_total_score");
}

void ReplayNextScore::onReplay() {
  eventManager().dispatchEvent(events::SCENE_CHANGE,
                               json{{"sceneName", scenes::SCENE_PROXY}, {"params", {{"sceneName", scenes::SCENE_LEVEL}}}});
}

void ReplayNextScore::onNext() {
  int n = record().currentLevelId() + 1;
  std::string target = scenes::SCENE_INSTRUCTIONS;
  // Past the last level the count returns to 1 and the player goes to the level choice instead of
  // the instructions.
  if (n > LevelsData::kLevelCount) {
    n = 1;
    target = scenes::SCENE_CHOOSE_LEVEL;
  }
  // Stored before the dispatch, so listeners to the scene change already find the new level.
  record().setCurrentLevelId(n);
  eventManager().dispatchEvent(events::SCENE_CHANGE, json{{"sceneName", target}});
}

}  // namespace tf
