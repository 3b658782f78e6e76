/*
 * Holds the table of question screens and draws their questions: operands, the correct value,
 * three answers and the text to show. A cloud question runs through its row's rule in drawCloud,
 * which repeats attempts until one is accepted and its answer differs from the last. A fill-in
 * question is drawn by its row's function, which hands the numbers to a builder for the text and
 * the gap. The caller keeps the memory of the previous question and passes it in by reference.
 * Most draws repeat until they fit, so a changed range must still leave enough values to choose
 * from.
 */
#include "levelScreens/questionRules.hpp"
#include "levelScreens/screenRows.hpp"

#include <algorithm>

#include "libs/tableUtils.hpp"

namespace tf::rules {

namespace {

bool taken(const std::vector<int>& list, int v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// "+" when a draw from 0..100 is above 50, otherwise "-".
char drawOperator() { return draw(0, 100) > 50 ? '+' : '-'; }

int atLeastZero(int v) { return v < 0 ? 0 : v; }

// Numbers below 10 take one leading space so the sequence's columns line up.
std::string padded(int n) {
  std::string s = n < 10 ? " " : "";
  s += std::to_string(n);
  return s;
}

// Draws again on a duplicate, so lo..hi must hold at least three values or the loop would not end.
std::vector<int> threeDifferent(int lo, int hi) {
  std::vector<int> out;
  while (out.size() < 3) {
    int v = draw(lo, hi);
    if (!taken(out, v)) out.push_back(v);
  }
  return out;
}

CloudStyleRow style(const std::string& path, double w, double h, double font,
                    std::array<int, 3> rgb) {
  return CloudStyleRow{path, w, h, font, rgb};
}

// The result is worked out here from the operands and operators, so an attempt's numbers and its
// answer cannot disagree.
Attempt make(std::vector<int> operands, std::vector<char> ops) {
  Attempt a{std::move(operands), std::move(ops), 0};
  a.result = evaluate(a.operands, a.ops);
  return a;
}

using Ops = std::vector<char>;
using MaybeAttempt = std::optional<Attempt>;

const std::array<int, 3> kBlue{0, 174, 239}, kGreen{2, 151, 64}, kYellow{235, 183, 1},
    kPink{205, 74, 151}, kPurple{154, 106, 176}, kSky{102, 156, 211}, kLime{152, 187, 21},
    kOrange{246, 146, 30};

const char* const kAddition = "addition";
const char* const kSubtraction = "subtraction";
const char* const kMixed = "mixed";
const char* const kMissing = "missing number";

// Leaves the cloud and fill-in rules unset; the helpers that add such rows fill them in straight
// after.
ScreenRow row(int level, char letter, std::string kind, Shape shape) {
  ScreenRow r;
  r.level = level;
  r.letter = letter;
  r.kind = std::move(kind);
  r.shape = shape;
  return r;
}

// The screens that write a sum or a difference into their clouds.
void addCloudRows(std::vector<ScreenRow>& rows) {
  const std::string L = "images/levels/level";
  auto cloud = [&rows](int level, char letter, const char* kind, CloudRule rule) {
    rows.push_back(row(level, letter, kind, Shape::Cloud));
    rows.back().cloud = std::move(rule);
  };
  auto plusOnly = [] { return Ops{'+'}; };
  auto plusTwice = [] { return Ops{'+', '+'}; };
  auto minusOnly = [] { return Ops{'-'}; };
  auto minusTwice = [] { return Ops{'-', '-'}; };
  auto anyOk = [](const Attempt& a) -> MaybeAttempt { return a; };
  // An empty return makes drawCloud try again with new numbers: 2-5-1 gives -4 and is turned down.
  auto nonNegative = [](const Attempt& a) -> MaybeAttempt {
    if (a.result < 0) return std::nullopt;
    return a;
  };
  auto fixedRange = [](int lo, int hi) {
    // The bounds are captured by value because the rule is stored in the table and outlives this
    // function; references would dangle.
    return [lo, hi](const Attempt&) { return std::make_pair(lo, hi); };
  };
  auto around = [](int below, int above) {
    // The window follows the answer but does not go below zero: around(3, 5) gives 4..12 for an
    // answer of 7 and 0..7 for an answer of 2.
    return [below, above](const Attempt& a) {
      return std::make_pair(atLeastZero(a.result - below), a.result + above);
    };
  };

  // Addition.
  cloud(2, 'A', kAddition, {style(L + "2/screenAcloud.png", 190, 128, 60, kBlue),
               Reseed{.beforeAttempts = true}, plusOnly,
               [=](Ops& ops) { int a = draw(1, 9); int b = draw(1, 9); return anyOk(make({a, b}, ops)); },
               fixedRange(1, 10)});
  cloud(2, 'B', kAddition, {style(L + "2/screenBcloud.png", 237, 134, 60, kBlue),
               Reseed{.beforeAttempts = true, .eachDistractor = true}, plusTwice,
               [=](Ops& ops) {
                 int a = draw(1, 9); int b = draw(1, 9); int c = draw(1, 9);
                 return anyOk(make({a, b, c}, ops));
               },
               fixedRange(1, 18)});
  cloud(2, 'C', kAddition, {style(L + "2/screenCcloud.png", 208, 130, 55, kBlue),
               Reseed{.beforeAttempts = true, .eachDistractor = true}, plusOnly,
               [=](Ops& ops) { return anyOk(make({draw(10, 20), 10}, ops)); }, fixedRange(10, 30)});
  cloud(3, 'A', kAddition, {style(L + "3/screenACloud.png", 200, 128, 60, kGreen),
               Reseed{.eachDistractor = true}, plusOnly,
               [=](Ops& ops) { int a = draw(1, 9); int b = draw(10, 19); return anyOk(make({a, b}, ops)); },
               fixedRange(10, 20)});
  cloud(3, 'B', kAddition, {style(L + "3/screenBCloud.png", 222, 130, 55, kGreen),
               Reseed{.eachDistractor = true}, plusOnly,
               [=](Ops& ops) { int a = draw(10, 49); int b = draw(10, 49); return anyOk(make({a, b}, ops)); },
               fixedRange(10, 59)});

  // Subtraction: none reseeds before the attempts or the position, all before each distractor.
  cloud(4, 'A', kSubtraction, {style(L + "4/screenACloud.png", 190, 128, 60, kYellow),
               Reseed{.eachDistractor = true}, minusOnly,
               [=](Ops& ops) {
                 // Both numbers are kept first, since max and min must see the same pair: 3 and 8
                 // give 8-3. An equal pair is allowed and gives 0.
                 int p = draw(1, 9); int q = draw(1, 9);
                 return anyOk(make({std::max(p, q), std::min(p, q)}, ops));
               },
               fixedRange(1, 9)});
  cloud(4, 'B', kSubtraction, {style(L + "4/screenBCloud.png", 237, 135, 60, kYellow),
               Reseed{.eachDistractor = true}, minusTwice,
               [=](Ops& ops) {
                 // The largest possible result is 9-1-1 = 7. The distractor range is then 5..8,
                 // which leaves just 5, 6 and 8 beside the answer, the three that
                 // distractorsWithCorrect needs. A narrower range would make it loop for ever.
                 int a = draw(1, 9); int b = draw(1, 7); int c = draw(1, 5);
                 return nonNegative(make({a, b, c}, ops));
               },
               [](const Attempt& a) { return std::make_pair(atLeastZero(a.result - 2), 8); }});
  cloud(4, 'C', kSubtraction, {style(L + "4/screenCCloud.png", 237, 135, 60, kYellow),
               Reseed{.eachDistractor = true}, minusOnly,
               [=](Ops& ops) { return anyOk(make({draw(11, 22), 10}, ops)); },
               [](const Attempt& a) { return std::make_pair(1, a.operands[0]); }});
  // No check for a negative result is needed: the smallest is 10-9 = 1.
  cloud(5, 'A', kSubtraction, {style(L + "5/screenACloud.png", 200, 128, 60, kPink),
               Reseed{.eachDistractor = true}, minusOnly,
               [=](Ops& ops) { int m = draw(10, 19); int s = draw(1, 9); return anyOk(make({m, s}, ops)); },
               around(3, 5)});
  cloud(5, 'B', kSubtraction, {style(L + "5/screenBCloud.png", 222, 130, 60, kPink),
               Reseed{.eachDistractor = true}, minusOnly,
               [=](Ops& ops) -> MaybeAttempt {
                 int p = draw(11, 99); int q = draw(11, 99);
                 Attempt a = make({std::max(p, q), std::min(p, q)}, ops);
                 // Turns down equal and close pairs: 61-56 = 5 is drawn again, 61-55 = 6 stands.
                 if (a.result <= 5) return std::nullopt;
                 return a;
               },
               around(10, 10)});

  // Mixed.
  cloud(6, 'A', kMixed, {style(L + "6/screenACloud.png", 190, 128, 60, kPurple),
               Reseed{.beforeAttempts = true, .eachDistractor = true}, nullptr,
               [=](Ops& ops) {
                 int p = draw(1, 9); int q = draw(1, 9);
                 // The larger number is put first only for a minus, so the result is never
                 // negative: p = 3, q = 7 gives 7-3, while p = 7, q = 3 gives 3+7. Equal numbers
                 // are added. The rule has no beginOps, so the operators must be set here on each
                 // attempt.
                 ops = {p < q ? '-' : '+'};
                 return anyOk(make({q, p}, ops));
               },
               around(3, 5)});
  cloud(6, 'B', kMixed, {style(L + "6/screenBCloud.png", 237, 135, 60, kPurple),
               Reseed{.beforeAttempts = true, .beforePosition = true}, [] { return drawOperator() == '+' ? Ops{'+', '+'} : Ops{'-', '-'}; },
               [=](Ops& ops) {
                 // The operators were chosen once by beginOps and stay through the retries. A
                 // question begun with two minuses therefore gets new numbers until the result is
                 // zero or more; it does not turn into a sum.
                 int a = draw(1, 9); int b = draw(1, 9); int c = draw(1, 9);
                 return nonNegative(make({a, b, c}, ops));
               },
               around(5, 5)});
  cloud(6, 'C', kMixed, {style(L + "6/screenCCloud.png", 237, 135, 60, kPurple),
               Reseed{.eachDistractor = true}, nullptr,
               [=](Ops& ops) {
                 // Drawn on each attempt, so a retry may change the operator as well as the
                 // number. The smallest difference is 11-10 = 1.
                 ops = {draw(0, 100) > 50 ? '-' : '+'};
                 return anyOk(make({draw(11, 20), 10}, ops));
               },
               [](const Attempt& a) { return std::make_pair(atLeastZero(a.result - 5), a.result + 10); }});
  cloud(7, 'A', kMixed, {style(L + "7/screenACloud.png", 237, 135, 60, kSky),
               Reseed{.beforeAttempts = true, .beforePosition = true}, [] { char a = drawOperator(); char b = drawOperator(); return Ops{a, b}; },
               [=](Ops& ops) {
                 // As on level 6 screen B, only the numbers change on a retry, but here the two
                 // operators are drawn separately and may be mixed, as in 8-3+2.
                 int a = draw(1, 9); int b = draw(1, 9); int c = draw(1, 9);
                 return nonNegative(make({a, b, c}, ops));
               },
               fixedRange(0, 15)});
  cloud(7, 'B', kMixed, {style(L + "7/screenACloud.png", 237, 135, 55, kSky),
               Reseed{.beforeAttempts = true, .beforePosition = true}, minusTwice,
               [=](Ops& ops) {
                 // A place that has turned "+" stays "+" for the rest of the question.
                 for (char& op : ops)
                   if (op == '-' && drawOperator() == '+') op = '+';
                 int a = draw(10, 45); int b = draw(1, 9); int c = draw(1, 9);
                 return nonNegative(make({a, b, c}, ops));
               },
               around(15, 15)});
  cloud(8, 'A', kAddition, {style(L + "8/screenACloud.png", 222, 130, 58, kLime),
               Reseed{.eachDistractor = true}, plusOnly,
               [=](Ops& ops) { int a = draw(50, 99); int b = draw(50, 99); return anyOk(make({a, b}, ops)); },
               fixedRange(50, 149)});
  cloud(8, 'B', kSubtraction, {style(L + "8/screenBCloud.png", 237, 135, 58, kLime),
               Reseed{.eachDistractor = true}, minusOnly,
               [=](Ops& ops) -> MaybeAttempt {
                 int x = draw(101, 199); int y = draw(11, 99);
                 Attempt a = make({x, y}, ops);
                 // Keeps only differences below 100, so the subtraction always crosses the
                 // hundred: 150-40 = 110 is drawn again, 150-60 = 90 stands. The smallest is
                 // 101-99 = 2.
                 if (a.result >= 100) return std::nullopt;
                 return a;
               },
               around(10, 10)});
}

// Distractors of the fill-in sums: m - 10 .. m + 10, the lower end raised to 2 near zero.
std::pair<int, int> nearRange(int m) { return {m - 10 <= 2 ? 2 : m - 10, m + 10}; }

// The two ranges do not meet, so the missing number m is at least 50-49 = 1. The memory holds m,
// not the addend shown, so two questions in a row have different answers. For a = 23 and c = 60, m
// is 37 and the distractors come from 27..47.
DrawnQuestion drawMissingAddend(std::optional<int>& memory) {
  reseed();
  int a, c, m;
  do {
    a = draw(10, 49);
    c = draw(50, 89);
    m = c - a;
  } while (memory && m == *memory);
  memory = m;
  auto [lo, hi] = nearRange(m);
  return missingAddendQuestion(
      a, c, m, distractorsWithCorrect(lo, hi, m, /*reseedEach=*/true, /*reseedBeforePosition=*/false));
}

// Draws the result r and the starting number m, and derives the missing x from them: m = 60 and r
// = 25 give x = 35. As r is at most 40 and m at least 50, x is never below 10.
DrawnQuestion drawMissingSubtrahend(std::optional<int>& memory) {
  reseed();
  int r, m, x;
  do {
    r = draw(10, 40);
    m = draw(50, 89);
    x = m - r;
  } while (memory && x == *memory);
  memory = x;
  auto [lo, hi] = nearRange(x);
  return missingSubtrahendQuestion(
      m, r, x, distractorsWithCorrect(lo, hi, x, /*reseedEach=*/true, /*reseedBeforePosition=*/false));
}

// Level 7 and 8 screen C: the middle number of a three-number sentence is missing.
DrawnQuestion drawMissingMiddle(std::optional<int>& memory, int lo, int hi, bool stickyPlus) {
  reseed();
  Ops ops;
  // The operators live outside both loops. With stickyPlus they start as two minuses and each
  // attempt may turn one into a plus, which then stays; otherwise they are drawn once and only the
  // numbers change.
  if (stickyPlus) {
    ops = {'-', '-'};
  } else {
    char first = drawOperator();
    char second = drawOperator();
    ops = {first, second};
  }
  Attempt at;
  do {
    do {
      if (stickyPlus)
        for (char& op : ops)
          if (op == '-' && drawOperator() == '+') op = '+';
      int a = draw(lo, hi); int b = draw(lo, hi); int c = draw(lo, hi);
      at = make({a, b, c}, ops);
    } while (at.result < 0);
  } while (memory && at.operands[1] == *memory);
  // The answer is the middle operand, not the result of the sentence, so it is this number that
  // must differ from the previous question's.
  int b = at.operands[1];
  memory = b;
  auto answers = distractorsWithCorrect(atLeastZero(b - 5), b + 5, b, /*reseedEach=*/true,
                                        /*reseedBeforePosition=*/false);
  return missingMiddleQuestion(at.operands[0], ops[0], b, ops[1], at.operands[2], at.result,
                               std::move(answers));
}

// The screens with one fill-in sentence.
void addFillInRows(std::vector<ScreenRow>& rows) {
  const std::string L = "images/levels/level";
  auto fillIn = [&rows](int level, char letter, const char* kind, FillInRule rule) {
    rows.push_back(row(level, letter, kind, Shape::FillIn));
    rows.back().fillIn = std::move(rule);
  };
  fillIn(1, 'C', kMissing, {L + "1/textFillIn.png", 596, 56, L + "1/screenCCloud.png", 727, 183,
       kOrange, "level1_fillin", [](std::optional<int>& m) { return drawSequence(m); }});
  fillIn(3, 'C', kMissing, {L + "3/textFillIn.png", 596, 56, L + "3/screenCCloud.png", 727, 183,
       kGreen, "", [](std::optional<int>& m) { return drawMissingAddend(m); }});
  fillIn(5, 'C', kMissing, {L + "5/textFillIn.png", 596, 55, L + "5/screenCCloud.png", 727, 183,
       kPink, "", [](std::optional<int>& m) { return drawMissingSubtrahend(m); }});
  fillIn(7, 'C', kMissing, {L + "7/textFillIn.png", 596, 56, L + "7/screenCCloud.png", 727, 183,
       kSky, "", [](std::optional<int>& m) { return drawMissingMiddle(m, 1, 9, /*stickyPlus=*/false); }});
  fillIn(8, 'C', kMissing, {L + "8/textFillIn.png", 596, 52, L + "8/screenCCloud.png", 727, 183,
       kLime, "", [](std::optional<int>& m) { return drawMissingMiddle(m, 10, 33, /*stickyPlus=*/true); }});
}

}  // namespace

// Rows are grouped by shape, not sorted by level: level 1 screen C comes after the level 8 clouds.
// Code that needs level order has to sort or filter for itself.
std::vector<ScreenRow> gameScreenRows() {
  std::vector<ScreenRow> rows;
  rows.push_back(row(1, 'A', "counting", Shape::Counting));
  rows.push_back(row(1, 'B', "number before", Shape::BeforeAfter));
  // The row's second question. drawBeforeAfter treats id 2 as asking for the number after the one
  // shown.
  rows.back().otherQuestion = 2;
  rows.back().otherKind = "number after";
  addCloudRows(rows);
  addFillInRows(rows);
  return rows;
}

// Callers count on both ends being possible: draw(1, 3) - 1 serves as an index into three answers.
int draw(int m, int n) { return static_cast<int>(tableUtils().randomInt(m, n)); }

void reseed() { tableUtils().reseed(); }

// Works strictly from left to right: 9, 3, 2 with '-' and '+' gives 6, then 8. No operands give 0,
// and surplus operators are ignored.
int evaluate(const std::vector<int>& operands, const std::vector<char>& ops) {
  if (operands.empty()) return 0;
  int r = operands[0];
  for (size_t i = 1; i < operands.size(); ++i) {
    // A missing operator counts as plus. joinOperands writes the same default, so the text shown
    // and the answer agree.
    char op = i - 1 < ops.size() ? ops[i - 1] : '+';
    r = op == '-' ? r - operands[i] : r + operands[i];
  }
  return r;
}

std::string joinOperands(const std::vector<int>& operands, const std::vector<char>& ops) {
  std::string s;
  for (size_t i = 0; i < operands.size(); ++i) {
    if (i > 0) s += i - 1 < ops.size() ? ops[i - 1] : '+';
    s += std::to_string(operands[i]);
  }
  return s;
}

// Fills three places with different wrong values, then overwrites one with the correct value. From
// 1..10 with 7 correct, the draws 4, 9, 2 and place 2 give 4, 7, 2. The range must hold at least
// three values other than the correct one or the loop does not end. The correct value itself may
// lie outside the range.
std::vector<int> distractorsWithCorrect(int lo, int hi, int correct, bool reseedEach,
                                        bool reseedBeforePosition) {
  std::vector<int> out;
  for (int slot = 0; slot < 3; ++slot) {
    if (reseedEach) reseed();
    int v;
    do {
      v = draw(lo, hi);
    } while (taken(out, v) || v == correct);
    out.push_back(v);
  }
  if (reseedBeforePosition) reseed();
  out[draw(1, 3) - 1] = correct;
  return out;
}

// Replaces the wrong answers with values at most 3 away from the correct one, which keeps its
// place. Answers that do not contain the correct value come back unchanged.
std::vector<int> nearChoices(const std::vector<int>& answers, int correct) {
  auto at = std::find(answers.begin(), answers.end(), correct);
  if (at == answers.end()) return answers;
  std::vector<int> pool;
  // Cut off at zero: a correct value of 1 leaves 0, 2, 3, 4, and 0 leaves 1, 2, 3, still enough
  // for the two wrong answers of a list of three.
  for (int v = std::max(0, correct - 3); v <= correct + 3; ++v)
    if (v != correct) pool.push_back(v);
  std::vector<int> out = answers;
  for (size_t i = 0; i < out.size(); ++i) {
    // The iterator found belongs to the list passed in, so it is turned into an offset before it
    // is compared with a place in the copy.
    if (out.begin() + static_cast<long>(i) == out.begin() + (at - answers.begin())) continue;
    size_t pick = static_cast<size_t>(draw(0, static_cast<int>(pool.size()) - 1));
    out[i] = pool[pick];
    // Taken out of the pool so that no value is offered twice.
    pool.erase(pool.begin() + static_cast<long>(pick));
  }
  return out;
}

DrawnQuestion drawCounting() {
  reseed();
  DrawnQuestion q;
  q.answers = threeDifferent(2, 30);
  // The answers come first and one of them is made the correct one, so the number of pictures is
  // always among the choices.
  q.correctValue = q.answers[draw(1, 3) - 1];
  q.text = std::to_string(q.correctValue);
  return q;
}

DrawnQuestion drawBeforeAfter(int questionId) {
  reseed();
  DrawnQuestion q;
  q.answers = threeDifferent(2, 30);
  reseed();
  q.correctValue = q.answers[draw(1, 3) - 1];
  // Question 2 asks for the number after the one shown, questions 1 and 3 for the one before.
  int shown = questionId == 2 ? q.correctValue - 1 : q.correctValue + 1;
  q.operands = {shown};
  q.text = std::to_string(shown);
  return q;
}

// Builds five numbers d apart with the second left blank. With s = 4 and d = 3 the row is 4,
// blank, 10, 13, 16 and the answer is 7. The operands keep the missing number too, so code that
// shows or says them must leave out index 1.
DrawnQuestion sequenceQuestion(int s, int d, std::vector<int> answers) {
  DrawnQuestion q;
  q.answers = std::move(answers);
  q.correctValue = s + d;
  for (int i = 0; i < 5; ++i) q.operands.push_back(s + i * d);
  for (int i = 0; i < 5; ++i) {
    if (i > 0) q.text += ", ";
    q.text += i == 1 ? "  " : padded(q.operands[i]);
  }
  // Must match the start of the text up to the gap, padding included.
  q.placeholderPrefix = padded(s) + ", ";
  return q;
}

DrawnQuestion drawSequence(std::optional<int>& previousStart) {
  reseed();
  int s = draw(2, 30);
  // Bounded so a long run of repeats cannot hold the game: the 21st draw stands.
  for (int draws = 1; previousStart && s == *previousStart && draws < 21; ++draws) s = draw(2, 30);
  previousStart = s;
  // The step starts at 2 for the sake of the distractors, drawn from s..s+2d without s+d. A step
  // of 2 leaves four values, but a step of 1 would leave two and the loop for three would never
  // end.
  int d = draw(2, 9);
  int correct = s + d;
  std::vector<int> out;
  for (int slot = 0; slot < 3; ++slot) {
    reseed();
    int v;
    do {
      v = draw(s, s + 2 * d);
    } while (taken(out, v) || v == correct);
    out.push_back(v);
  }
  reseed();
  out[draw(1, 3) - 1] = correct;
  return sequenceQuestion(s, d, std::move(out));
}

// The third operand is the sum, not another term, and ops stays empty. spokenSentence knows this
// kind of question by that, so setting ops here would change how it is read.
DrawnQuestion missingAddendQuestion(int a, int c, int m, std::vector<int> answers) {
  DrawnQuestion q;
  q.answers = std::move(answers);
  q.correctValue = m;
  q.operands = {a, m, c};
  q.text = std::to_string(a) + " +    = " + std::to_string(c);
  q.placeholderPrefix = std::to_string(a) + " +  ";
  q.placeholderShift = -13;
  return q;
}

DrawnQuestion missingSubtrahendQuestion(int m, int r, int x, std::vector<int> answers) {
  DrawnQuestion q;
  q.answers = std::move(answers);
  q.correctValue = x;
  q.operands = {m, x, r};
  // The minus sign in the text has a second use: with ops empty, spokenSentence looks for it to
  // tell this question from a missing addend.
  q.text = std::to_string(m) + " -    = " + std::to_string(r);
  q.placeholderPrefix = std::to_string(m) + " - ";
  return q;
}

// Here all three operands are terms and the total t appears only in the text. It must equal what
// evaluate gives for them, because spokenSentence works the total out again. For 8, 5, 2 with '-'
// and '+', the text is "8 -   + 2 = 5".
DrawnQuestion missingMiddleQuestion(int a, char op1, int b, char op2, int c, int t,
                                    std::vector<int> answers) {
  DrawnQuestion q;
  q.answers = std::move(answers);
  q.correctValue = b;
  q.operands = {a, b, c};
  q.ops = {op1, op2};
  q.text = std::to_string(a) + " " + op1 + "   " + op2 + " " + std::to_string(c) + " = " +
           std::to_string(t);
  q.placeholderPrefix = std::to_string(a) + " " + op1 + " ";
  q.placeholderShift = -5;
  return q;
}

// Tells the kinds of fill-in question apart by how many operands and operators they have, and
// gives no words for other shapes. A cloud question with three numbers has the same shape as a
// missing middle, so it would be read with "what" in place of its second number.
std::vector<std::string> spokenSentence(const DrawnQuestion& q) {
  std::vector<std::string> words;
  if (q.ops.empty() && q.operands.size() == 5) {  // the row of level 1 screen C
    for (size_t i = 0; i < q.operands.size(); ++i) words.push_back(i == 1 ? "what" : std::to_string(q.operands[i]));
    return words;
  }
  if (q.operands.size() == 3 && q.ops.empty()) {
    // a + ? = c and m - ? = r: the operands are kept as {a, missing, c}.
    bool minus = q.text.find('-') != std::string::npos;
    words = {std::to_string(q.operands[0]), minus ? "minus" : "plus", "what", "equals", std::to_string(q.operands[2])};
    return words;
  }
  if (q.operands.size() == 3 && q.ops.size() == 2) {
    words.push_back(std::to_string(q.operands[0]));
    words.push_back(q.ops[0] == '-' ? "minus" : "plus");
    words.push_back("what");
    words.push_back(q.ops[1] == '-' ? "minus" : "plus");
    words.push_back(std::to_string(q.operands[2]));
    words.push_back("equals");
    words.push_back(std::to_string(evaluate(q.operands, q.ops)));
    return words;
  }
  return words;
}

std::string writtenSentence(const std::vector<std::string>& words) {
  // Only sentences contain "equals"; without it the words are a number row and are joined with
  // commas. So 4, what, 10 becomes "4, ?, 10", and 23, plus, what, equals, 60 becomes "23 + ? =
  // 60".
  bool row = std::find(words.begin(), words.end(), "equals") == words.end();
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) out += row ? ", " : " ";
    out += w == "what" ? "?" : w == "plus" ? "+" : w == "minus" ? "-" : w == "equals" ? "=" : w;
  }
  return out;
}

