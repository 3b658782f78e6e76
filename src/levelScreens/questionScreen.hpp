#pragma once
// The question screens: each is one display group, made once per run, that draws a level's
// questions, shows them and hands the candidate answers to the fruits.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display.hpp"
#include "levelScreens/questionRules.hpp"
#include "levelScreens/screenRows.hpp"
#include "levelScreens/hintAids.hpp"
#include "levelScreens/questionCloud.hpp"

namespace tf {

class QuestionScreen : public eng::Group {
 public:
  QuestionScreen(std::string screenName, int level, int screenNumber);

  // Builds the screen's displays; called each time the screen becomes the current one.
  virtual void create() = 0;
  // Draws and shows a question for the current question number and dispatches
  // "question_setvalues".
  virtual void showQuestion() = 0;
  // Moves on after a right answer, or dispatches "screen_completed" after the last one.
  virtual void nextQuestion();
  // Removes everything create and showQuestion built; harmless when already clean.
  virtual void clean() = 0;
  // After a wrong tap that keeps the question (hints on): the picture that helps, beside
  // the question, and its words; once per question, later taps leave it as it is.
  void showHint();
  // The hint on screen, if any.
  const eng::GroupPtr& hint() const { return hint_; }

  const std::string& screenName() const { return name; }
  int levelNumber() const { return level_; }
  int screenNumber() const { return screen_; }
  const std::vector<int>& answers() const { return question_.answers; }
  int correctValue() const { return question_.correctValue; }
  const rules::DrawnQuestion& question() const { return question_; }
  // The last correct value drawn (level 1 screen C: the last sequence's first number).
  std::optional<int>& previousAnswer() { return memory_; }

  // `currentQuestionId` of this screen in the saved record.
  int currentQuestionId() const;
  void setCurrentQuestionId(int id);

 protected:
  // Number of question displays, 1 on fill-in screens.
  virtual size_t questionCount() const = 0;
  virtual void hideQuestion(size_t index) = 0;
  // The current question number limited to the displays that exist.
  size_t currentIndex() const;
  void dispatchValues();
  // What shows the current question, in content coordinates: the hint goes beside it.
  virtual std::optional<eng::DisplayObject::Box> questionBox() const { return std::nullopt; }
  // The highest a hint may stand: under the header, or under the screen's instruction.
  virtual double hintTop() const { return 92; }
  // The counting screen groups its own pictures instead of drawing a panel.
  virtual eng::GroupPtr drawCountHint(const hints::Plan&) { return nullptr; }
  void clearHint();
  // Says the current question as showQuestion first said it; `again` on a repeat. `done`
  // runs when the last word has ended by itself.
  virtual void readQuestion(bool again, std::function<void()> done) = 0;
  // Hands the question to the repeat, which reads it now unless `readNow` is false.
  void askAloud(bool readNow = true);
  // A tap on `display` while `shown` holds reads the question again.
  void repeatOnTap(eng::DisplayObject& display, std::function<bool()> shown);

  int level_, screen_;
  rules::DrawnQuestion question_;
  // How the question is shown and said again in a practice round: "text", "picture" and
  // "count", "instruction", "voiceOver", "cloud" (read as a sum), "sentence" (words).
  nlohmann::json practice_ = nlohmann::json::object();
  std::optional<int> memory_;
  eng::GroupPtr hint_;
};

using QuestionScreenPtr = std::shared_ptr<QuestionScreen>;

// Level 1 screen A: count the pictures.
class CountingScreen : public QuestionScreen {
 public:
  explicit CountingScreen(const rules::ScreenRow& row);
  void create() override;
  void showQuestion() override;
  void clean() override;

  // One picture question: an instruction image and up to 30 pictures in rows of ten.
  struct PictureQuestion {
    eng::GroupPtr group;
    std::shared_ptr<eng::Image> instruction;
    std::string picture;
    std::vector<std::shared_ptr<eng::Image>> items;
    void setValue(int n);
    void hide();
    void clean();
  };
  const std::vector<PictureQuestion>& pictureQuestions() const { return questions_; }

 protected:
  size_t questionCount() const override { return questions_.size(); }
  void hideQuestion(size_t index) override;
  eng::GroupPtr drawCountHint(const hints::Plan& p) override;
  void readQuestion(bool again, std::function<void()> done) override;

 private:
  std::vector<PictureQuestion> questions_;
  std::string voice_;
};

// Level 1 screen B: the number before or after the one in the cloud.
class BeforeAfterScreen : public QuestionScreen {
 public:
  explicit BeforeAfterScreen(const rules::ScreenRow& row);
  void create() override;
  void showQuestion() override;
  void clean() override;
  const std::vector<QuestionCloudPtr>& clouds() const { return clouds_; }
  std::shared_ptr<eng::Image> imageQuestionBefore, imageQuestionAfter;

 protected:
  size_t questionCount() const override { return clouds_.size(); }
  void hideQuestion(size_t index) override;
  std::optional<eng::DisplayObject::Box> questionBox() const override;
  double hintTop() const override;
  void readQuestion(bool again, std::function<void()> done) override;

 private:
  std::vector<QuestionCloudPtr> clouds_;
  std::string voice_;
};

// Screens that write a sum or a difference into three clouds, driven by their rule row.
class CloudScreen : public QuestionScreen {
 public:
  explicit CloudScreen(const rules::CloudRule& rule);
  void create() override;
  void showQuestion() override;
  void clean() override;
  const std::vector<QuestionCloudPtr>& clouds() const { return clouds_; }
  const rules::CloudRule& rule() const { return rule_; }

 protected:
  size_t questionCount() const override { return clouds_.size(); }
  void hideQuestion(size_t index) override;
  std::optional<eng::DisplayObject::Box> questionBox() const override;
  void readQuestion(bool again, std::function<void()> done) override;

 private:
  const rules::CloudRule& rule_;
  std::vector<QuestionCloudPtr> clouds_;
};

// Screens with one fill-in sentence under an instruction, driven by their rule row.
class FillInScreen : public QuestionScreen {
 public:
  explicit FillInScreen(const rules::FillInRule& rule);
  void create() override;
  void showQuestion() override;
  void nextQuestion() override;
  void clean() override;

  struct Display {
    eng::GroupPtr group;
    std::shared_ptr<eng::Text> sentence, placeholder;
    void clean();
  };
  const Display* display() const { return current_ ? &*current_ : nullptr; }
  std::shared_ptr<eng::Image> instruction, bigCloud;

 protected:
  size_t questionCount() const override { return 1; }
  void hideQuestion(size_t) override {}
  std::optional<eng::DisplayObject::Box> questionBox() const override;
  void readQuestion(bool again, std::function<void()> done) override;

 private:
  // Draws the question, lays out its sentence and dispatches "question_setvalues".
  Display getQuestion();
  const rules::FillInRule& rule_;
  std::optional<Display> current_;
};

// Where the screens stand: design y of the instruction images, the cloud positions.
struct ScreenLayout {
  static double instructionTop();           // content y
  static double pictureRowsTop(double instructionTop);
  static CloudPosition cloudPosition(int index, double cloudWidth);  // index 0..2
};

}  // namespace tf
