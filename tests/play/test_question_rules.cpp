// The drawing rules of all 24 question screens, checked over many seeded draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "levelScreens/questionRules.hpp"
#include "levelScreens/screenRows.hpp"
#include "engine/engine.hpp"
#include "libs/tableUtils.hpp"

using namespace tf::rules;

namespace {

// Holds the drawing rules to a table of limits: expectations() gives ranges and text patterns,
// drawByName finds the rule, and checkAnswers tests what holds for any question. The memory passed
// into a draw carries a value over to the next one, which is how immediate repeats are ruled out,
// so a test keeps one memory per screen. Seeding before a draw makes a failure repeatable. Further
// tests fix operators, sentence layout and the two level 1 screens that have no row in the table.
constexpr int kDraws = 3000;

// The clock the reseeds read stands still, so every run draws the same questions.
class PlayQuestionRules : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::initForTests();
    eng::engine().system().fixedClock = true;
    eng::engine().system().fixedEpoch = 1767000000;
  }
};

struct Expect {
  std::string name;
  int correctLo, correctHi;
  // Inclusive range the wrong answers come from, given the drawn question.
  std::function<std::pair<int, int>(const DrawnQuestion&)> wrongRange;
  // Has to match the whole text, so the padding spaces count as well.
  std::string textPattern;
  bool neverRepeats;  // two questions in a row never share a correct value
};

std::pair<int, int> fixed(int lo, int hi, const DrawnQuestion&) { return {lo, hi}; }
int floor0(int v) { return v < 0 ? 0 : v; }

std::vector<Expect> expectations() {
  using Q = const DrawnQuestion&;
  auto F = [](int lo, int hi) { return [lo, hi](Q q) { return fixed(lo, hi, q); }; };
  // A window around the correct value, cut off at 0: around(3, 5) allows 0 to 7 for a correct
  // value of 2, and 7 to 15 for 10.
  auto around = [](int below, int above) {
    return [below, above](Q q) { return std::make_pair(floor0(q.correctValue - below), q.correctValue + above); };
  };
  // Ten either way, but from 2 upwards: 11 gives 2 to 21, and 40 gives 30 to 50. For 1 the range
  // starts above the correct value, which does no harm because that answer is not held to it.
  auto near = [](Q q) {
    int lo = q.correctValue - 10 <= 2 ? 2 : q.correctValue - 10;
    return std::make_pair(lo, q.correctValue + 10);
  };
  const std::string n = "[0-9]+";
  // A blank in a fill-in sentence is a run of spaces, and the level 1 sequence pads single digits
  // to two places. That sequence is the one row without neverRepeats, as it may give the same
  // correct value twice.
  return {
      {"level2ScreenA", 2, 18, F(1, 10), n + "\\+" + n, true},
      {"level2ScreenB", 3, 27, F(1, 18), n + "\\+" + n + "\\+" + n, true},
      {"level2ScreenC", 20, 30, F(10, 30), n + "\\+10", true},
      {"level3ScreenA", 11, 28, F(10, 20), "[1-9]\\+1[0-9]", true},
      {"level3ScreenB", 20, 98, F(10, 59), n + "\\+" + n, true},
      {"level4ScreenA", 0, 8, F(1, 9), "[1-9]-[1-9]", true},
      {"level4ScreenB", 0, 7, [](Q q) { return std::make_pair(floor0(q.correctValue - 2), 8); },
       "[1-9]-[1-7]-[1-5]", true},
      {"level4ScreenC", 1, 12, [](Q q) { return std::make_pair(1, q.operands[0]); }, n + "-10", true},
      {"level5ScreenA", 1, 18, around(3, 5), "1[0-9]-[1-9]", true},
      {"level5ScreenB", 6, 88, around(10, 10), n + "-" + n, true},
      {"level6ScreenA", 1, 18, around(3, 5), "[1-9][+-][1-9]", true},
      {"level6ScreenB", 0, 27, around(5, 5), "[1-9]\\+[1-9]\\+[1-9]|[1-9]-[1-9]-[1-9]", true},
      {"level6ScreenC", 1, 30, around(5, 10), "(1[1-9]|20)[+-]10", true},
      {"level7ScreenA", 0, 27, F(0, 15), "[1-9][+-][1-9][+-][1-9]", true},
      {"level7ScreenB", 0, 63, around(15, 15), "[1-4][0-9][+-][1-9][+-][1-9]", true},
      {"level8ScreenA", 100, 198, F(50, 149), n + "\\+" + n, true},
      {"level8ScreenB", 2, 99, around(10, 10), "1[0-9][0-9]-" + n, true},
      {"level3ScreenC", 1, 79, near, "[1-4][0-9] \\+    = [5-8][0-9]", true},
      {"level5ScreenC", 10, 79, near, "[5-8][0-9] -    = [1-4][0-9]", true},
      {"level7ScreenC", 1, 9, around(5, 5), "[1-9] [+-]   [+-] [1-9] = " + n, true},
      {"level8ScreenC", 10, 33, around(5, 5), "[1-3][0-9] [+-]   [+-] [1-3][0-9] = " + n, true},
      {"level1ScreenC", 4, 39, [](Q q) { return std::make_pair(q.operands[0], q.operands[2]); },
       "( [2-9]|[1-3][0-9]),   (, ( [0-9]|[0-9]{2})){3}", false},
  };
}

