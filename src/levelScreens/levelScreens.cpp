/*
 * Turns a screen's name into its one shared screen object. The name is looked up in the screens'
 * table, the row's shape chooses the class, and the object is kept in a map, so later calls get
 * the same one with whatever state it holds by then. The list of names is built from the same
 * table, level by level. The short functions at the end go through the same lookup and so share
 * those objects.
 */
#include "levelScreens/levelScreens.hpp"

#include <map>

#include "engine/log.hpp"
#include "levelScreens/screenRows.hpp"

namespace tf {

namespace {

// Counting and before/after screens take the whole row, while cloud and fill-in screens take only
// the rule inside it. A row whose rule is not set gives nullptr, as an unknown name does, and
// levelScreen reports both in the same way.
QuestionScreenPtr make(const std::string& name) {
  const rules::ScreenRow* row = rules::findScreenRow(name);
  if (!row) return nullptr;
  switch (row->shape) {
    case rules::Shape::Counting: return std::make_shared<CountingScreen>(*row);
    case rules::Shape::BeforeAfter: return std::make_shared<BeforeAfterScreen>(*row);
    case rules::Shape::Cloud: return row->cloud ? std::make_shared<CloudScreen>(*row->cloud) : nullptr;
    case rules::Shape::FillIn: return row->fillIn ? std::make_shared<FillInScreen>(*row->fillIn) : nullptr;
  }
  return nullptr;
}

}  // namespace

const std::vector<std::string>& levelScreenNames() {
  // Made again when a row has been added since.
  static std::vector<std::string> names;
  // The number of rows is what tells an old list from a current one. Callers hold a reference to
  // this one static list, so a rebuild changes what they see.
  if (names.size() != rules::screenRows().size()) {
    names.clear();
    for (int level = 1; level <= rules::levelCount(); ++level)
      for (const rules::ScreenRow* row : rules::levelRows(level)) names.push_back(row->name());
  }
  return names;
}

QuestionScreenPtr levelScreen(const std::string& name) {
  static std::map<std::string, QuestionScreenPtr> made;
  auto it = made.find(name);
  if (it != made.end()) return it->second;
  QuestionScreenPtr screen = make(name);
  // A failed lookup is logged but not stored, so a name whose row is added later can still be
  // found.
  if (!screen) {
    eng::logError("levelScreens::levelScreen no screen named " + name);
    return nullptr;
  }
  made[name] = screen;
  return screen;
}

QuestionScreenPtr level1ScreenA() { return levelScreen("level1ScreenA"); }
QuestionScreenPtr level1ScreenB() { return levelScreen("level1ScreenB"); }
QuestionScreenPtr level1ScreenC() { return levelScreen("level1ScreenC"); }
QuestionScreenPtr level2ScreenA() { return levelScreen("level2ScreenA"); }
QuestionScreenPtr level2ScreenB() { return levelScreen("level2ScreenB"); }
QuestionScreenPtr level2ScreenC() { return levelScreen("level2ScreenC"); }
QuestionScreenPtr level3ScreenA() { return levelScreen("level3ScreenA"); }
QuestionScreenPtr level3ScreenB() { return levelScreen("level3ScreenB"); }
QuestionScreenPtr level3ScreenC() { return levelScreen("level3ScreenC"); }
QuestionScreenPtr level4ScreenA() { return levelScreen("level4ScreenA"); }
QuestionScreenPtr level4ScreenB() { return levelScreen("level4ScreenB"); }
QuestionScreenPtr level4ScreenC() { return levelScreen("level4ScreenC"); }
QuestionScreenPtr level5ScreenA() { return levelScreen("level5ScreenA"); }
QuestionScreenPtr level5ScreenB() { return levelScreen("level5ScreenB"); }
QuestionScreenPtr level5ScreenC() { return levelScreen("level5ScreenC"); }
QuestionScreenPtr level6ScreenA() { return levelScreen("level6ScreenA"); }
QuestionScreenPtr level6ScreenB() { return levelScreen("level6ScreenB"); }
QuestionScreenPtr level6ScreenC() { return levelScreen("level6ScreenC"); }
QuestionScreenPtr level7ScreenA() { return levelScreen("level7ScreenA"); }
QuestionScreenPtr level7ScreenB() { return levelScreen("level7ScreenB"); }
QuestionScreenPtr level7ScreenC() { return levelScreen("level7ScreenC"); }
QuestionScreenPtr level8ScreenA() { return levelScreen("level8ScreenA"); }
QuestionScreenPtr level8ScreenB() { return levelScreen("level8ScreenB"); }
QuestionScreenPtr level8ScreenC() { return levelScreen("level8ScreenC"); }

}  // namespace tf
