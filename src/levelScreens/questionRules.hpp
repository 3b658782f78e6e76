#pragma once
// How each question screen draws its numbers: the shared rules and the table of the
// screens' differences. Pure logic on the shared random generator, no display.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tf::rules {

// A uniform whole number from m to n, both included, from the shared generator.
int draw(int m, int n);
// Reseed the shared generator from the clock in whole seconds.
void reseed();

struct DrawnQuestion {
  std::vector<int> answers;  // one per fruit, pairwise different
  int correctValue = 0;
  std::vector<int> operands;  // in text order
  std::vector<char> ops;      // '+' or '-', between the operands
  std::string text;           // cloud text, or the fill-in sentence
  // Fill-in screens: the "?" stands at the sentence's left edge plus the measured width
  // of placeholderPrefix, plus placeholderShift.
  std::string placeholderPrefix;
  double placeholderShift = 0;
};

// Three different wrong numbers from lo..hi, none equal to correct, then the correct
// value in place of the one at a position drawn from 1..3.
std::vector<int> distractorsWithCorrect(int lo, int hi, int correct, bool reseedEach,
                                        bool reseedBeforePosition);

// Harder choices: the wrong answers are replaced by different numbers within 3 of the
// correct one (never negative), drawn from the shared generator; the correct one keeps its
// place. Answers without the correct value are returned as they are.
std::vector<int> nearChoices(const std::vector<int>& answers, int correct);

// Level 1 screens.
DrawnQuestion drawCounting();                                     // screen A
DrawnQuestion drawBeforeAfter(int questionId);                    // screen B
DrawnQuestion drawSequence(std::optional<int>& previousStart);    // screen C
DrawnQuestion sequenceQuestion(int s, int d, std::vector<int> answers);

// Operators and operands of one attempt of a cloud screen.
struct Attempt {
  std::vector<int> operands;
  std::vector<char> ops;
  int result = 0;
};

struct CloudStyleRow {
  std::string path;
  double width, height;
  double fontSize;
  std::array<int, 3> textColor;
};

// When a cloud screen reseeds the shared generator from the clock while it draws.
struct Reseed {
  bool beforeAttempts = false;  // once, before the first attempt of the numbers
  bool eachDistractor = false;  // before each wrong number
  bool beforePosition = false;  // before the correct value's position
};

struct CloudRule {
  CloudStyleRow style;
  Reseed reseed;
  // Operators fixed once per question (empty when every attempt decides its own).
  std::function<std::vector<char>()> beginOps;
  // One draw of the numbers with the operators in `ops` (which it may update); nothing when
  // the draw is not allowed and must be repeated.
  std::function<std::optional<Attempt>(std::vector<char>& ops)> attempt;
  std::function<std::pair<int, int>(const Attempt&)> distractorRange;
  // From the screen's row.
  std::string name{};
  int level = 0, screen = 0;
};

DrawnQuestion drawCloud(const CloudRule& rule, std::optional<int>& previousAnswer);

struct FillInRule {
  std::string instructionPath;
  double instructionWidth, instructionHeight;
  std::string cloudPath;
  double cloudWidth, cloudHeight;
  std::array<int, 3> textColor;
  std::string voiceOver;  // empty: none
  std::function<DrawnQuestion(std::optional<int>& memory)> draw;
  // From the screen's row.
  std::string name{};
  int level = 0, screen = 0;
};


// Sentences of the fill-in screens, built from their numbers.
DrawnQuestion missingAddendQuestion(int a, int c, int m, std::vector<int> answers);
DrawnQuestion missingSubtrahendQuestion(int m, int r, int x, std::vector<int> answers);
DrawnQuestion missingMiddleQuestion(int a, char op1, int b, char op2, int c, int t,
                                    std::vector<int> answers);

// A fill-in question as it is read aloud: its numbers in order, "what" for the missing one,
// "plus", "minus" and "equals" between them (level 1 screen C: the five numbers of the row).
std::vector<std::string> spokenSentence(const DrawnQuestion& q);
// The same words as written: "12 + ? = 30", "5, ?, 9, 11, 13".
std::string writtenSentence(const std::vector<std::string>& words);

std::string joinOperands(const std::vector<int>& operands, const std::vector<char>& ops);
int evaluate(const std::vector<int>& operands, const std::vector<char>& ops);

}  // namespace tf::rules
