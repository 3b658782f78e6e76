/*
 * Keeps the single table of question screens and answers lookups by screen name, level or
 * question. The table is built on first use from gameScreenRows, and the lookups walk it afresh,
 * so a row appended by addScreenRow is seen at once. Row and rule pointers handed out lead into
 * the table itself, while the rule lists are copies.
 */
#include "levelScreens/screenRows.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "libs/levelCount.hpp"

namespace tf::rules {

namespace {

// A rule answers to its row's name, level and number.
void nameRule(ScreenRow& r) {
  // A generic lambda, since the two rule types share these fields; whatever they held before is
  // overwritten from the row.
  auto give = [&r](auto& rule) {
    rule.name = r.name();
    rule.level = r.level;
    rule.screen = r.number();
  };
  if (r.cloud) give(*r.cloud);
  if (r.fillIn) give(*r.fillIn);
}

std::deque<ScreenRow>& rowTable() {
  static std::deque<ScreenRow> table = [] {
    std::vector<ScreenRow> rows = gameScreenRows();
    std::stable_sort(rows.begin(), rows.end(), [](const ScreenRow& a, const ScreenRow& b) {
      return a.level != b.level ? a.level < b.level : a.letter < b.letter;
    });
    // A deque, because push_back on it leaves references to earlier rows valid, which a growing
    // vector would not.
    std::deque<ScreenRow> out;
    for (auto& r : rows) {
      nameRule(r);
      out.push_back(std::move(r));
    }
    // The record, the facts and the figures count kLevelCount levels.
    for (int level = 1; level <= kLevelCount; ++level)
      if (std::none_of(out.begin(), out.end(), [level](const ScreenRow& r) { return r.level == level; }))
        eng::logError("questionRules::screenRows level " + std::to_string(level) + " has no screen");
    // The loop above finds gaps up to kLevelCount; this also catches rows beyond it, since the
    // sort puts the highest level last.
    if (!out.empty() && out.back().level != kLevelCount)
      eng::logError("questionRules::screenRows the rows end at level " + std::to_string(out.back().level) +
                    ", the game counts " + std::to_string(kLevelCount));
    return out;
  }();
  return table;
}

}  // namespace

std::string ScreenRow::name() const { return "level" + std::to_string(level) + "Screen" + letter; }

const std::deque<ScreenRow>& screenRows() { return rowTable(); }

const ScreenRow* findScreenRow(const std::string& name) {
  for (const auto& r : rowTable())
    if (r.name() == name) return &r;
  return nullptr;
}

std::vector<const ScreenRow*> levelRows(int level) {
  std::vector<const ScreenRow*> out;
  for (const auto& r : rowTable())
    if (r.level == level) out.push_back(&r);
  std::stable_sort(out.begin(), out.end(), [](const ScreenRow* a, const ScreenRow* b) { return a->letter < b->letter; });
  return out;
}

// The count of the level's rows gives the letter expected next: with A and B present, before is 2
// and only 'C' passes. The first failed check supplies the logged reason, and the table is left as
// it was.
bool addScreenRow(ScreenRow row) {
  std::string why;
  const size_t before = levelRows(row.level).size();
  if (row.level < 1 || row.level > kLevelCount) why = "its level is not one of the game's";
  else if (findScreenRow(row.name())) why = "the name is taken";
  else if (row.letter != static_cast<char>('A' + before)) why = "its letter does not follow the level's last";
  else if ((row.shape == Shape::Cloud && !row.cloud) || (row.shape == Shape::FillIn && !row.fillIn)) why = "it has no rule";
  if (!why.empty()) {
    eng::logError("questionRules::addScreenRow " + row.name() + " refused: " + why);
    return false;
  }
  nameRule(row);
  rowTable().push_back(std::move(row));
  return true;
}

int levelCount() {
  int n = 0;
  for (const auto& r : rowTable()) n = std::max(n, r.level);
  return n;
}

// With otherQuestion 2, question 2 gets otherKind and the others get kind. The empty check matters
// for rows without another kind, whose default otherQuestion of 0 would match a questionId of 0.
std::string kindOf(const std::string& screenName, int questionId) {
  const ScreenRow* r = findScreenRow(screenName);
  if (!r) return "mixed";
  return r->otherQuestion == questionId && !r->otherKind.empty() ? r->otherKind : r->kind;
}

namespace {

// The rules of one shape in the rows, and the rule of one screen.
template <class Rule>
std::vector<Rule> rulesOf(std::optional<Rule> ScreenRow::*rule) {
  std::vector<Rule> out;
  for (const auto& r : rowTable())
    if (r.*rule) out.push_back(*(r.*rule));
  return out;
}

// Null both for an unknown name and for a row without this rule; otherwise it points at the rule
// inside the table, so it stays good after the call.
template <class Rule>
const Rule* ruleOf(const std::string& name, std::optional<Rule> ScreenRow::*rule) {
  const ScreenRow* r = findScreenRow(name);
  return r && r->*rule ? &*(r->*rule) : nullptr;
}

}  // namespace

std::vector<CloudRule> cloudRules() { return rulesOf(&ScreenRow::cloud); }
const CloudRule* findCloudRule(const std::string& name) { return ruleOf(name, &ScreenRow::cloud); }
std::vector<FillInRule> fillInRules() { return rulesOf(&ScreenRow::fillIn); }
const FillInRule* findFillInRule(const std::string& name) { return ruleOf(name, &ScreenRow::fillIn); }

}  // namespace tf::rules
