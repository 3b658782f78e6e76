/*
 * Runs the question screens: draws a question through the rules, shows it, has it read aloud and
 * announces its answers by event. showQuestion builds the display objects when they are missing,
 * takes the question number from the player's record and fills question_ and practice_, which
 * dispatchValues then sends, so both must be set before that call. nextQuestion stores the
 * following number and shows that question, or goes back to 1 and reports the screen as completed.
 * Hints and repeated readings work later from the same question_, so it has to stay in step with
 * what is on display. clean takes the hint and the display objects down, and the next showQuestion
 * builds them again.
 */
#include "levelScreens/questionScreen.hpp"

#include <cmath>

#include "engine/engine.hpp"
#include "engine/locale.hpp"
#include "data/levelsData.hpp"
#include "libs/appValues.hpp"
#include "libs/colorUtils.hpp"
#include "libs/device.hpp"
#include "libs/gameUtils.hpp"
#include "libs/grownups.hpp"
#include "libs/record.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/sound.hpp"
#include "levelScreens/questionRepeat.hpp"

namespace tf {

namespace {

using nlohmann::json;

// A full row takes 10 * 45 + 9 * 16 = 594 units, the width that setValue centres on the screen.
constexpr double kPictureSize = 45, kPictureHeight = 48, kPictureGap = 16;

double contentWidth() { return eng::engine().contentWidth(); }

// Horizontally centred, rounded to whole units.
double centredX(double width) { return std::round(contentWidth() / 2 - width / 2); }

// The 0, 0 anchor makes x and y the top left corner, which is what centredX and the layout heights
// are computed for.
std::shared_ptr<eng::Image> addImage(QuestionScreen& screen, const std::string& path, double w,
                                     double h, double x, double y) {
  auto img = std::make_shared<eng::Image>(path, w, h);
  img->setAnchor(0, 0);
  img->x = x;
  img->y = y;
  screen.insert(img);
  return img;
}

// Scheduled work is cancelled while the pointer still identifies the object, then the pointer is
// emptied. FillInScreen::showQuestion relies on that empty pointer to know that it must create
// again. Calling this with an empty pointer does nothing.
void removeImage(std::shared_ptr<eng::Image>& img) {
  if (!img) return;
  eng::engine().scheduler().cancelObject(img.get());
  img->removeSelf();
  img.reset();
}

// Emptying the list matters as much as cleaning the clouds: showQuestion builds new ones only when
// it finds the list empty.
void cleanClouds(std::vector<QuestionCloudPtr>& clouds) {
  for (auto& c : clouds)
    if (c) c->clean();
  clouds.clear();
}

CloudStyle styleOf(const rules::CloudStyleRow& row) {
  // The field order differs: the row has the font size before the colour, the style has it last.
  return CloudStyle{row.path, row.width, row.height, row.textColor, row.fontSize};
}

}  // namespace

// ---- layout ----

double ScreenLayout::instructionTop() { return gameUtils().getY(260) + (device().isTall ? 30 : 0); }

// The counting instructions are 52 to 54 high, so 70 leaves at least 16 units between them and the
// first row of pictures.
double ScreenLayout::pictureRowsTop(double instructionTop) { return instructionTop + 70; }

// For a cloud 200 wide on a content width of 1024, indexes 0, 1 and 2 give x = 40, 412 and 784. An
// index other than 0 or 1 is placed on the right.
CloudPosition ScreenLayout::cloudPosition(int index, double cloudWidth) {
  // Left, middle and right; the middle cloud lowest. The cloud centre lands 100 above
  // the y given (20 on tall screens, which have room for the clouds lower down).
  const double margin = 40;
  double designCentre = index == 1 ? 410 : 330;
  double x = index == 0 ? margin : index == 1 ? centredX(cloudWidth) : contentWidth() - margin - cloudWidth;
  return CloudPosition{x, gameUtils().getY(designCentre) + 100};
}

// ---- the contract ----

QuestionScreen::QuestionScreen(std::string screenName, int level, int screenNumber)
    : level_(level), screen_(screenNumber) {
  // The name identifies the screen in the events, in the hint plan and to the question reader.
  name = std::move(screenName);
}

// Question numbers count from 1. A missing level, screen entry or number means question 1; a
// stored number is returned unchecked, and currentIndex does the range check.
int QuestionScreen::currentQuestionId() const {
  auto lv = record().level(level_);
  const ScreenProgress* s = lv ? lv->findScreen(screen_) : nullptr;
  return s && s->currentQuestionId ? static_cast<int>(*s->currentQuestionId) : 1;
}

void QuestionScreen::setCurrentQuestionId(int id) {
  // Made with its level's entry when missing, so the question number can always move on.
  record().changeLevel(level_, [&](LevelProgress& lv) { lv.screen(screen_).currentQuestionId = id; });
}

// Turns the stored number into a list index: with three questions, 3 gives 2, while 0 or 4 is
// logged and gives 0. The record itself is not corrected here. With no questions the result is
// also 0, which is then no valid index, so callers that may run before create test their list
// first.
size_t QuestionScreen::currentIndex() const {
  int id = currentQuestionId();
  size_t count = questionCount();
  if (count == 0) return 0;
  // The test for id < 1 comes first, because a negative id cast to size_t would become a huge
  // number.
  if (id < 1 || static_cast<size_t>(id) > count) {
    eng::logError(name + "::showQuestion question " + std::to_string(id) +
                  " does not exist; asking question 1");
    return 0;
  }
  return static_cast<size_t>(id - 1);
}

// Call this once question_ and practice_ describe the new question. The hint on display belongs to
// the previous one, so it goes first.
void QuestionScreen::dispatchValues() {
  clearHint();
  // The replaced answers are written back into question_, so a hint planned later works from the
  // same answers the event carried.
  if (grownupSetting("nearChoices")) question_.answers = rules::nearChoices(question_.answers, question_.correctValue);
  // The screen travels by name: that is all any listener needs of it.
  eventManager().dispatchEvent(
      events::QUESTION_SETVALUES,
      json{{"target", name}, {"answers", question_.answers}, {"correctValue", question_.correctValue},
           {"practice", practice_}});
}

// The fade started by showHint may still be running, so it is cancelled before the object is
// removed.
void QuestionScreen::clearHint() {
  if (!hint_) return;
  eng::engine().scheduler().cancelObject(hint_.get());
  hint_->removeSelf();
  hint_.reset();
}

// Shows one hint at a time; a second call does nothing until clearHint. A counting hint is drawn
// and inserted by the screen itself through drawCountHint, the other kinds are drawn by
// hints::drawAid and fitted around questionBox. Without a box there is no hint.
void QuestionScreen::showHint() {
  if (hint_) return;
  hints::Plan p = hints::plan(name, question_);
  if (p.kind == hints::Kind::Count) {
    hint_ = drawCountHint(p);
  } else if (auto box = questionBox()) {
    // Between the header and the highest fruit.
    const auto& fruits = levelsData().level(level_).answerObjects;
    // Starts far below the screen so that the first fruit sets the limit. The smallest y is the
    // highest fruit, and 12 units are kept free above it.
    double bottom = 1e9;
    for (const auto& f : fruits) bottom = std::min(bottom, gameUtils().getY(f.y) - 12);
    const double top = hintTop(), width = contentWidth();
    bool tall = false;
    hints::Size size = hints::aidSize(p);
    hints::Place at = hints::placeAid(*box, size.w, size.h, width, top, bottom, 1.3);
    // The tall form of the ten frame is tried only when the usual one would have to shrink, and is
    // taken only when it comes out larger: 0.7 against 0.9 switches, equal scales keep the usual
    // form.
    if (p.kind == hints::Kind::TenFrame && at.scale < 1) {
      hints::Size t = hints::aidSize(p, true);
      hints::Place tallAt = hints::placeAid(*box, t.w, t.h, width, top, bottom, 1.3);
      if (tallAt.scale > at.scale) {
        tall = true;
        at = tallAt;
      }
    }
    hint_ = hints::drawAid(p, level_, tall);
    hint_->x = at.x;
    hint_->y = at.y;
    hint_->xScale = hint_->yScale = at.scale;
    insert(hint_);
  }
  // Nothing could be drawn, so nothing is announced or said either.
  if (!hint_) return;
  hint_->name = "hint";
  hint_->alpha = 0;
  eng::TweenParams fade;
  fade.to = {{eng::Prop::Alpha, 1}};
  fade.time = 300;
  eng::engine().scheduler().tweenTo(hint_, std::move(fade));
  eventManager().dispatchEvent(events::HINT_SHOWN, json{{"kind", hints::kindName(p.kind)}, {"target", name}});
  // Said once the question has been heard out, should it still be being read.
  std::optional<int> n = p.number;
  // The voice and the number are copied into the callbacks, since p is gone by the time they may
  // run. The number is said after the voice has ended.
  std::string voice = p.voice;
  questionRepeat().afterReading([voice, n] {
    sound().voiceOver(voice, [n] {
      if (n) sound().voiceOverNumber(*n);
    });
  });
}

// The callback holds the screen weakly, so a pending reading does not keep it alive; once the
// screen is gone, neither readQuestion nor done is called from here. shared_from_this needs a
// screen already owned by a shared pointer, so this cannot be called from a constructor.
void QuestionScreen::askAloud(bool readNow) {
  std::weak_ptr<QuestionScreen> weak = std::static_pointer_cast<QuestionScreen>(shared_from_this());
  questionRepeat().ask(
      name,
      [weak](bool again, std::function<void()> done) {
        if (auto s = weak.lock()) s->readQuestion(again, std::move(done));
      },
      readNow);
}

void QuestionScreen::repeatOnTap(eng::DisplayObject& display, std::function<bool()> shown) {
  // A tap, not a swipe (that opens the menu); the touch goes on either way, so a fruit
  // under the same finger still takes it.
  display.addTouchListener([shown](const eng::TouchEvent& e) {
    // Moving by exactly the threshold on either axis already counts as a swipe. shown is asked at
    // the moment of the touch, because the question may have been hidden since the listener was
    // added.
    if (e.phase == eng::TouchPhase::Ended && std::abs(e.x - e.xStart) < appValues().swipeDistanceThreshold &&
        std::abs(e.y - e.yStart) < appValues().swipeDistanceThreshold && shown())
      questionRepeat().repeat("tap");
    return false;
  });
}

// The new number is stored before showQuestion, which reads it back through currentIndex. With
// three questions, leaving number 2 stores 3, hides index 1 and shows index 2; leaving number 3
// completes the screen.
void QuestionScreen::nextQuestion() {
  int id = currentQuestionId();
  if (id >= 1 && static_cast<size_t>(id) + 1 <= questionCount()) {
    setCurrentQuestionId(id + 1);
    hideQuestion(static_cast<size_t>(id - 1));
    showQuestion();
    return;
  }
  // Reset before the event, so a listener that opens the screen again at once starts from question
  // 1.
  setCurrentQuestionId(1);
  eventManager().dispatchEvent(events::SCREEN_COMPLETED);
}

// ---- level 1 screen A ----

CountingScreen::CountingScreen(const rules::ScreenRow& row) : QuestionScreen(row.name(), row.level, row.number()) {}

// Builds one hidden group per kind of picture, all with their instruction at the same height;
// setValue later adds the pictures and makes the group visible.
void CountingScreen::create() {
  clean();
  struct Row { const char* image; double w, h; const char* picture; };
  const Row rows[] = {
      {"images/levels/level1/textScreenA.png", 626, 53, "images/levels/level1/bee.png"},
      {"images/levels/level1/textScreenAQ2.png", 637, 54, "images/levels/level1/bird.png"},
      {"images/levels/level1/textScreenAQ3.png", 731, 52, "images/levels/level1/butterfly.png"},
  };
  double top = ScreenLayout::instructionTop();
  for (const Row& r : rows) {
    PictureQuestion q;
    q.group = std::make_shared<eng::Group>();
    q.group->isVisible = false;
    q.instruction = std::make_shared<eng::Image>(r.image, r.w, r.h);
    q.instruction->setAnchor(0, 0);
    q.instruction->x = centredX(r.w);
    q.instruction->y = top;
    q.group->insert(q.instruction);
    q.picture = r.picture;
    // The listener sits on the group itself, so holding the group strongly there would make it
    // keep itself alive.
    std::weak_ptr<eng::Group> group = q.group;
    repeatOnTap(*q.group, [group] {
      auto g = group.lock();
      return g && g->isVisible;
    });
    insert(q.group);
    questions_.push_back(std::move(q));
  }
}

// Replaces the previous pictures with n new ones in rows of ten. Picture i = 12 stands in the
// second row, third column: 2 * 61 = 122 right of the row start and 65 below the first row.
void CountingScreen::PictureQuestion::setValue(int n) {
  for (auto& item : items) item->removeSelf();
  items.clear();
  const double rowStart = (contentWidth() - (10 * kPictureSize + 9 * kPictureGap)) / 2;
  const double firstRowTop = ScreenLayout::pictureRowsTop(instruction ? instruction->y : 0);
  for (int i = 0; i < n; ++i) {
    auto img = std::make_shared<eng::Image>(picture, kPictureSize, kPictureHeight);
    img->setAnchor(0, 0);
    img->x = rowStart + (i % 10) * (kPictureSize + kPictureGap);
    img->y = firstRowTop + (i / 10) * 65;
    group->insert(img);
    items.push_back(img);
  }
  group->isVisible = true;
}

void CountingScreen::PictureQuestion::hide() {
  if (group) group->isVisible = false;
}

// Leaves the pointers empty, so a second call does nothing.
void CountingScreen::PictureQuestion::clean() {
  for (auto& item : items) item->removeSelf();
  items.clear();
  if (instruction) instruction->removeSelf();
  instruction.reset();
  if (group) group->removeSelf();
  group.reset();
}

void CountingScreen::hideQuestion(size_t index) {
  if (index < questions_.size()) questions_[index].hide();
}

void CountingScreen::showQuestion() {
  if (questions_.empty()) create();
  size_t index = currentIndex();
  question_ = rules::drawCounting();
  questions_[index].setValue(question_.correctValue);
  static const char* const voices[] = {"level1_bees", "level1_birds", "level1_butterflies"};
  // Set before askAloud, because readQuestion plays voice_, both at first and on a repeat.
  voice_ = voices[index % 3];
  askAloud();
  practice_ = {{"picture", questions_[index].picture}, {"count", question_.correctValue}, {"voiceOver", voices[index % 3]}};
  dispatchValues();
}

// The plates are put into the question's own group, so they are hidden together with it and
// showHint must not insert them again. Returns null when there are no pictures to mark.
eng::GroupPtr CountingScreen::drawCountHint(const hints::Plan&) {
  if (questions_.empty()) return nullptr;
  PictureQuestion& q = questions_[currentIndex()];
  if (!q.group || q.items.empty()) return nullptr;
  // The same pictures in groups of five on soft plates, each full row of ten marked.
  auto g = std::make_shared<eng::Group>();
  const Rgb tone = hints::levelColour(level_);
  // Blends the level colour with white, k being the share of the colour, and scales to 0..1: a
  // channel of 200 with k = 0.3 gives (60 + 178.5) / 255, about 0.94.
  auto mix = [&](double k) {
    return eng::Color{static_cast<float>((tone[0] * k + 255 * (1 - k)) / 255), static_cast<float>((tone[1] * k + 255 * (1 - k)) / 255),
                      static_cast<float>((tone[2] * k + 255 * (1 - k)) / 255), 1};
  };
  const eng::Color rim{static_cast<float>(tone[0] * 0.55 / 255), static_cast<float>(tone[1] * 0.55 / 255),
                       static_cast<float>(tone[2] * 0.55 / 255), 1};
  const int n = static_cast<int>(q.items.size());
  // For 12 pictures the plates cover 0 to 4, 5 to 9 and 10 to 11, the last one cut to its two
  // pictures. Rows hold ten, so a group of five never runs over a row end. A full plate is 4 * 61
  // + 45 + 12 = 301 wide, with the rim drawn first and 2.5 wider on each side; neighbouring plates
  // alternate in strength.
  for (int first = 0; first < n; first += 5) {
    int last = std::min(n, first + 5) - 1;
    double x0 = q.items[static_cast<size_t>(first)]->x - 6, x1 = q.items[static_cast<size_t>(last)]->x + kPictureSize + 6;
    double y0 = q.items[static_cast<size_t>(first)]->y - 5;
    hints::roundedBox(g, x0 - 2.5, y0 - 2.5, x1 - x0 + 5, kPictureHeight + 15, 14, rim);
    hints::roundedBox(g, x0, y0, x1 - x0, kPictureHeight + 10, 12, mix((first / 5) % 2 ? 0.45 : 0.3));
  }
  // Only complete rows get a running total: 9 pictures get none, 12 get "10", 20 get "10" and
  // "20".
  for (int row = 1; row * 10 <= n; ++row) {
    const auto& end = q.items[static_cast<size_t>(row * 10 - 1)];
    auto t = eng::newText(g, std::to_string(row * 10), 0, 0, "Chalkboard", 36);
    t->setAnchor(0, 0.5);
    t->x = end->x + kPictureSize + 12;
    t->y = end->y + kPictureHeight / 2;
    colorUtils().setRgbColor(*t, tone);
    colorUtils().outlineToRead(*t, 4.5);
  }
  q.group->insert(1, g);  // over the instruction's group slot, under the pictures
  return g;
}
void CountingScreen::readQuestion(bool, std::function<void()> done) { sound().voiceOver(voice_, std::move(done)); }

void CountingScreen::clean() {
  // The hint goes first, as it is a child of a question's group that is removed next.
  clearHint();
  for (auto& q : questions_) q.clean();
  questions_.clear();
}

// ---- level 1 screen B ----

BeforeAfterScreen::BeforeAfterScreen(const rules::ScreenRow& row)
    : QuestionScreen(row.name(), row.level, row.number()) {}

void BeforeAfterScreen::create() {
  clean();
  CloudStyle style{"images/levels/level1/screenBCloud.png", 200, 113, {246, 146, 30}, 65};
  const double rows[] = {395, 470, 395};
  for (int i = 0; i < 3; ++i) {
    CloudPosition pos = ScreenLayout::cloudPosition(i, style.width);
    // Only x is kept from the shared layout; these clouds use the design heights 395, 470 and 395
    // in place of 330, 410 and 330.
    pos.y = gameUtils().getY(rows[i]) + 100;
    clouds_.push_back(createCloudQuestion(std::static_pointer_cast<eng::Group>(shared_from_this()),
                                          style, pos, false));
    std::weak_ptr<QuestionCloud> cloud = clouds_.back();
    repeatOnTap(*clouds_.back(), [cloud] {
      auto c = cloud.lock();
      // A cloud without text has no question to repeat, so a tap on it is ignored.
      return c && c->text && !c->text->text().empty();
    });
  }
  double top = ScreenLayout::instructionTop();
  imageQuestionBefore = addImage(*this, "images/levels/level1/textNumberBefore.png", 634, 45,
                                 centredX(634), top);
  imageQuestionAfter = addImage(*this, "images/levels/level1/textNumberAfter.png", 606, 45,
                                centredX(606), top);
  // Both instructions stand at the same height, one over the other, so showQuestion has to make
  // exactly one of them visible.
  imageQuestionBefore->isVisible = false;
  imageQuestionAfter->isVisible = false;
}

void BeforeAfterScreen::hideQuestion(size_t index) {
  if (index < clouds_.size()) clouds_[index]->hide();
}

void BeforeAfterScreen::showQuestion() {
  if (clouds_.empty()) create();
  size_t index = currentIndex();
  question_ = rules::drawBeforeAfter(static_cast<int>(index) + 1);
  // Question 2 asks for the number after; questions 1 and 3 ask for the number before.
  bool after = index == 1;
  imageQuestionBefore->isVisible = !after;
  imageQuestionAfter->isVisible = after;
  QuestionCloudPtr cloud = clouds_[index];
  cloud->setValue(question_.text);
  std::string shown = question_.text;
  voice_ = after ? "level1_whatnumberafter" : "level1_whatnumberbefore";
  askAloud();
  practice_ = {{"text", shown},
               {"cloud", shown},
               {"voiceOver", after ? "level1_whatnumberafter" : "level1_whatnumberbefore"},
               {"instruction", after ? "images/levels/level1/textNumberAfter.png" : "images/levels/level1/textNumberBefore.png"},
               {"instructionSize", after ? json{606, 45} : json{634, 45}}};
  dispatchValues();
}

// With no clouds there is no box, and showHint then draws nothing.
std::optional<eng::DisplayObject::Box> BeforeAfterScreen::questionBox() const {
  if (clouds_.empty()) return std::nullopt;
  return clouds_[currentIndex()]->contentBounds();
}

// The hint may start 8 units under the lower edge of the instruction images, but not above the
// general limit.
double BeforeAfterScreen::hintTop() const {
  double top = QuestionScreen::hintTop();
  for (const auto& img : {imageQuestionBefore, imageQuestionAfter})
    if (img) top = std::max(top, img->contentBounds().yMax + 8);
  return top;
}

// The cloud text is copied, because it is read only after the instruction has ended, when
// question_ may have changed. done is handed to the second reading, so it follows both.
void BeforeAfterScreen::readQuestion(bool, std::function<void()> done) {
  std::string shown = question_.text;
  sound().voiceOver(voice_, [shown, done] { sound().voiceOverCloudContent(shown, done); });
}

void BeforeAfterScreen::clean() {
  clearHint();
  removeImage(imageQuestionBefore);
  removeImage(imageQuestionAfter);
  cleanClouds(clouds_);
}

// ---- cloud screens of levels 2 to 8 ----

CloudScreen::CloudScreen(const rules::CloudRule& rule)
    : QuestionScreen(rule.name, rule.level, rule.screen), rule_(rule) {}

void CloudScreen::create() {
  clean();
  CloudStyle style = styleOf(rule_.style);
  // The screen reads each question itself, so that it can read it again.
  for (int i = 0; i < 3; ++i) {
    clouds_.push_back(createCloudQuestion(std::static_pointer_cast<eng::Group>(shared_from_this()),
                                          style, ScreenLayout::cloudPosition(i, style.width), false));
    std::weak_ptr<QuestionCloud> cloud = clouds_.back();
    repeatOnTap(*clouds_.back(), [cloud] {
      auto c = cloud.lock();
      return c && c->text && !c->text->text().empty();
    });
  }
}

void CloudScreen::hideQuestion(size_t index) {
  if (index < clouds_.size()) clouds_[index]->hide();
}

void CloudScreen::showQuestion() {
  if (clouds_.empty()) create();
  size_t index = currentIndex();
  // memory_ carries the previous answer from one draw to the next. clean leaves it alone, so it
  // outlasts the display objects.
  question_ = rules::drawCloud(rule_, memory_);
  clouds_[index]->setValue(question_.text);
  askAloud();
  practice_ = {{"text", question_.text}, {"cloud", question_.text}};
  dispatchValues();
}

std::optional<eng::DisplayObject::Box> CloudScreen::questionBox() const {
  if (clouds_.empty()) return std::nullopt;
  return clouds_[currentIndex()]->contentBounds();
}

void CloudScreen::clean() {
  clearHint();
  cleanClouds(clouds_);
}

void CloudScreen::readQuestion(bool, std::function<void()> done) {
  sound().voiceOverCloudContent(question_.text, std::move(done));
}

// ---- fill-in screens ----

FillInScreen::FillInScreen(const rules::FillInRule& rule)
    : QuestionScreen(rule.name, rule.level, rule.screen), rule_(rule) {}

void FillInScreen::create() {
  clean();
  double top = ScreenLayout::instructionTop();
  instruction = addImage(*this, rule_.instructionPath, rule_.instructionWidth,
                         rule_.instructionHeight, centredX(rule_.instructionWidth), top);
  bigCloud = addImage(*this, rule_.cloudPath, rule_.cloudWidth, rule_.cloudHeight,
                      centredX(rule_.cloudWidth), top + rule_.instructionHeight + 12);
  // The listener belongs to a child of the screen, so it refers to the screen weakly. Taps count
  // only while a sentence is on display.
  std::weak_ptr<FillInScreen> self = std::static_pointer_cast<FillInScreen>(shared_from_this());
  repeatOnTap(*bigCloud, [self] {
    auto s = self.lock();
    return s && s->current_;
  });
}

void FillInScreen::Display::clean() {
  if (sentence) sentence->removeSelf();
  if (placeholder) placeholder->removeSelf();
  sentence.reset();
  placeholder.reset();
  if (group) group->removeSelf();
  group.reset();
}

// Draws the numbers, builds the sentence with its "?" and sends the answers. The returned group is
// not on the screen yet; showQuestion inserts it.
FillInScreen::Display FillInScreen::getQuestion() {
  question_ = rule_.draw(memory_);
  Display d;
  d.group = std::make_shared<eng::Group>();
  // The texts and the measured widths must share this size and font, otherwise the "?" would miss
  // the gap in the sentence.
  const double size = 72;
  const double lineTop = (bigCloud ? bigCloud->y : ScreenLayout::instructionTop()) + 35;

  d.sentence = std::make_shared<eng::Text>(question_.text, "Chalkboard", size);
  d.sentence->setAnchor(0, 0);
  // The sum reads as the language's textbooks write it: from the right in Arabic.
  const bool fromRight = eng::locale().info().sumRtl;
  d.sentence->direction = fromRight ? eng::TextDirection::RightToLeft : eng::TextDirection::LeftToRight;
  colorUtils().setRgbColor(*d.sentence, rule_.textColor);
  colorUtils().outlineToRead(*d.sentence, 4.5);
  double width = eng::measureTextWidth(question_.text, "Chalkboard", size);
  d.sentence->x = centredX(width);
  d.sentence->y = lineTop;
  d.group->insert(d.sentence);

  d.placeholder = std::make_shared<eng::Text>("?", "Chalkboard", size);
  d.placeholder->setAnchor(0, 0);
  d.placeholder->setFillColor(0.83f, 0.83f, 0.83f);
  colorUtils().outlineToRead(*d.placeholder, 4.5);
  // Say the sentence starts at 300 and is 400 wide, the prefix measures 150, the shift is 10 and
  // the "?" is 40 wide. From the left the "?" starts at 300 + 150 + 10 = 460. From the right it
  // starts at 700 - 150 - 10 - 40 = 500, so its right edge is 160 from the sentence's right end.
  const double before = eng::measureTextWidth(question_.placeholderPrefix, "Chalkboard", size);
  // From the right, the gap stands as far from the sentence's right end as it does from its left.
  d.placeholder->x = fromRight ? d.sentence->x + width - before - question_.placeholderShift - d.placeholder->width()
                               : d.sentence->x + before + question_.placeholderShift;
  d.placeholder->y = lineTop;
  d.group->insert(d.placeholder);

  {
    std::vector<std::string> words = rules::spokenSentence(question_);
    practice_ = {{"text", rules::writtenSentence(words)}, {"sentence", words}};
  }
  dispatchValues();
  return d;
}

void FillInScreen::showQuestion() {
  if (!instruction) create();
  if (current_) current_->clean();
  // The answers go out before the question is said.
  askAloud(false);
  // getQuestion sets question_ and sends the answers, so read must come after it; an earlier
  // reading would still build its words from the previous question.
  current_ = getQuestion();
  insert(current_->group);
  questionRepeat().read();
}

// With "readAll" on, the sentence is read, after the instruction if there is one. With it off, an
// existing instruction is played alone, also on a repeat, and a screen without one stays silent
// the first time.
void FillInScreen::readQuestion(bool again, std::function<void()> done) {
  auto words = rules::spokenSentence(question_);
  // Read aloud when a grown-up asked for it: after the screen's own instruction, if any. A
  // sentence that is not spoken at first is spoken when the child asks to hear it again.
  if (grownupSetting("readAll") || (again && rule_.voiceOver.empty())) {
    if (rule_.voiceOver.empty())
      sound().voiceOverSentence(words, std::move(done));
    else
      sound().voiceOver(rule_.voiceOver, [words, done] { sound().voiceOverSentence(words, done); });
  } else if (!rule_.voiceOver.empty()) {
    sound().voiceOver(rule_.voiceOver, std::move(done));
  } else if (done) {
    // Nothing is spoken, but done still has to be called so that whatever waits for the end of the
    // reading goes on.
    done();
  }
}

// Unlike the general version this does not step through numbers: one answered question completes
// the screen.
void FillInScreen::nextQuestion() {
  setCurrentQuestionId(1);
  eventManager().dispatchEvent(events::SCREEN_COMPLETED);
}

std::optional<eng::DisplayObject::Box> FillInScreen::questionBox() const {
  if (!bigCloud) return std::nullopt;
  // The sentence and the instruction above it; the hint may stand on the cloud's empty lower
  // part, under the sentence.
  auto b = bigCloud->contentBounds();
  if (current_ && current_->sentence) {
    auto t = current_->sentence->contentBounds();
    // For a cloud from 400 to 700 with the sentence ending at 560, the box ends at 566. The
    // minimum keeps it from reaching below the cloud.
    b.yMax = std::min(b.yMax, t.yMax + 6);
  }
  if (instruction) {
    auto i = instruction->contentBounds();
    // The box grows to enclose the instruction too, so the hint is kept off both.
    b = {std::min(b.xMin, i.xMin), std::min(b.yMin, i.yMin), std::max(b.xMax, i.xMax), std::max(b.yMax, i.yMax)};
  }
  return b;
}

// With current_ empty, taps are ignored, and with instruction empty the next showQuestion creates
// everything again. memory_ is kept.
void FillInScreen::clean() {
  clearHint();
  if (current_) current_->clean();
  current_.reset();
  removeImage(instruction);
  removeImage(bigCloud);
}

}  // namespace tf
