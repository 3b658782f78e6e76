#include "cli/autoplay.hpp"

#include <memory>
#include <random>

#include "engine/engine.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/celebrate/replayNextScore.hpp"
#include "levelScreens/hintAids.hpp"
#include "modules/app/scenes.hpp"
#include "modules/app/sound.hpp"
#include "libs/record.hpp"
#include "libs/grownups.hpp"
#include "scenes/scene_choose_level.hpp"
#include "scenes/scene_level.hpp"
#include "scenes/scene_overlay_rating.hpp"
#include "scenes/scene_overlay_reset.hpp"
#include "scenes/scene_start.hpp"

namespace tf {

namespace {

struct Bot {
  AutoplayOptions opt;
  std::mt19937_64 rng;
  long long correctValue = -1;
  double questionAt = -1;
  bool tapped = true;
  double barAt = -1;      // when the end-of-level bar was asked to show
  bool barHandled = true;
  double sceneAt = 0;
  std::string lastScene;
  bool instructionsTapped = false;
  double nameAt = -1;
  std::string lastOverlay;
  double overlayAt = 0;
};

void tapAt(double x, double y) {
  auto& in = eng::engine().input();
  in.touch(eng::TouchPhase::Began, x, y, 7);
  in.touch(eng::TouchPhase::Ended, x, y, 7);
}

void tapObject(const eng::ObjectPtr& o) {
  if (!o) return;
  auto b = o->contentBounds();
  tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
}

bool fruitReady(const AnswerObject& a) {
  return a.touchEnabled && !a.spent() && !a.answerInFlight() && a.isVisible && a.alpha >= 0.99 && a.xScale >= 0.99 &&
         !a.isRemoved();
}

void tick(Bot& bot, double now) {
  auto& e = eng::engine();
  std::string scene = e.scenes().currentSceneName();
  if (scene != bot.lastScene) {
    bot.lastScene = scene;
    bot.sceneAt = now;
    bot.instructionsTapped = false;
  }
  if (e.scenes().isTransitioning()) return;
  // The high-score table with its name field: type the bot's name and submit.
  if (auto field = e.native().keyboardFocus()) {
    if (bot.nameAt < 0) bot.nameAt = now;
    if (now - bot.nameAt > 800) {
      field->typed(bot.opt.name);
      field->submit();
      bot.nameAt = -1;
    }
    return;
  }
  // Prompts a player answers on the way: resume the game in progress, rate the app later.
  std::string overlay = e.scenes().overlayName();
  if (overlay != bot.lastOverlay) {
    bot.lastOverlay = overlay;
    bot.overlayAt = now;
  }
  if (!overlay.empty()) {
    if (now - bot.overlayAt < 1000) return;
    bot.overlayAt = now + 1e9;  // one answer per showing
    if (overlay == scenes::SCENE_OVERLAY_RESET) tapObject(sceneOverlayReset().btnResume);
    if (overlay == scenes::SCENE_OVERLAY_RATE) tapObject(sceneOverlayRating().btnLater);
    return;
  }
  // From the title screen: start, then the chooser's tile of the level the record is on.
  if (scene == scenes::SCENE_START && !bot.instructionsTapped && now - bot.sceneAt > 1200) {
    bot.instructionsTapped = true;
    tapObject(sceneStart().buttonStart);
    return;
  }
  if (scene == scenes::SCENE_CHOOSE_LEVEL && !bot.instructionsTapped && now - bot.sceneAt > 1000) {
    bot.instructionsTapped = true;
    int level = record().currentLevelId();
    auto tile = sceneChooseLevel().tile(level);
    if (!tile) tile = sceneChooseLevel().tile(1);
    if (tile) tapObject(tile->picture);
    return;
  }
  if (scene == scenes::SCENE_INSTRUCTIONS && !bot.instructionsTapped && now - bot.sceneAt > 1500) {
    bot.instructionsTapped = true;
    tapAt(e.contentWidth() / 2, e.contentHeight() / 2);
    return;
  }
  if (scene != scenes::SCENE_LEVEL) return;
  // A question read aloud on a grown-up's request is heard to its end before the tap.
  bool listening = grownupSetting("readAll") && (e.audio().playingCount() > 0 || sound().betweenParts());
  if (!bot.tapped && now - bot.questionAt > bot.opt.waitMs && !listening) {
    auto& fruits = sceneLevel().answerObjects;
    std::vector<std::shared_ptr<AnswerObject>> ready, right, wrong;
    size_t spent = 0;
    for (auto& f : fruits) {
      spent += f->spent();
      if (fruitReady(*f)) {
        ready.push_back(f);
        (f->value == bot.correctValue ? right : wrong).push_back(f);
      }
    }
    if (ready.size() + spent == fruits.size() && !ready.empty()) {
      std::shared_ptr<AnswerObject> pick;
      if (bot.opt.policy == "correct" && !right.empty()) pick = right.front();
      else if (bot.opt.policy == "wrong" && !wrong.empty()) pick = wrong[bot.rng() % wrong.size()];
      else pick = ready[bot.rng() % ready.size()];
      bot.tapped = true;
      if (pick->image) tapObject(pick->image); else tapObject(pick);
    }
  }
  if (!bot.barHandled && now - bot.barAt > 2500) {
    bot.barHandled = true;
    if (bot.opt.end == "quit") {
      e.requestQuit(0);
    } else if (bot.opt.end == "replay") {
      tapObject(replayNextScore().replayButton);
    } else {
      tapObject(replayNextScore().nextButton);
    }
  }
}

}  // namespace

void startAutoplay(const AutoplayOptions& options) {
  auto bot = std::make_shared<Bot>();
  bot->opt = options;
  bot->rng.seed(options.seed);
  auto question = [bot](const Event& ev) {
    // An event the bot cannot read (a scripted line, say) is ignored.
    if (!ev.data.is_object()) return;
    auto value = ev.data.find("correctValue");
    if (value == ev.data.end() || !value->is_number_integer()) return;
    bot->correctValue = value->get<long long>();
    bot->questionAt = eng::engine().now();
    bot->tapped = false;
  };
  eventManager().addEventListener(events::QUESTION_SETVALUES, question);
  eventManager().addEventListener(events::PRACTICE_QUESTION, question);
  // A hint keeps the question after a wrong tap: the bot taps again, on what is left.
  eventManager().addEventListener(events::ANSWER_WRONG, [bot](const Event&) {
    if (!hints::keepQuestion()) return;
    bot->questionAt = eng::engine().now();
    bot->tapped = false;
  });
  eventManager().addEventListener(events::LEVELENDANIMATION_COMPLETED, [bot](const Event&) {
    bot->barAt = eng::engine().now();
    bot->barHandled = false;
  });
  // A new level run drops any pending tap of the one before.
  eventManager().addEventListener(events::LEVEL_COMPLETED, [bot](const Event&) { bot->tapped = true; });
  eng::engine().addPreStepHook([bot](double now) { tick(*bot, now); });
}

}  // namespace tf
