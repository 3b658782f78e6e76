#include "modules/play/uiAnswerObject.hpp"

#include <cmath>

#include "engine/engine.hpp"
#include "modules/app/events.hpp"
#include "libs/colorUtils.hpp"
#include "libs/device.hpp"
#include "libs/gameUtils.hpp"
#include "levelScreens/questionRules.hpp"
#include "modules/app/sound.hpp"
#include "levelScreens/hintAids.hpp"

namespace tf {

namespace {

using nlohmann::json;

// The fruit whose answer is on its way. While it is, taps on the level's fruits wait: the
// answer of the first tap is always reported, and reported once.
std::weak_ptr<AnswerObject> g_inFlight;

eng::Scheduler& sch() { return eng::engine().scheduler(); }

// The fruit's rim: how many darkened copies, how far out (units) and how dark.
constexpr int kRimCopies = 8;
constexpr double kRimWidth = 2.5;
constexpr float kRimShade = 0.28f;
// The widest a number may be, as a share of the fruit's width.
constexpr double kNumberRoom = 0.62;
// The number's size and rim, in units.
constexpr double kNumberSize = 50;
constexpr double kNumberRim = 3;

}  // namespace

bool answerInFlight() {
  auto f = g_inFlight.lock();
  return f && f->answerInFlight();
}

AnswerObjectPtr generateAnswerObject(const AnswerImage& answerImage,
                                     const std::optional<AnswerImage>& answerImageFull,
                                     const AnswerPosition& position, int fruitIndex,
                                     double answerObjectTextCorrectionY) {
  auto fruit = std::make_shared<AnswerObject>();
  fruit->name = "answerObject" + std::to_string(fruitIndex);
  fruit->fruitIndex = fruitIndex;
  fruit->designY = position.y;
  const double w = answerImage.width, h = answerImage.height;

  // Children sit around the group's origin, which is the fruit's centre.
  // The rim: copies of the picture darkened and shifted round a circle, so the fruit's
  // edge stands out from leaves of any green (and from the glowing tree top).
  fruit->rim = std::make_shared<eng::Group>();
  for (int i = 0; i < kRimCopies; ++i) {
    const double a = 2 * 3.14159265358979 * i / kRimCopies;
    auto copy = std::make_shared<eng::Image>(answerImage.path, w, h);
    copy->setAnchor(0, 0);
    copy->x = -w / 2 + kRimWidth * std::cos(a);
    copy->y = -h / 2 + kRimWidth * std::sin(a);
    copy->tint = eng::Color{kRimShade, kRimShade, kRimShade, 1};
    fruit->rim->insert(copy);
  }
  fruit->insert(fruit->rim);

  fruit->image = std::make_shared<eng::Image>(answerImage.path, w, h);
  fruit->image->setAnchor(0, 0);
  fruit->image->x = -w / 2;
  fruit->image->y = -h / 2;
  fruit->insert(fruit->image);

  if (answerImageFull) {
    fruit->imageFull = std::make_shared<eng::Image>(answerImageFull->path, answerImageFull->width,
                                                    answerImageFull->height);
    fruit->imageFull->setAnchor(0, 0);
    fruit->imageFull->x = -w / 2;
    fruit->imageFull->y = -h / 2;
    fruit->imageFull->isVisible = false;
    fruit->insert(fruit->imageFull);
  }

  fruit->wrongMark = std::make_shared<eng::Image>("images/levels/common/wrongHitX.png", 86, 105);
  fruit->wrongMark->setAnchor(0.5, 0.5);
  fruit->wrongMark->x = 0;
  fruit->wrongMark->y = 5;
  fruit->wrongMark->alpha = 0;
  fruit->insert(fruit->wrongMark);

  fruit->number = std::make_shared<eng::Text>("0", "Chalkboard", kNumberSize);
  fruit->number->setAnchor(0.5, 0.5);
  fruit->number->x = 0;
  fruit->number->y = 10 + answerObjectTextCorrectionY;
  colorUtils().setRgbColor(*fruit->number, answerImage.textColor);
  // Light and dark fruits alike: a rim of the fruit's own colour keeps the number at 4.5:1.
  colorUtils().outlineToRead(*fruit->number, 4.5, kNumberRim, ColorUtils::toColor(answerImage.tone));
  fruit->insert(fruit->number);

  fruit->contentCentreX = position.x + w / 2;
  fruit->x = fruit->contentCentreX;
  fruit->y = gameUtils().getY(position.y) + h / 2;
  fruit->isVisible = false;
  fruit->alpha = 0;

  std::weak_ptr<AnswerObject> weak = fruit;
  auto on = [&](const std::string& name, std::function<void(AnswerObject&, const Event&)> fn) {
    fruit->listeners_.emplace_back(
        name, eventManager().addEventListener(name, [weak, fn](const Event& e) {
          if (auto f = weak.lock()) fn(*f, e);
        }));
  };
  on(events::QUESTION_SETVALUES, [](AnswerObject& f, const Event& e) { f.onQuestionSetValues(e); });
  on(events::PRACTICE_QUESTION, [](AnswerObject& f, const Event& e) { f.onQuestionSetValues(e); });
  on(events::ANSWER_WRONG, [](AnswerObject& f, const Event&) {
    if (hints::keepQuestion()) f.onWrongKept();
  });
  on(events::ANIMATION_CORRECT_BEGIN, [](AnswerObject& f, const Event&) { f.touchEnabled = false; });
  on(events::ANIMATION_CORRECT_END, [](AnswerObject& f, const Event&) { f.touchEnabled = true; });
  on(events::SHOW_FRUITS, [](AnswerObject& f, const Event&) {
    f.clearHintLook();
    f.touchEnabled = false;
    f.endFlow();
    sch().cancelObject(&f);
    f.isVisible = true;
    f.alpha = 0;
    f.xScale = f.yScale = 1;
    if (f.number) f.number->isVisible = false;
    if (f.imageFull) f.imageFull->isVisible = true;
    eng::TweenParams p;
    p.to = {{eng::Prop::Alpha, 1}};
    p.time = 250;
    sch().tweenTo(f.shared_from_this(), std::move(p));
  });
  on(events::LEVEL_COMPLETED, [](AnswerObject& f, const Event&) {
    f.clearHintLook();
    f.touchEnabled = false;
    f.endFlow();
    sch().cancelObject(&f);
    eng::TweenParams p;
    p.to = {{eng::Prop::Alpha, 0}};
    p.time = 200;
    sch().tweenTo(f.shared_from_this(), std::move(p));
  });

  fruit->addTouchListener([weak](const eng::TouchEvent& e) {
    auto f = weak.lock();
    return f ? f->myTouchListener(e) : false;
  });

  // Watches the sound an answer waits for: when it is cut off from outside (sound switched
  // off, an overlay stopping all playback) it never reports its end, and the answer would
  // be lost, so the answer goes on at once, as with sound off.
  fruit->watch_ = sch().onFrame(
      [weak](double) {
        auto f = weak.lock();
        if (!f || !f->answerInFlight() || f->pendingKey_.empty()) return;
        if (eng::engine().scenes().isTransitioning()) return;  // the level is being left
        if (sound().isPlaying(f->pendingKey_)) return;
        auto next = f->pendingNext_;
        unsigned wait = f->wait_;
        f->pendingKey_.clear();
        (f.get()->*next)(wait);
      },
      fruit);
  return fruit;
}

void AnswerObject::onQuestionSetValues(const Event& e) {
  const json& d = e.data;
  if (!d.is_object() || !d.contains("answers") || !d["answers"].is_array()) {
    eng::logError("uiAnswerObject::onQuestionSetValues no answers in the payload");
    return;
  }
  const json& answers = d["answers"];
  if (static_cast<size_t>(fruitIndex) > answers.size() || !answers[fruitIndex - 1].is_number()) {
    eng::logError("uiAnswerObject::onQuestionSetValues no answer for fruit " +
                  std::to_string(fruitIndex));
    return;
  }
  long long v = answers[fruitIndex - 1].get<long long>();
  correct = d.contains("correctValue") && d["correctValue"].is_number() &&
            d["correctValue"].get<long long>() == v;
  practice_ = e.name == events::PRACTICE_QUESTION;
  setValue(v);
}

void AnswerObject::setValue(long long v) {
  if (cleaned_) return;
  // A new question makes any answer still on its way meaningless.
  endFlow();
  clearHintLook();
  sch().cancelObject(this);
  isVisible = true;
  value = v;
  if (number) {
    number->setFontSize(kNumberSize);
    number->setText(std::to_string(v));
    number->isVisible = true;
    // A long number is set in a smaller size so that it and its rim stay on the fruit.
    const double room = kNumberRoom * (image ? image->width() : number->width());
    if (number->width() > room) number->setFontSize(std::floor(kNumberSize * room / number->width()));
  }
  if (imageFull) imageFull->isVisible = false;
  alpha = 0;
  xScale = yScale = 0.2;
  touchEnabled = true;
  eng::TweenParams p;
  p.to = {{eng::Prop::XScale, 1}, {eng::Prop::YScale, 1}, {eng::Prop::Alpha, 1}};
  p.time = 250;
  p.delay = rules::draw(200, 600);
  sch().tweenTo(shared_from_this(), std::move(p));
}

bool AnswerObject::myTouchListener(const eng::TouchEvent& e) {
  if (cleaned_ || !touchEnabled) return false;
  if (spent_) return e.phase == eng::TouchPhase::Began;  // taken, so the tap goes nowhere else
  if (e.phase != eng::TouchPhase::Began) return false;
  // Not popped in yet: nothing the child could have meant to tap.
  if (!isVisible || alpha <= 0) return false;
  if (::tf::answerInFlight()) return true;

  sch().cancelObject(this);
  alpha = 1;
  xScale = yScale = 1.1;
  eng::TweenParams p;
  p.to = {{eng::Prop::XScale, 1}, {eng::Prop::YScale, 1}};
  p.time = 250;
  sch().tweenTo(shared_from_this(), std::move(p));

  sound().stopSound();
  eventManager().dispatchEvent(practice_ ? events::PRACTICE_ANSWER_TAPPED : events::ANSWER_TAPPED,
                               json{{"id", fruitIndex}, {"value", value}});
  flow_ = ++nextFlow_;
  g_inFlight = std::static_pointer_cast<AnswerObject>(shared_from_this());
  awaitSound("", correct ? &AnswerObject::afterCorrectNumber : &AnswerObject::afterWrongNumber);
  return true;
}

void AnswerObject::awaitSound(const std::string& effect, void (AnswerObject::*next)(unsigned)) {
  unsigned wait = ++wait_;
  pendingNext_ = next;
  std::weak_ptr<AnswerObject> weak = std::static_pointer_cast<AnswerObject>(shared_from_this());
  auto done = [weak, next, wait] {
    auto f = weak.lock();
    if (f && f->answerInFlight() && f->wait_ == wait) {
      f->pendingKey_.clear();
      ((*f).*next)(wait);
    }
  };
  if (effect.empty()) {
    pendingKey_ = std::to_string(value);
    sound().voiceOverNumber(static_cast<long>(value), done);
  } else {
    pendingKey_ = effect;
    sound().playSound(effect, done);
  }
  // With sound off the step has already run inside the call; nothing to wait for.
  if (wait_ != wait || !answerInFlight()) return;
}

void AnswerObject::afterCorrectNumber(unsigned wait) {
  if (wait != wait_) return;
  awaitSound("correctAnswerPop", &AnswerObject::finishCorrect);
}

void AnswerObject::finishCorrect(unsigned wait) {
  if (wait != wait_) return;
  endFlow();
  isVisible = false;
  eventManager().dispatchEvent(practice_ ? events::PRACTICE_ANSWER_CORRECT : events::ANSWER_CORRECT,
                               json{{"id", fruitIndex}, {"pos", {{"x", contentCentreX}, {"y", designY}}}});
}

void AnswerObject::afterWrongNumber(unsigned wait) {
  if (wait != wait_) return;
  if (wrongMark) {
    sch().cancelObject(wrongMark.get());
    wrongMark->isVisible = true;
    wrongMark->xScale = wrongMark->yScale = 1.1;
    eng::TweenParams p;
    p.to = {{eng::Prop::XScale, 1}, {eng::Prop::YScale, 1}, {eng::Prop::Alpha, 1}};
    p.time = 350;
    std::weak_ptr<eng::DisplayObject> mark = wrongMark;
    p.onComplete = [mark] {
      if (auto m = mark.lock()) {
        m->alpha = 0;
        m->isVisible = false;
      }
    };
    sch().tweenTo(wrongMark, std::move(p));
  }
  awaitSound("wrongAnswer", &AnswerObject::finishWrong);
}

void AnswerObject::finishWrong(unsigned wait) {
  if (wait != wait_) return;
  endFlow();
  tappedWrong_ = true;
  eventManager().dispatchEvent(practice_ ? events::PRACTICE_ANSWER_WRONG : events::ANSWER_WRONG);
  tappedWrong_ = false;
}

void AnswerObject::onWrongKept() {
  if (cleaned_) return;
  if (tappedWrong_) {
    // The wrong fruit fades to grey and stays so until the next question.
    spent_ = true;
    sch().cancelObject(this);
    alpha = 1;
    xScale = yScale = 1;
    eng::TweenParams p;
    p.to = {{eng::Prop::Alpha, 0.55}};
    p.time = 300;
    sch().tweenTo(shared_from_this(), std::move(p));
    for (auto* o : {image.get(), imageFull.get()})
      if (o) o->tint = eng::Color{0.62f, 0.62f, 0.62f, 1};
    if (number) number->tint = eng::Color{0.8f, 0.8f, 0.8f, 1};
    return;
  }
  if (!correct || ++wrongTaps_ < 2 || glow_) return;
  // The second wrong tap: the right fruit glows, a soft pulsing halo behind it.
  glow_ = std::make_shared<eng::Group>();
  glow_->name = "glow";
  double d = image ? std::max(image->width(), image->height()) * 0.95 : 120;
  hints::disc(glow_, 0, 6, d * 1.18, eng::Color{1.0f, 0.93f, 0.45f, 1})->alpha = 0.45;
  hints::disc(glow_, 0, 6, d * 0.98, eng::Color{1.0f, 0.97f, 0.7f, 1})->alpha = 0.7;
  insert(0, glow_);
  std::weak_ptr<eng::Group> weakGlow = glow_;
  const double since = eng::engine().now();
  glowFrame_ = sch().onFrame(
      [weakGlow, since](double now) {
        if (auto g = weakGlow.lock()) {
          double t = (now - since) / 1000.0;
          g->alpha = 0.65 + 0.35 * std::sin(t * 2 * M_PI * 0.8);
          g->xScale = g->yScale = 1 + 0.06 * std::sin(t * 2 * M_PI * 0.8);
        }
      },
      glow_);
}

void AnswerObject::clearHintLook() {
  spent_ = false;
  wrongTaps_ = 0;
  for (eng::DisplayObject* o : {static_cast<eng::DisplayObject*>(image.get()), static_cast<eng::DisplayObject*>(imageFull.get()), static_cast<eng::DisplayObject*>(number.get())})
    if (o) o->tint = eng::Color{};
  if (glowFrame_) sch().removeFrame(*glowFrame_);
  glowFrame_.reset();
  if (glow_) glow_->removeSelf();
  glow_.reset();
}

void AnswerObject::endFlow() {
  flow_ = 0;
  ++wait_;
  pendingKey_.clear();
}

void AnswerObject::clean() {
  if (cleaned_) return;
  cleaned_ = true;
  endFlow();
  for (auto& [name, id] : listeners_) eventManager().removeEventListener(name, id);
  listeners_.clear();
  removeTouchListener();
  if (watch_) sch().removeFrame(*watch_);
  watch_.reset();
  clearHintLook();
  sch().cancelObject(this);
  for (auto* o : {static_cast<eng::DisplayObject*>(image.get()), static_cast<eng::DisplayObject*>(imageFull.get()),
                  static_cast<eng::DisplayObject*>(wrongMark.get()), static_cast<eng::DisplayObject*>(number.get())})
    if (o) sch().cancelObject(o);
  if (rim) rim->removeSelf();
  if (image) image->removeSelf();
  if (imageFull) imageFull->removeSelf();
  if (wrongMark) wrongMark->removeSelf();
  if (number) number->removeSelf();
  rim.reset();
  image.reset();
  imageFull.reset();
  wrongMark.reset();
  number.reset();
  removeSelf();
}

}  // namespace tf
