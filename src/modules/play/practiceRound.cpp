#include "modules/play/practiceRound.hpp"
#include "engine/locale.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "libs/gameUtils.hpp"
#include "libs/grownups.hpp"
#include "modules/app/events.hpp"
#include "modules/app/sound.hpp"
#include "modules/play/uiAnswerObject.hpp"

namespace tf {

using nlohmann::json;

PracticeRound& practiceRound() {
  static PracticeRound p;
  return p;
}

bool PracticeRound::start(const eng::GroupPtr& layer, std::vector<std::shared_ptr<AnswerObject>> fruits,
                          std::function<void()> done) {
  stop();
  if (!grownupSetting("practise") || !layer) return false;
  queue_.clear();
  for (const auto& m : playStatsRecorder().missed()) {
    if (queue_.size() >= kMaxQuestions) break;
    if (m.values.is_object() && m.values.contains("answers") && m.values.contains("correctValue")) queue_.push_back(m);
  }
  if (queue_.empty()) return false;
  active_ = true;
  index_ = 0;
  layer_ = layer;
  fruits_ = std::move(fruits);
  done_ = std::move(done);
  auto add = [this](const char* name, std::function<void(const Event&)> fn) {
    listeners_.emplace_back(name, eventManager().addEventListener(name, std::move(fn)));
  };
  // A wrong fruit: the same question again. A right one: the character's walk, then the next.
  add(events::ANSWER_WRONG, [this](const Event&) {
    if (active_) ask();
  });
  add(events::ANIMATION_CORRECT_END, [this](const Event&) {
    if (!active_) return;
    ++index_;
    if (index_ < queue_.size()) ask();
    else finish();
  });
  eng::logInfo("practiceRound::start " + std::to_string(queue_.size()) + " questions");
  ask();
  return true;
}

void PracticeRound::clearView() {
  if (view_) view_->removeSelf();
  view_.reset();
}

void PracticeRound::ask() {
  clearView();
  const MissedQuestion& q = queue_[index_];
  const json& p = q.values.contains("practice") && q.values["practice"].is_object() ? q.values["practice"] : json::object();
  auto& e = eng::engine();
  view_ = eng::newGroup(layer_);
  double top = gameUtils().getY(230);
  // Under the question, over the tree: what this round is.
  auto title = eng::newText(view_, eng::tr("practice.title"), 0, 0, "Gothm Rounded Medium", 44);
  title->setAnchor(0.5, 0.5);
  title->x = e.contentWidth() / 2;
  title->y = top + 262;
  title->setFillColor(1, 1, 1);
  title->setOutline(2.5, eng::Color{0.08f, 0.24f, 0.43f, 1});
  if (p.contains("instruction") && p["instruction"].is_string()) {
    double w = 600, h = 45;
    if (p.contains("instructionSize") && p["instructionSize"].is_array() && p["instructionSize"].size() == 2) {
      w = p["instructionSize"][0].get<double>();
      h = p["instructionSize"][1].get<double>();
    }
    auto ins = eng::newImage(view_, p["instruction"].get<std::string>(), w, h);
    ins->setAnchor(0.5, 0);
    ins->x = e.contentWidth() / 2;
    ins->y = top;
  }
  if (p.contains("picture") && p["picture"].is_string() && p.contains("count") && p["count"].is_number_integer()) {
    // Counting: the pictures again, in rows of ten.
    int n = std::clamp(p["count"].get<int>(), 0, 30);
    const double size = 60, gap = 10;
    double left = (e.contentWidth() - (10 * size + 9 * gap)) / 2;
    for (int i = 0; i < n; ++i) {
      auto img = eng::newImage(view_, p["picture"].get<std::string>(), size, size);
      img->setAnchor(0, 0);
      img->x = left + (i % 10) * (size + gap);
      img->y = top + 20 + (i / 10) * 70;
    }
  } else if (p.contains("text") && p["text"].is_string()) {
    auto cloud = eng::newImage(view_, "images/levels/level1/screenCCloud.png", 620, 156);
    cloud->setAnchor(0.5, 0.5);
    cloud->x = e.contentWidth() / 2;
    cloud->y = top + 140;
    auto t = eng::newText(view_, p["text"].get<std::string>(), 0, 0, "Chalkboard", 64);
    t->setAnchor(0.5, 0.5);
    t->x = cloud->x;
    t->y = cloud->y;
    t->setFillColor(246 / 255.0f, 146 / 255.0f, 30 / 255.0f);
    t->setOutline(2, eng::Color{0.45f, 0.22f, 0.02f, 1});
    if (t->width() > 560) t->xScale = t->yScale = 560 / t->width();
  }
  // Said as the screen said it.
  sound().stopSound();
  std::string cloudText = p.value("cloud", std::string());
  std::vector<std::string> words;
  if (p.contains("sentence") && p["sentence"].is_array())
    for (const auto& w : p["sentence"])
      if (w.is_string()) words.push_back(w.get<std::string>());
  auto after = [cloudText, words] {
    if (!words.empty()) sound().voiceOverSentence(words);
    else if (!cloudText.empty()) sound().voiceOverCloudContent(cloudText);
  };
  if (p.contains("voiceOver") && p["voiceOver"].is_string())
    sound().voiceOver(p["voiceOver"].get<std::string>(), after);
  else
    after();
  json values = {{"target", "practice"}, {"answers", q.values["answers"]}, {"correctValue", q.values["correctValue"]}};
  eventManager().dispatchEvent(events::QUESTION_SETVALUES, values);
}

void PracticeRound::finish() {
  auto done = std::move(done_);
  stop();
  if (done) done();
}

void PracticeRound::stop() {
  for (auto& [name, id] : listeners_) eventManager().removeEventListener(name, id);
  listeners_.clear();
  clearView();
  if (active_) {
    // The fruits go as they do at a level's end.
    for (auto& f : fruits_) {
      if (!f || f->isRemoved()) continue;
      f->touchEnabled = false;
      f->isVisible = false;
    }
  }
  fruits_.clear();
  active_ = false;
  done_ = nullptr;
  layer_.reset();
}

}  // namespace tf
