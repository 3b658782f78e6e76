#include "levelScreens/questionRepeat.hpp"

#include <utility>

#include "engine/engine.hpp"
#include "modules/app/app.hpp"
#include "modules/app/events.hpp"
#include "modules/app/sound.hpp"

namespace tf {

using nlohmann::json;

QuestionRepeat& questionRepeat() {
  static QuestionRepeat q;
  return q;
}

void QuestionRepeat::init() {
  for (auto& [name, id] : listeners_) eventManager().removeEventListener(name, id);
  listeners_.clear();
  // A timer id from an earlier engine means nothing now.
  wait_.reset();
  reader_ = nullptr;
  afterReading_ = nullptr;
  heard_ = waitUsed_ = reading_ = false;
  repeats_ = 0;
  lastAt_.reset();
  auto add = [this](const char* name, std::function<void(const Event&)> fn) {
    listeners_.emplace_back(name, eventManager().addEventListener(name, std::move(fn)));
  };
  add(events::ANSWER_CORRECT, [this](const Event&) { clear(); });
  add(events::PRACTICE_ANSWER_CORRECT, [this](const Event&) { clear(); });
  add(events::LEVEL_COMPLETED, [this](const Event&) { clear(); });
  // A wrong tap that leaves the question standing starts the wait afresh.
  auto wrong = [this](const Event&) {
    if (waiting() && !waitUsed_) startWait();
  };
  add(events::ANSWER_WRONG, wrong);
  add(events::PRACTICE_ANSWER_WRONG, wrong);
  auto pause = [this](const Event&) {
    if (wait_) eng::engine().scheduler().pauseTimer(*wait_);
  };
  auto resume = [this](const Event&) {
    if (wait_) eng::engine().scheduler().resumeTimer(*wait_);
  };
  add(events::SLIDEOUT_MENU_SHOW_START, pause);
  add(events::SLIDEOUT_MENU_HIDE_END, resume);
  add(events::APPLICATION_SUSPEND, pause);
  add(events::APPLICATION_RESUME, resume);
  // The key "c" asks like a tap on the question (an open overlay takes its keys first).
  auto& input = eng::engine().input();
  if (keyHandle_) input.removeKeyListener(*keyHandle_);
  keyHandle_ = input.addKeyListener([this](const eng::KeyEvent& k) {
    if (k.keyName != "c" || k.phase != "up" || !waiting()) return false;
    return repeat("key");
  });
}

void QuestionRepeat::ask(const std::string& target, Reader read, bool readNow) {
  cancelWait();
  ++serial_;
  target_ = target;
  reader_ = std::move(read);
  afterReading_ = nullptr;
  heard_ = waitUsed_ = reading_ = false;
  if (readNow) this->read();
}

void QuestionRepeat::read() {
  if (reader_) readFor(serial_, false);
}

void QuestionRepeat::readFor(unsigned serial, bool again) {
  startWait();
  // Copied: the reading may end (sound off) and a new question come inside the call.
  Reader reader = reader_;
  reading_ = true;
  reader(again, [this, serial] {
    if (serial != serial_ || !reader_) return;
    reading_ = false;
    if (!heard_) {
      heard_ = true;
      if (onHeard_) onHeard_();
    }
    // The wait counts from the end of what was said.
    if (serial == serial_ && !waitUsed_) startWait();
    if (serial == serial_ && afterReading_) std::exchange(afterReading_, nullptr)();
  });
  // The reading's own first words may stop what played before them: counted from here.
  stopsAtRead_ = sound().stops();
}

bool QuestionRepeat::reading() const { return reader_ && reading_ && sound().stops() == stopsAtRead_; }

void QuestionRepeat::afterReading(std::function<void()> fn) {
  if (!fn) return;
  if (reading()) afterReading_ = std::move(fn);
  else fn();
}

bool QuestionRepeat::canSpeak() const {
  auto& e = eng::engine();
  if (!reader_ || (hooks().answerInFlight && hooks().answerInFlight())) return false;
  if (!e.scenes().overlayName().empty() || e.scenes().isTransitioning()) return false;
  if (hooks().menuIsShown && hooks().menuIsShown()) return false;
  return true;
}

bool QuestionRepeat::repeat(const std::string& cause) {
  if (!canSpeak()) return false;
  // A double tap (or a storm of them) asks once: the voice is not cut off again at once.
  double now = eng::engine().now();
  if (lastAt_ && now - *lastAt_ < kSettleMs) return false;
  lastAt_ = now;
  ++repeats_;
  eventManager().dispatchEvent(events::QUESTION_REPEAT, json{{"cause", cause}, {"target", target_}});
  if (!reader_) return true;  // a listener ended the question
  sound().stopSound();
  readFor(serial_, true);
  return true;
}

void QuestionRepeat::startWait() {
  cancelWait();
  if (waitUsed_ || !reader_) return;
  unsigned serial = serial_;
  wait_ = eng::engine().scheduler().timer(kWaitMs, [this, serial] {
    wait_.reset();
    if (serial != serial_ || waitUsed_) return;
    // Busy (an answer on its way, the menu or an overlay open): wait again.
    if (!canSpeak()) {
      startWait();
      return;
    }
    waitUsed_ = true;
    repeat("wait");
  });
}

void QuestionRepeat::cancelWait() {
  if (wait_) eng::engine().scheduler().cancelTimer(*wait_);
  wait_.reset();
}

void QuestionRepeat::clear() {
  cancelWait();
  reader_ = nullptr;
  afterReading_ = nullptr;
  target_.clear();
  heard_ = reading_ = false;
}

}  // namespace tf