// Tries the cloud rules first, then the fill-in rules, with the same memory. ADD_FAILURE is used
// because an ASSERT cannot leave a function that returns a value; an unknown name yields an empty
// question.
DrawnQuestion drawByName(const std::string& name, std::optional<int>& memory) {
  if (auto* r = findCloudRule(name)) return drawCloud(*r, memory);
  if (auto* r = findFillInRule(name)) return r->draw(memory);
  ADD_FAILURE() << "no rule for " << name;
  return {};
}

// Has to return void for ASSERT_EQ to compile. If there are not three answers, that line leaves
// this helper but not the calling test.
void checkAnswers(const std::string& name, const DrawnQuestion& q) {
  ASSERT_EQ(q.answers.size(), 3u) << name;
  std::set<int> distinct(q.answers.begin(), q.answers.end());
  EXPECT_EQ(distinct.size(), 3u) << name << " " << q.text;
  EXPECT_EQ(std::count(q.answers.begin(), q.answers.end(), q.correctValue), 1) << name << " " << q.text;
  for (int a : q.answers) EXPECT_GE(a, 0) << name << " " << q.text;
}

}  // namespace

TEST_F(PlayQuestionRules, EveryScreenDrawsValidAnswersInItsRanges) {
  for (const Expect& ex : expectations()) {
    std::optional<int> memory;
    std::optional<int> previousCorrect, previousStart;
    std::regex text(ex.textPattern);
    for (int i = 0; i < kDraws; ++i) {
      // Draws 0 and 1 both start from seed 0, draws 2 and 3 from seed 1, so the second of a pair
      // would repeat the first if the memory did not prevent it.
      tf::tableUtils().seed(static_cast<std::uint64_t>(i / 2));  // pairs share a seed
      DrawnQuestion q = drawByName(ex.name, memory);
      checkAnswers(ex.name, q);
      EXPECT_GE(q.correctValue, ex.correctLo) << ex.name << " " << q.text;
      EXPECT_LE(q.correctValue, ex.correctHi) << ex.name << " " << q.text;
      auto [lo, hi] = ex.wrongRange(q);
      for (int a : q.answers) {
        if (a == q.correctValue) continue;
        EXPECT_GE(a, lo) << ex.name << " " << q.text;
        EXPECT_LE(a, hi) << ex.name << " " << q.text;
      }
      EXPECT_TRUE(std::regex_match(q.text, text)) << ex.name << " '" << q.text << "'";
      if (ex.neverRepeats && previousCorrect) {
        EXPECT_NE(q.correctValue, *previousCorrect) << ex.name << " repeated " << q.text;
      }
      // A sequence's operands are numbers in a row, such as 2, 4, 6, and not a sum to evaluate, so
      // this is limited to the cloud screens.
      if (!q.operands.empty() && findCloudRule(ex.name)) {
        EXPECT_EQ(evaluate(q.operands, q.ops), q.correctValue) << ex.name;
      }
      // Level 1 screen C remembers the first number of its sequence instead.
      if (ex.name == "level1ScreenC" && previousStart) {
        EXPECT_NE(q.operands[0], *previousStart) << q.text;
      }
      previousStart = q.operands.empty() ? std::nullopt : std::optional<int>(q.operands[0]);
      previousCorrect = q.correctValue;
      // Stops at the first bad draw, as thousands of further ones would bury its message.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST_F(PlayQuestionRules, OperatorsAndOperandOrderFollowEachScreen) {
  std::map<std::string, std::set<std::string>> opPairs;
  std::set<int> level6C;
  // One memory for each rule, or the last value of one screen would restrict the next draw of
  // another.
  std::optional<int> m6a, m6b, m6c, m7a, m8b, m5b;
  for (int i = 0; i < kDraws; ++i) {
    tf::tableUtils().seed(static_cast<std::uint64_t>(i));
    auto a = drawCloud(*findCloudRule("level6ScreenA"), m6a);
    // A subtraction never shows the smaller number first; equal numbers are added.
    if (a.ops[0] == '-') {
      EXPECT_GT(a.operands[0], a.operands[1]) << a.text;
    }
    if (a.operands[0] == a.operands[1]) {
      EXPECT_EQ(a.ops[0], '+') << a.text;
    }
    auto b = drawCloud(*findCloudRule("level6ScreenB"), m6b);
    EXPECT_EQ(b.ops[0], b.ops[1]) << b.text;
    auto c = drawCloud(*findCloudRule("level6ScreenC"), m6c);
    // The first number is 11 to 20, so taking 10 away gives 1 to 10 and adding it gives 21 to 30;
    // nothing falls between.
    EXPECT_TRUE(c.correctValue <= 10 || c.correctValue >= 21) << c.text;
    level6C.insert(c.correctValue);
    auto s = drawCloud(*findCloudRule("level7ScreenA"), m7a);
    opPairs["level7ScreenA"].insert(std::string(s.ops.begin(), s.ops.end()));
    auto x = drawCloud(*findCloudRule("level8ScreenB"), m8b);
    EXPECT_LE(x.operands[0], 198) << x.text;
    EXPECT_LT(x.correctValue, 100) << x.text;
    auto d = drawCloud(*findCloudRule("level5ScreenB"), m5b);
    EXPECT_GE(d.operands[0] - d.operands[1], 6) << d.text;
  }
  EXPECT_EQ(opPairs["level7ScreenA"], (std::set<std::string>{"++", "+-", "-+", "--"}));
  // Within these operands 1 needs 11-10 and 30 needs 20+10, so finding both proves both signs.
  EXPECT_TRUE(level6C.count(1) && level6C.count(30)) << "both operators occur";
}

TEST_F(PlayQuestionRules, AnswerAfterAWrongOneDiffersEvenWithinTheSameSecond) {
  // Same seed, same clock second: the reseed replays the sequence, the memory forces a new value.
  for (const Expect& ex : expectations()) {
    if (!ex.neverRepeats) continue;
    std::optional<int> memory;
    tf::tableUtils().seed(7);
    int first = drawByName(ex.name, memory).correctValue;
    tf::tableUtils().seed(7);
    int second = drawByName(ex.name, memory).correctValue;
    EXPECT_NE(first, second) << ex.name;
  }
}

TEST_F(PlayQuestionRules, FillInSentencesAndPlaceholders) {
  struct Case {
    DrawnQuestion q;
    std::string text, prefix;
    double shift;
    int correct;
  };
  // The blank hides a number that makes the sentence true: 5 with step 3 hides 8, 23 + 38 makes
  // 61, 75 - 43 makes 32, and 7 + 2 - 3 makes 6. The prefix is the text before the blank, and the
  // shift moves the question mark from the end of that prefix.
  std::vector<Case> cases = {
      {sequenceQuestion(5, 3, {8, 6, 9}), " 5,   , 11, 14, 17", " 5, ", 0, 8},
      {sequenceQuestion(2, 2, {4, 3, 6}), " 2,   ,  6,  8, 10", " 2, ", 0, 4},
      {sequenceQuestion(25, 9, {34, 30, 40}), "25,   , 43, 52, 61", "25, ", 0, 34},
      {missingAddendQuestion(23, 61, 38, {38, 30, 41}), "23 +    = 61", "23 +  ", -13, 38},
      {missingSubtrahendQuestion(75, 32, 43, {43, 40, 50}), "75 -    = 32", "75 - ", 0, 43},
      {missingMiddleQuestion(7, '+', 2, '-', 3, 6, {2, 0, 5}), "7 +   - 3 = 6", "7 + ", -5, 2},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.q.text, c.text);
    EXPECT_EQ(c.q.placeholderPrefix, c.prefix) << c.text;
    EXPECT_EQ(c.q.placeholderShift, c.shift) << c.text;
    EXPECT_EQ(c.q.correctValue, c.correct) << c.text;
  }
}

TEST_F(PlayQuestionRules, LevelOneSequenceWrongAnswersLieBetweenFirstAndThirdNumber) {
  // s = 2, d = 2 gives 2, 4, 6: the wrong answers are two of 2, 3, 5 and 6.
  std::optional<int> memory;
  int seen = 0;
  // Searches the seeds for this one sequence and stops after 50 finds; the check after the loop
  // fails if there were none, so the test cannot pass by checking nothing.
  for (int i = 0; i < 20000 && seen < 50; ++i) {
    tf::tableUtils().seed(static_cast<std::uint64_t>(i));
    DrawnQuestion q = drawSequence(memory);
    if (q.operands[0] != 2 || q.operands[1] != 4) continue;
    ++seen;
    EXPECT_EQ(q.text, " 2,   ,  6,  8, 10");
    for (int a : q.answers) {
      if (a != 4) {
        EXPECT_TRUE(a == 2 || a == 3 || a == 5 || a == 6) << a;
      }
    }
  }
  EXPECT_GT(seen, 0);
}

TEST_F(PlayQuestionRules, LevelOneCountingAndBeforeAfter) {
  for (int i = 0; i < kDraws; ++i) {
    tf::tableUtils().seed(static_cast<std::uint64_t>(i));
    DrawnQuestion c = drawCounting();
    checkAnswers("level1ScreenA", c);
    for (int a : c.answers) {
      EXPECT_GE(a, 2);
      EXPECT_LE(a, 30);
    }
    for (int id = 1; id <= 3; ++id) {
      // Question 2 asks for the number after the shown one, questions 1 and 3 for the number
      // before. The shown ranges, 1 to 29 and 3 to 31, both put the correct value between 2 and
      // 30.
      DrawnQuestion b = drawBeforeAfter(id);
      checkAnswers("level1ScreenB", b);
      int shown = std::stoi(b.text);
      if (id == 2) {
        EXPECT_EQ(shown, b.correctValue - 1);
        EXPECT_GE(shown, 1);
        EXPECT_LE(shown, 29);
      } else {
        EXPECT_EQ(shown, b.correctValue + 1);
        EXPECT_GE(shown, 3);
        EXPECT_LE(shown, 31);
      }
    }
  }
}
