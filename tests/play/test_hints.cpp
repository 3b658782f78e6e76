// Hints after a wrong tap: what each screen's picture shows (from the real question rules),
// and the fruits' part: a wrong fruit greys out and takes no more taps, the right one glows
// after a second mistake, and all of it goes with the next question.
#include <numeric>
#include <set>

#include "levelScreens/questionRules.hpp"
#include "levelScreens/screenRows.hpp"
#include "libs/tableUtils.hpp"
#include "levelScreens/hintAids.hpp"
#include "modules/play/uiAnswerObject.hpp"
#include "modules/play/uiLevels.hpp"
#include "playFixture.hpp"

using tfplay::json;
using tf::hints::Kind;
namespace rules = tf::rules;

namespace {

// What the child ends at when following the picture: it must be the right answer, and the
// picture must not simply write it down.
void expectPictureLeadsToAnswer(const std::string& screen, const rules::DrawnQuestion& q) {
  const tf::hints::Plan p = tf::hints::plan(screen, q);
  const std::string what = screen + " " + q.text;
  ASSERT_FALSE(p.voice.empty()) << what;
  switch (p.kind) {
    case Kind::Count:
      EXPECT_EQ(p.count, q.correctValue) << what;
      break;
    case Kind::TenFrame: {
      int laid = 0, standing = 0;
      for (auto [n, op] : p.groups) {
        laid += op == '+' ? n : 0;
        standing += op == '+' ? n : -n;
      }
      EXPECT_LE(laid, 20) << what << ": the counters fill two frames at most";
      EXPECT_EQ(standing, q.correctValue) << what;
      break;
    }
    case Kind::NumberLine: {
      EXPECT_EQ(p.landing, q.correctValue) << what;
      if (screen != "level1ScreenB") {  // the number before or after: a short line around it
        EXPECT_EQ(p.lo % 10, 0) << what;
        EXPECT_EQ(p.hi % 10, 0) << what;
      }
      EXPECT_LE(p.hi, 200) << what;
      EXPECT_GE(p.lo, 0) << what;
      ASSERT_FALSE(p.hops.empty()) << what;
      // One chain of hops from the start to the landing, none longer than ten, on the line.
      int at = p.start;
      for (const auto& h : p.hops) {
        EXPECT_EQ(h.from, at) << what;
        EXPECT_LE(std::abs(h.to - h.from), 10) << what;
        EXPECT_GE(std::min(h.from, h.to), p.lo) << what;
        EXPECT_LE(std::max(h.from, h.to), p.hi) << what;
        at = h.to;
      }
      EXPECT_EQ(at, p.landing) << what;
      break;
    }
    case Kind::Sequence: {
      ASSERT_EQ(p.steps.size() + 1, p.nodes.size()) << what;
      for (const auto& n : p.nodes) EXPECT_GE(n.value_or(0), 0) << what << ": nothing below zero";
      bool shown = false;
      for (const auto& n : p.nodes) shown = shown || (n && *n == q.correctValue && screen == "level1ScreenC");
      EXPECT_FALSE(shown) << what << ": the missing number is not in the row";
      if (screen == "level1ScreenC") {
        EXPECT_FALSE(p.nodes[1].has_value()) << what;
        EXPECT_EQ(*p.nodes[0] + std::stoi(p.steps[0]), q.correctValue) << what;
      } else if (q.ops.empty()) {  // a + ? = c and m - ? = r: the steps add up to the answer
        int sum = 0;
        for (const auto& s : p.steps) sum += std::abs(std::stoi(s));
        EXPECT_EQ(sum, q.correctValue) << what;
        EXPECT_EQ(*p.nodes.back(), q.operands[2]) << what;
      } else {  // a op ? op c = t: one step is the missing one, taken from a or to t
        auto apply = [](int v, const std::string& step, int missing) {
          int by = step[1] == '?' ? missing : std::stoi(step.substr(1));
          return step[0] == '-' ? v - by : v + by;
        };
        EXPECT_EQ(apply(*p.nodes[0], p.steps[0], q.correctValue), *p.nodes[1]) << what;
        EXPECT_EQ(apply(*p.nodes[1], p.steps[1], q.correctValue), *p.nodes[2]) << what;
        EXPECT_TRUE(p.steps[0][1] == '?' || p.steps[1][1] == '?') << what;
      }
      break;
    }
  }
}

}  // namespace