// The inner loop repeats until the rule accepts an attempt, the outer one until the answer differs
// from the previous one. A rule must therefore be able to reach at least two different results, or
// the second question would never come.
DrawnQuestion drawCloud(const CloudRule& rule, std::optional<int>& previousAnswer) {
  if (rule.reseed.beforeAttempts) reseed();
  // Runs once per question. The attempts get this list by reference, so what one of them changes
  // is still there for the next. A rule without beginOps starts with an empty list and has to fill
  // it itself.
  std::vector<char> ops = rule.beginOps ? rule.beginOps() : std::vector<char>{};
  std::optional<Attempt> at;
  do {
    do {
      at = rule.attempt(ops);
    } while (!at);
  } while (previousAnswer && at->result == *previousAnswer);
  previousAnswer = at->result;
  // Asked only for the accepted attempt, as the range may depend on its result or operands.
  auto [lo, hi] = rule.distractorRange(*at);
  DrawnQuestion q;
  q.answers = distractorsWithCorrect(lo, hi, at->result, rule.reseed.eachDistractor,
                                     rule.reseed.beforePosition);
  q.correctValue = at->result;
  q.operands = at->operands;
  q.ops = at->ops;
  q.text = joinOperands(q.operands, q.ops);
  return q;
}

}  // namespace tf::rules
