#pragma once
// The parental gate: a small sum that an adult must answer before the game leaves itself
// (links, the share e-mail, the store's rating page).
#include <memory>
#include <optional>
#include <string>

#include "engine/native.hpp"
#include "engine/scenes.hpp"
#include "modules/scenery/uiButtons.hpp"

namespace tf {

// A two-digit number times a one-digit number, the product from 100 to 999: arithmetic the
// game never teaches, so a child who has finished every level still needs a grown-up.
struct GateEquation {
  long long firstNumber = 0, secondNumber = 0;
  long long result = 0;
};

struct SceneOverlayParental {
  static constexpr double kPanelWidth = 684, kPanelHeight = 697;
  static constexpr double kQuestionTop = 400, kSubmitTop = 505;
  // The chalkboard's middle line: the English sum's line (69 units high) from kQuestionTop.
  static constexpr double kBoardMiddle = kQuestionTop + 69.0 / 2;
  static constexpr double kFieldWidth = 170, kFieldHeight = 84, kFieldGap = 18;
  static constexpr long long kLowest = 100, kHighest = 999;

  eng::GroupPtr panel;
  std::shared_ptr<eng::Rect> dim;
  ImageButtonPtr btnSubmit, btnClose;
  std::shared_ptr<eng::Text> questionText;
  std::shared_ptr<eng::TextField> answerField;
  double startY = 0;
  // The current opening.
  std::string category;
  long long expected = 0;
  std::string question;
  std::string typed;

  void create(eng::Scene& s);
  void showWill(eng::Scene& s);
  void showDid(eng::Scene& s);
  void createQuestionTextField();
  void createNumericField();
  static GateEquation getEquation();
  static std::string getEquationString(const GateEquation& q);
  void refreshQuestion();
  void placeQuestionAndField();
  void focusNumericField();
  void hideKeyboard();
  void onAnswerInput(const eng::TextField::Notice& n);
  bool evalAnswer();
  void onSubmitButton();
  void onCorrectAnswer();
  void onWrongAnswer();
  void close();
  // A whole number written as an optional minus and digits only; nothing otherwise
  // (also when it is too long to hold).
  static std::optional<long long> parseWhole(const std::string& text);
};

SceneOverlayParental& sceneOverlayParental();
void makeSceneOverlayParental(eng::Scene& scene);

}  // namespace tf
