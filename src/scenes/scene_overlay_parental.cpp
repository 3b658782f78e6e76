#include "scenes/scene_overlay_parental.hpp"
#include "scenes/scene_overlay_frame.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/engine.hpp"
#include "libs/device.hpp"
#include "libs/tableUtils.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/sound.hpp"
#include "modules/celebrate/tweenParams.hpp"
#include "modules/scenery/mirroring.hpp"

namespace tf {

using nlohmann::json;

SceneOverlayParental& sceneOverlayParental() {
  static SceneOverlayParental s;
  return s;
}

std::optional<long long> SceneOverlayParental::parseWhole(const std::string& text) {
  size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  if (start == text.size()) return std::nullopt;
  for (size_t i = start; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  long long n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

GateEquation SceneOverlayParental::getEquation() {
  auto& t = tableUtils();
  GateEquation q;
  // The one-digit factor first; the two-digit one is then drawn from the values whose
  // product reaches 100, so every draw is a question (99 x 9 = 891 stays below 1000).
  q.secondNumber = t.randomInt(2, 9);
  long long lowFirst = std::max<long long>(10, (kLowest + q.secondNumber - 1) / q.secondNumber);
  q.firstNumber = t.randomInt(static_cast<int>(lowFirst), 99);
  q.result = q.firstNumber * q.secondNumber;
  return q;
}

std::string SceneOverlayParental::getEquationString(const GateEquation& q) {
  return std::to_string(q.firstNumber) + " \u00d7 " + std::to_string(q.secondNumber) + " =";
}

void SceneOverlayParental::create(eng::Scene& s) {
  auto frame = makeOverlayFrame(s, "images/sceneParental/image.png", kPanelWidth, kPanelHeight,
                                [] { sceneOverlayParental().close(); }, false);
  dim = frame.dim;
  panel = frame.panel;
  startY = panel->y;

  btnSubmit = uiButtons().get("images/uiButtons/btnSubmit", [] { sceneOverlayParental().onSubmitButton(); });
  panel->insert(btnSubmit);
  btnSubmit->x = (kPanelWidth - btnSubmit->width()) / 2;
  btnSubmit->y = kSubmitTop;

  // A way out that does not depend on finding the dimmed area around the panel.
  btnClose = uiButtons().get("images/uiButtons/btnClose", [] { sceneOverlayParental().close(); });
  panel->insert(btnClose);
  btnClose->x = kPanelWidth - btnClose->width() - 18;
  btnClose->y = 16;

  createQuestionTextField();
  createNumericField();
}

void SceneOverlayParental::createQuestionTextField() {
  questionText = eng::newText(panel, "", 0, 0, "Chalkboard", 60);
  questionText->setAnchor(0, 0);
  questionText->y = kQuestionTop;
  questionText->setFillColor(1, 1, 1);
}

void SceneOverlayParental::createNumericField() {
  answerField = std::make_shared<eng::TextField>(0, 0, kFieldWidth, kFieldHeight, eng::TextField::Input::Number);
  answerField->maxBytes = 12;  // any answer fits; a pasted flood does not reach the screen
  answerField->font = "Chalkboard";
  answerField->fontSize = 56;
  answerField->box()->setFillColor(1, 1, 1, 1);
  answerField->label()->setFillColor(0.16f, 0.2f, 0.18f);
  answerField->refresh();
  panel->insert(answerField->view());
  // A tap on the box gives it the keyboard again; it is not a tap beside the panel.
  std::weak_ptr<eng::TextField> weak = answerField;
  answerField->view()->addTouchListener([weak](const eng::TouchEvent& ev) {
    if (auto f = weak.lock(); f && ev.phase == eng::TouchPhase::Began) eng::engine().native().setKeyboardFocus(f);
    return true;
  });
  answerField->setListener([](const eng::TextField::Notice& n) { sceneOverlayParental().onAnswerInput(n); });
}

void SceneOverlayParental::placeQuestionAndField() {
  // The sum and the answer box beside it, centred together on the chalkboard; the box after
  // the sum's "=" as the language reads, so at its left where it reads from the right.
  double total = questionText->width() + kFieldGap + kFieldWidth;
  const double left = std::round((kPanelWidth - total) / 2);
  questionText->x = mirroredLeft(left, questionText->width(), kPanelWidth);
  auto view = answerField->view();
  view->x = mirroredLeft(left + questionText->width() + kFieldGap, kFieldWidth, kPanelWidth);
  // Both on the board's middle line, whatever the height of the language's face.
  questionText->y = kBoardMiddle - questionText->height() / 2;
  view->y = kBoardMiddle - kFieldHeight / 2;
}

void SceneOverlayParental::showWill(eng::Scene& s) {
  category.clear();
  if (s.params.is_object() && s.params.contains("parentalCategory") && s.params["parentalCategory"].is_string())
    category = s.params["parentalCategory"].get<std::string>();
  startY = (eng::engine().contentHeight() - kPanelHeight) / 3;
  panel->y = startY;
  btnClose->x = mirroredLeft(kPanelWidth - btnClose->width() - 18, btnClose->width(), kPanelWidth);
  refreshQuestion();
  focusNumericField();
}

void SceneOverlayParental::showDid(eng::Scene&) {
  sound().stopSound();
  sound().voiceOver("parental_gate");
}

void SceneOverlayParental::refreshQuestion() {
  GateEquation q = getEquation();
  expected = q.result;
  question = getEquationString(q);
  typed.clear();
  answerField->setText("");
  questionText->setText(question);
  placeQuestionAndField();
}

void SceneOverlayParental::focusNumericField() {
  eng::engine().native().setKeyboardFocus(answerField);
  auto& sched = eng::engine().scheduler();
  if (!device().isTall) sched.tweenTo(panel, tweenParams(eng::Prop::Y, 10, 200, 0, ""));
  else sched.tweenTo(panel, tweenParams(eng::Prop::Y, startY - 100, 300, 0, ""));
}

void SceneOverlayParental::hideKeyboard() {
  if (panel && panel->y != startY) {
    eng::engine().scheduler().cancelObject(panel.get());
    panel->y = startY;
  }
  eng::engine().native().setKeyboardFocus(nullptr);
}

void SceneOverlayParental::onAnswerInput(const eng::TextField::Notice& n) {
  if (n.phase == "editing") {
    // The answer shows in its own box; the sum stays still.
    typed = n.text;
  } else if (n.phase == "submitted") {
    evalAnswer();
  }
}

bool SceneOverlayParental::evalAnswer() {
  auto answer = parseWhole(typed);
  if (answer && *answer == expected) {
    onCorrectAnswer();
    return true;
  }
  onWrongAnswer();
  return false;
}

void SceneOverlayParental::onSubmitButton() { evalAnswer(); }

void SceneOverlayParental::onCorrectAnswer() {
  std::string solved = category;
  close();
  eventManager().dispatchEvent(events::ON_PARENTAL_GATE_SOLVED, solved);
}

void SceneOverlayParental::onWrongAnswer() {
  // The same question and answer stay, so the adult can correct it.
}

void SceneOverlayParental::close() { eng::engine().scenes().hideOverlay(); }

void makeSceneOverlayParental(eng::Scene& scene) {
  scene.create = [](eng::Scene& s) { sceneOverlayParental().create(s); };
  scene.show = [](eng::Scene& s, eng::Phase p) {
    if (p == eng::Phase::Will) sceneOverlayParental().showWill(s);
    else sceneOverlayParental().showDid(s);
  };
  scene.hide = [](eng::Scene&, eng::Phase p) {
    if (p == eng::Phase::Will) sceneOverlayParental().hideKeyboard();
  };
}

}  // namespace tf