TEST(HintPlans, EveryQuestionOfEveryScreenGetsAPictureThatLeadsToItsAnswer) {
  eng::Engine::initForTests();
  eng::engine().system().fixedClock = true;
  eng::engine().system().fixedEpoch = 1767000000;
  std::map<std::string, std::set<Kind>> kinds;
  for (int draw = 0; draw < 400; ++draw) {
    tf::tableUtils().seed(static_cast<std::uint64_t>(draw));  // a seed takes part in every reseed
    rules::DrawnQuestion counted = rules::drawCounting();
    expectPictureLeadsToAnswer("level1ScreenA", counted);
    kinds["level1ScreenA"].insert(tf::hints::plan("level1ScreenA", counted).kind);
    rules::DrawnQuestion near = rules::drawBeforeAfter(1 + draw % 3);
    expectPictureLeadsToAnswer("level1ScreenB", near);
    for (const auto& rule : rules::cloudRules()) {
      std::optional<int> memory;
      rules::DrawnQuestion q = rules::drawCloud(rule, memory);
      expectPictureLeadsToAnswer(rule.name, q);
      kinds[rule.name].insert(tf::hints::plan(rule.name, q).kind);
    }
    for (const auto& rule : rules::fillInRules()) {
      std::optional<int> memory;
      rules::DrawnQuestion q = rule.draw(memory);
      expectPictureLeadsToAnswer(rule.name, q);
      kinds[rule.name].insert(tf::hints::plan(rule.name, q).kind);
    }
  }
  // Sums and differences within 20 get ten-frames, larger ones the number line.
  EXPECT_EQ(kinds["level2ScreenA"], (std::set<Kind>{Kind::TenFrame}));
  EXPECT_EQ(kinds["level4ScreenA"], (std::set<Kind>{Kind::TenFrame}));
  EXPECT_EQ(kinds["level7ScreenA"], (std::set<Kind>{Kind::TenFrame, Kind::NumberLine}));
  EXPECT_EQ(kinds["level8ScreenA"], (std::set<Kind>{Kind::NumberLine}));
  EXPECT_EQ(kinds["level8ScreenC"], (std::set<Kind>{Kind::Sequence}));
}

TEST(HintPlans, ExamplesAsAChildSeesThem) {
  auto cloud = [](std::vector<int> operands, std::vector<char> ops) {
    rules::DrawnQuestion q;
    q.operands = operands;
    q.ops = ops;
    q.correctValue = rules::evaluate(operands, ops);
    q.text = rules::joinOperands(operands, ops);
    return q;
  };
  using Hops = std::vector<std::pair<int, int>>;
  auto hops = [](const tf::hints::Plan& p) {
    Hops out;
    for (const auto& h : p.hops) out.emplace_back(h.from, h.to);
    return out;
  };
  // 8+5: eight counters and five more; said "Count all the dots."
  auto p = tf::hints::plan("level2ScreenA", cloud({8, 5}, {'+'}));
  EXPECT_EQ(p.kind, Kind::TenFrame);
  EXPECT_EQ(p.groups, (std::vector<std::pair<int, char>>{{8, '+'}, {5, '+'}}));
  EXPECT_EQ(p.voice, "hint_tenframe_add");
  // 13-4: thirteen counters, four crossed out.
  p = tf::hints::plan("level4ScreenA", cloud({13, 4}, {'-'}));
  EXPECT_EQ(p.voice, "hint_tenframe_take");
  // 67+57: counted on from 67 in tens, then the rest; "Count on from 67".
  p = tf::hints::plan("level8ScreenA", cloud({67, 57}, {'+'}));
  EXPECT_EQ(p.kind, Kind::NumberLine);
  EXPECT_EQ(p.lo, 60);
  EXPECT_EQ(p.hi, 130);
  EXPECT_FALSE(p.units);
  EXPECT_EQ(hops(p), (Hops{{67, 77}, {77, 87}, {87, 97}, {97, 107}, {107, 117}, {117, 124}}));
  EXPECT_EQ(p.voice, "hint_counton");
  EXPECT_EQ(p.number, 67);
  // 8+15 is counted on from the larger number.
  p = tf::hints::plan("level3ScreenA", cloud({8, 15}, {'+'}));
  EXPECT_EQ(p.start, 15);
  EXPECT_EQ(p.number, 15);
  EXPECT_EQ(p.landing, 23);
  // 9+9+9 passes 20: a short line with every unit, hopped one by one.
  p = tf::hints::plan("level7ScreenA", cloud({9, 9, 9}, {'+', '+'}));
  EXPECT_EQ(p.kind, Kind::NumberLine);
  EXPECT_TRUE(p.units);
  EXPECT_EQ(p.hops.size(), 18u);
  // 150-75 counts back; 99+99 ends at the line's top, 200.
  EXPECT_EQ(tf::hints::plan("level8ScreenB", cloud({150, 75}, {'-'})).voice, "hint_countback");
  EXPECT_EQ(tf::hints::plan("level8ScreenA", cloud({99, 99}, {'+'})).hi, 200);
  // The number before 13: one step back from 13 on a line of 10 to 16.
  rules::DrawnQuestion before;
  before.operands = {13};
  before.correctValue = 12;
  p = tf::hints::plan("level1ScreenB", before);
  EXPECT_EQ(hops(p), (Hops{{13, 12}}));
  EXPECT_EQ(p.lo, 10);
  EXPECT_EQ(p.voice, "hint_before");
  // Fill-in rows: the steps marked between the numbers.
  p = tf::hints::plan("level1ScreenC", rules::sequenceQuestion(5, 3, {8, 6, 7}));
  EXPECT_EQ(p.steps, (std::vector<std::string>{"+3", "+3", "+3", "+3"}));
  EXPECT_EQ(p.number, 3);
  p = tf::hints::plan("level5ScreenC", rules::missingSubtrahendQuestion(75, 32, 43, {43, 40, 44}));
  EXPECT_EQ(p.steps, (std::vector<std::string>{"-10", "-10", "-10", "-10", "-3"}));
  p = tf::hints::plan("level7ScreenC", rules::missingMiddleQuestion(7, '+', 2, '-', 3, 6, {2, 1, 3}));
  EXPECT_EQ(p.nodes, (std::vector<std::optional<int>>{7, 9, 6}));
  EXPECT_EQ(p.steps, (std::vector<std::string>{"+?", "-3"}));
}

