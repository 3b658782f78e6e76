#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "levelScreens/questionRules.hpp"

namespace tf::rules {

// The question screens, one row each: where the screen stands (its level and its letter,
// the screen's place in the level), the kind of question it asks, and how it draws. Its name
// ("level4ScreenB"), the screens of a level and their order, the kinds the figures count and
// the number of levels all come from these rows.
enum class Shape { Counting, BeforeAfter, Cloud, FillIn };
struct ScreenRow {
  int level = 0;
  char letter = 'A';
  std::string kind;  // one of stats::kinds()
  // A screen that asks another kind at one of its questions (level 1 screen B asks for the
  // number after at its second): that question's number and kind.
  int otherQuestion = 0;
  std::string otherKind;
  Shape shape = Shape::Cloud;
  std::optional<CloudRule> cloud;    // Shape::Cloud
  std::optional<FillInRule> fillIn;  // Shape::FillIn

  std::string name() const;  // "level<N>Screen<letter>"
  int number() const { return letter - 'A' + 1; }  // the screen's number in its level, A = 1
};

// Every row: the game's by level and then letter, any added later after them. Rows never
// move: a reference to one stays good.
const std::deque<ScreenRow>& screenRows();
const ScreenRow* findScreenRow(const std::string& name);
// The rows of a level, by letter.
std::vector<const ScreenRow*> levelRows(int level);
// One more screen (a level's next letter): refused, with a log line, when its name is taken,
// its level is not one of the game's, its letter does not follow the level's last one or it
// has no rule for its shape. The rule takes its name, level and number from the row.
bool addScreenRow(ScreenRow row);
// The highest level of the rows.
int levelCount();
// The kind of question a screen asks at a question; "mixed" for a name of no row.
std::string kindOf(const std::string& screenName, int questionId);

// The cloud and the fill-in rules of the rows, in the rows' order; a rule by its screen's name.
std::vector<CloudRule> cloudRules();
const CloudRule* findCloudRule(const std::string& name);
std::vector<FillInRule> fillInRules();
const FillInRule* findFillInRule(const std::string& name);

// The rows the game is made with, in no particular order and not yet named (questionRules).
std::vector<ScreenRow> gameScreenRows();

}  // namespace tf::rules
