#include "scenes/scene_overlay_parental.hpp"

#include <charconv>

#include "engine/engine.hpp"
#include "libs/device.hpp"
#include "libs/tableUtils.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/sound.hpp"
#include "modules/scenery/uiBackground.hpp"
#include "modules/celebrate/tweenParams.hpp"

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
  int tries = 0;
  do {
    // Once a try has turned an operator to minus it stays minus for this question.
    if (t.randomInt(1, 100) > 50) q.operatorA = -1;
    if (t.randomInt(1, 100) > 50) q.operatorB = -1;
    q.firstNumber = static_cast<long long>(t.getRandom(15, 20, true));
    q.secondNumber = static_cast<long long>(t.getRandom(1, 9, true));
    q.thirdNumber = static_cast<long long>(t.getRandom(1, 8, true));
    q.result = q.firstNumber + q.operatorA * q.secondNumber + q.operatorB * q.thirdNumber;
    ++tries;
  } while ((q.result < 1 || q.result > 19) && tries < kMaxTries);
  return q;
}

std::string SceneOverlayParental::getEquationString(const GateEquation& q) {
  auto sign = [](int op) { return op < 0 ? " - " : " + "; };
  return std::to_string(q.firstNumber) + sign(q.operatorA) + std::to_string(q.secondNumber) + sign(q.operatorB) +
         std::to_string(q.thirdNumber) + " =";
}

void SceneOverlayParental::create(eng::Scene& s) {
  auto& e = eng::engine();
  dim = uiBackground().getWholeScreenRect(s.view);
  dim->addTouchListener([](const eng::TouchEvent& ev) {
    if (ev.phase == eng::TouchPhase::Ended) sceneOverlayParental().close();
    return true;
  });

  panel = eng::newGroup(s.view);
  auto picture = eng::newImage(panel, "images/sceneParental/image.png", kPanelWidth, kPanelHeight);
  picture->setAnchor(0, 0);
  picture->x = 0;
  picture->y = 0;
  panel->x = (e.contentWidth() - kPanelWidth) / 2;
  startY = (e.contentHeight() - kPanelHeight) / 3;
  panel->y = startY;

  btnSubmit = uiButtons().get("images/uiButtons/btnSubmit", [] { sceneOverlayParental().onSubmitButton(); });
  panel->insert(btnSubmit);
  btnSubmit->x = (kPanelWidth - btnSubmit->width()) / 2;
  btnSubmit->y = kSubmitTop;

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
  answerField = std::make_shared<eng::TextField>(0, 0, 100, 80, eng::TextField::Input::Number);
  auto view = answerField->view();
  // Only there to take the keyboard; the answer shows in the question text.
  // Faintly visible on the desktop for checking the keyboard input; kept in the panel's
  // empty lower corner there so it never covers the sum.
  view->alpha = device().isSimulator ? 0.5 : 0.0;
  view->x = kPanelWidth - 100 - 40;
  view->y = 590;
  panel->insert(view);
  answerField->setListener([](const eng::TextField::Notice& n) { sceneOverlayParental().onAnswerInput(n); });
}

void SceneOverlayParental::showWill(eng::Scene& s) {
  category.clear();
  if (s.params.is_object() && s.params.contains("parentalCategory") && s.params["parentalCategory"].is_string())
    category = s.params["parentalCategory"].get<std::string>();
  startY = (eng::engine().contentHeight() - kPanelHeight) / 3;
  panel->y = startY;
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
  questionText->setText(question + "    ");
  // Centred across the screen, which is also across the panel.
  questionText->x = (kPanelWidth - questionText->width()) / 2;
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
    typed = n.text;
    // Not centred again, so the sum stays still while the answer is typed.
    questionText->setText(question + " " + typed);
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