namespace {

class HintFruits : public tfplay::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    setSound(false);
    layer = eng::newGroup(eng::engine().stage());
    fruits = tf::addAnswerObjects(3, layer);
    log.listen({"answer_correct", "answer_wrong"});
  }
  void TearDown() override {
    for (auto& f : fruits) f->clean();
  }
  void hints(bool on) { tf::databox().record()["grownups"] = {{"hints", on}}; }
  void ask(std::vector<int> answers, int correct) {
    tf::eventManager().dispatchEvent("question_setvalues",
                                     json{{"target", "level3ScreenA"}, {"answers", answers}, {"correctValue", correct}});
    eng::engine().advance(900);
  }
  void tap(int fruit) {
    auto& f = fruits[fruit - 1];
    eng::engine().input().touch(eng::TouchPhase::Began, f->x, f->y);
    eng::engine().input().touch(eng::TouchPhase::Ended, f->x, f->y);
    eng::engine().advance(400);
  }
  eng::GroupPtr layer;
  std::vector<tf::AnswerObjectPtr> fruits;
  tfplay::EventLog log;
};

}  // namespace

TEST_F(HintFruits, AWrongFruitGreysOutAndTheRightOneGlowsAfterTheSecondMistake) {
  hints(true);
  ask({4, 9, 7}, 9);
  tap(1);
  ASSERT_EQ(log.count("answer_wrong"), 1);
  EXPECT_TRUE(fruits[0]->spent());
  EXPECT_LT(fruits[0]->alpha, 0.7) << "greyed";
  EXPECT_LT(fruits[0]->image->tint.r, 0.8f);
  EXPECT_FALSE(fruits[1]->glowing()) << "one mistake: no glow yet";
  tap(1);
  EXPECT_EQ(log.count("answer_wrong"), 1) << "a greyed fruit takes no tap";
  tap(3);
  EXPECT_EQ(log.count("answer_wrong"), 2);
  EXPECT_TRUE(fruits[1]->glowing());
  EXPECT_FALSE(fruits[2]->glowing());
  tap(2);
  EXPECT_EQ(log.count("answer_correct"), 1);
  // The next question: every fruit as it was.
  tf::eventManager().dispatchEvent("animation_correct_end");
  ask({5, 6, 8}, 8);
  for (auto& f : fruits) {
    EXPECT_FALSE(f->spent());
    EXPECT_FALSE(f->glowing());
    EXPECT_DOUBLE_EQ(f->alpha, 1);
    EXPECT_FLOAT_EQ(f->image->tint.r, 1.0f);
  }
}

TEST_F(HintFruits, WithoutHintsAWrongFruitCanBeTappedAgainAsToday) {
  for (bool on : {false, true}) {
    log.events.clear();
    hints(false);
    if (on) tf::databox().record()["grownups"] = {{"hints", "yes"}};  // not exactly true: off
    ask({4, 9, 7}, 9);
    tap(1);
    tap(1);
    tap(3);
    EXPECT_EQ(log.count("answer_wrong"), 3);
    for (auto& f : fruits) {
      EXPECT_FALSE(f->spent());
      EXPECT_FALSE(f->glowing());
    }
  }
}
