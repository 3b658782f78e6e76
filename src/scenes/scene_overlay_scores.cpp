/*
 * Shows the five best totals and, when the scene params bring a new one, asks for a name and saves
 * it. showWill has showRows draw the table and open the name field if needed; hideDid takes the
 * rows and field down again, while the panel from create stays. A set `position` means a name is
 * still being asked for: showDid, submitName and keepPendingEntry all test it. An entry can
 * outlive the overlay in `kept`, from which reopenPendingEntry sends the params that showRows
 * reads.
 */
#include "scenes/scene_overlay_scores.hpp"
#include "scenes/scene_overlay_frame.hpp"

#include "engine/engine.hpp"
#include "libs/device.hpp"
#include "libs/stringUtils.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/app/sound.hpp"
#include "modules/play/score.hpp"
#include "modules/scenery/mirroring.hpp"
#include "modules/celebrate/tweenParams.hpp"

namespace tf {

using nlohmann::json;

namespace {

constexpr float kRed = 190 / 255.0f, kGreen = 10 / 255.0f, kBlue = 15 / 255.0f;

// A touch that ends on the object closes the overlay; every phase is taken.
void closesOnEnd(const eng::ObjectPtr& obj) {
  obj->addTouchListener([](const eng::TouchEvent& e) {
    if (e.phase == eng::TouchPhase::Ended) sceneOverlayScores().close();
    return true;
  });
}

// Anchored at the left edge and vertical middle, so y is the centre line that rowY gives: 200 for
// row 1, 536 for row 5.
std::shared_ptr<eng::Text> rowText(const eng::GroupPtr& panel, double x, double y) {
  auto t = eng::newText(panel, "", x, y, "Chalkboard", SceneOverlayScores::kFontSize);
  t->setAnchor(0, 0.5);
  t->x = x;
  t->y = y;
  t->setFillColor(kRed, kGreen, kBlue);
  return t;
}

}  // namespace

SceneOverlayScores& sceneOverlayScores() {
  static SceneOverlayScores s;
  return s;
}

std::string SceneOverlayScores::cutUtf8(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // The text is longer than maxBytes here, so text[n] exists. Seven two-byte letters make 14
  // bytes; with a limit of 11, text[11] is the second half of the sixth letter, n steps back to 10
  // and five whole letters remain.
  size_t n = maxBytes;
  // Step back over continuation bytes (10xxxxxx) to the start of the character cut in two.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

void SceneOverlayScores::create(eng::Scene& s) {
  // Made anew for each engine (tests start fresh ones); nothing of an earlier one stays.
  valueTexts.clear();
  nameTexts.clear();
  nameField.reset();
  fieldFrame.reset();
  prompt.reset();
  btnOk.reset();
  // Zeroed without a cancel, because the id belonged to the scheduler of the earlier engine.
  promptVoiceTimer = 0;
  position.reset();
  auto frame = makeOverlayFrame(s, "images/sceneScore/image.png", kPanelWidth, kPanelHeight,
                                [] { sceneOverlayScores().close(); });
  dim = frame.dim;
  panel = frame.panel;
  // The resting height, to which hideWill returns the panel after onNameInput has moved it up.
  startY = panel->y;

  closeArea = eng::newRect(panel, 0, 0, 82, 82);
  closeArea->setAnchor(0.5, 0.5);
  closeArea->x = 465;
  closeArea->y = 55;
  closeArea->isVisible = false;
  closeArea->isHitTestable = true;
  closesOnEnd(closeArea);
}

void SceneOverlayScores::showWill(eng::Scene& s) {
  position.reset();
  // Worked out from the plain 465 at each show, so the area follows a change of language and is
  // not mirrored twice.
  closeArea->x = mirroredX(465, kPanelWidth);
  showRows(s);
  // The rows are laid out from the left; where the language reads from the right they are
  // mirrored with the panel's picture: the rank at the right, then the score, then the name.
  std::vector<eng::ObjectPtr> fresh(valueTexts.begin(), valueTexts.end());
  fresh.insert(fresh.end(), nameTexts.begin(), nameTexts.end());
  if (nameField) fresh.insert(fresh.end(), {fieldFrame, nameField->view(), prompt, btnOk});
  // hideDid removed the objects of the last show, so these are new and get mirrored once. Anything
  // kept between shows would be mirrored again.
  for (const auto& o : fresh) mirrorLayout(o, kPanelWidth, {nameField ? nameField->view() : nullptr});
}

void SceneOverlayScores::showRows(eng::Scene& s) {
  const json& params = s.params;
  const json* data = params.is_object() && params.contains("data") ? &params["data"] : nullptr;
  if (data && data->is_object()) {
    // A missing key becomes null and fails the checks below; the const references keep the
    // temporaries alive. The contains test is needed, since [] on a const object must not be given
    // an absent key.
    const json& p = data->contains("position") ? (*data)["position"] : json();
    const json& v = data->contains("value") ? (*data)["value"] : json();
    // The position must be a whole number from 1 to 5, as it indexes the row texts; 2.0 is
    // refused. The value may have a fraction, which is dropped: 1250.9 becomes 1250.
    if (p.is_number_integer() && p.get<long long>() >= 1 && p.get<long long>() <= 5 && v.is_number()) {
      int pos = p.get<int>();
      long long val = v.is_number_integer() ? v.get<long long>() : static_cast<long long>(v.get<double>());
      drawTopScores(score().getNewTopScores(pos, val, ""));
      showEditField(pos, val);
      // Reopened after a suspend: what had been typed is there again.
      if (params.contains("name") && params["name"].is_string()) {
        // Must follow showEditField, which empties both pendingName and the field.
        pendingName = cutUtf8(params["name"].get<std::string>(), kNameBytes);
        nameField->setText(pendingName);
      }
      return;
    }
    eng::logError("scene_overlay_scores::show new row not usable, showing the table: " + data->dump());
  }
  drawTopScores(score().getTopScores());
}

// Fills five rows whatever it is given: a row that is absent, incomplete or null shows "anonymous"
// and the text "0". Row i sits at index i - 1 in both the data and the text vectors.
void SceneOverlayScores::drawTopScores(const json& rows) {
  for (int i = 1; i <= 5; ++i) {
    std::string name = "anonymous";
    json shown = "0";
    if (rows.is_array() && static_cast<size_t>(i) <= rows.size()) {
      const json& row = rows[i - 1];
      if (row.is_object() && row.contains("name") && row.contains("value") && !row["name"].is_null() &&
          !row["value"].is_null()) {
        name = row["name"].is_string() ? row["name"].get<std::string>() : row["name"].dump();
        shown = row["value"];
      }
    }
    // The texts are made on the first draw of a show and reused by later ones; both vectors grow
    // together.
    if (valueTexts.size() < static_cast<size_t>(i)) {
      valueTexts.push_back(rowText(panel, kValueX, rowY(i)));
      nameTexts.push_back(rowText(panel, kNameX, rowY(i)));
    }
    nameTexts[i - 1]->setText(name);
    std::string valueText;
    if (shown.is_number()) {
      double d = shown.get<double>();
      long long n = shown.is_number_integer() ? shown.get<long long>() : static_cast<long long>(d);
      // A numeric zero leaves the score blank, unlike the text "0" that stands for a missing row.
      valueText = d == 0 ? "" : stringUtils().thousandsSeparate(n);
    } else if (shown.is_string()) {
      valueText = stringUtils().thousandsSeparate(shown.get<std::string>());
    } else {
      valueText = shown.dump();
    }
    valueTexts[i - 1]->setText(valueText);
  }
}

// Needs drawTopScores to have run, since it writes into that row's texts, and a position from 1 to
// 5. Dropping `kept` here means an entry being asked for again is not also waiting to be reopened.
void SceneOverlayScores::showEditField(int pos, long long val) {
  position = pos;
  value = val;
  pendingName.clear();
  kept.reset();
  // Written directly, because drawTopScores leaves a total of 0 blank.
  valueTexts[pos - 1]->setText(stringUtils().thousandsSeparate(val));
  nameTexts[pos - 1]->setText("");
  if (!nameField) {
    // A framed white box on the row, so a child sees where the name goes.
    fieldFrame = eng::newRect(panel, 0, 0, kFieldWidth + 6, kFieldHeight + 6);
    fieldFrame->setAnchor(0, 0);
    fieldFrame->setFillColor(0.8f, 0.52f, 0.2f);
    nameField = std::make_shared<eng::TextField>(0, 0, kFieldWidth, kFieldHeight, eng::TextField::Input::Plain);
    nameField->font = "Chalkboard";
    nameField->fontSize = kFontSize;
    nameField->box()->setFillColor(1, 1, 1, 1);
    nameField->label()->setFillColor(kRed, kGreen, kBlue);
    nameField->refresh();
    panel->insert(nameField->view());
    nameField->setListener([](const eng::TextField::Notice& n) { sceneOverlayScores().onNameInput(n); });
    // A tap on the box gives it the keyboard again.
    std::weak_ptr<eng::TextField> weak = nameField;
    // The field's own view holds this listener, so a shared pointer would keep the field alive
    // through itself.
    nameField->view()->addTouchListener([weak](const eng::TouchEvent& ev) {
      if (auto f = weak.lock(); f && ev.phase == eng::TouchPhase::Began) eng::engine().native().setKeyboardFocus(f);
      return true;
    });
    prompt = eng::newImage(panel, "images/sceneScore/textTypeYourName.png", kPromptWidth, kPromptHeight);
    prompt->setAnchor(0, 0);
    prompt->x = (kPanelWidth - kPromptWidth) / 2;
    prompt->y = kPromptTop;
    btnOk = uiButtons().get("images/uiButtons/btnOk", [] { sceneOverlayScores().submitName(); });
    panel->insert(btnOk);
    btnOk->x = (kPanelWidth - btnOk->width()) / 2;
    btnOk->y = kOkTop;
  }
  nameField->setText("");
  auto view = nameField->view();
  view->x = nameTexts[pos - 1]->x - 8;
  // The box is centred on the row: for position 3, rowY is 368 and the top is 368 - 32 = 336, or
  // 341 on Android. The frame is 6 larger each way and starts 3 further out, which leaves an even
  // border.
  view->y = rowY(pos) - kFieldHeight / 2 + (device().isAndroid ? 5 : 0);
  fieldFrame->x = view->x - 3;
  fieldFrame->y = view->y - 3;
  eng::engine().native().setKeyboardFocus(nameField);
}

void SceneOverlayScores::showDid(eng::Scene&) {
  if (!position) return;
  // Said once, after the total score has been read out.
  auto& sched = eng::engine().scheduler();
  auto tries = std::make_shared<int>(0);
  // Looks every 100 ms whether the total is still being read out. It gives way 39 times and speaks
  // at the 40th look, after about 4 seconds, even if that sound is still playing. The counter is
  // shared because the callback cannot change its own captures.
  promptVoiceTimer = sched.timer(100, [tries] {
    auto& self = sceneOverlayScores();
    // The name was submitted or the overlay closed in the meantime, so there is nothing left to
    // ask for.
    if (!self.position) {
      eng::engine().scheduler().cancelTimer(self.promptVoiceTimer);
      return;
    }
    if (sound().isPlaying("your_total_score") && ++*tries < 40) return;
    eng::engine().scheduler().cancelTimer(self.promptVoiceTimer);
    self.promptVoiceTimer = 0;
    sound().voiceOver("type_your_name");
  }, 0);
}

void SceneOverlayScores::submitName() {
  // Reached from both the OK button and the keyboard's submit. Clearing `position` afterwards
  // makes a second call close without saving again.
  if (position) score().saveNewTopScore(*position, value, pendingName);
  position.reset();
  close();
}

void SceneOverlayScores::keepPendingEntry() {
  if (position && eng::engine().scenes().overlayName() == scenes::SCENE_OVERLAY_VIEW_HIGH_SCORES)
    kept = Kept{*position, value, pendingName};
}

void SceneOverlayScores::reopenPendingEntry() {
  if (!kept) return;
  // Copied and cleared before the event goes out, so one kept entry is asked for once.
  Kept k = *kept;
  kept.reset();
  eng::logInfo("scene_overlay_scores::reopenPendingEntry the name asked for again after a suspend");
  json params = json::object();
  params["data"] = json{{"position", k.position}, {"value", k.value}};
  params["name"] = k.name;
  eventManager().dispatchEvent(events::SHOW_OVERLAY,
                               json{{"sceneName", scenes::SCENE_OVERLAY_VIEW_HIGH_SCORES}, {"params", params}});
}

void SceneOverlayScores::onNameInput(const eng::TextField::Notice& n) {
  // On a device that is not tall the panel slides up to y 10 when typing begins.
  if (n.phase == "began") {
    if (!device().isTall && panel)
      eng::engine().scheduler().tweenTo(panel, tweenParams(eng::Prop::Y, 10, 200, 0, ""));
  } else if (n.phase == "editing") {
    pendingName = cutUtf8(n.text, kNameBytes);
    // The field is rewritten only when the cut changed something. Cutting a cut name changes
    // nothing, so a notice caused by setText would end the exchange.
    if (nameField && nameField->text() != pendingName) nameField->setText(pendingName);
  } else if (n.phase == "submitted") {
    submitName();
  }
}

void SceneOverlayScores::close() { eng::engine().scenes().hideOverlay(); }

void SceneOverlayScores::hideWill(eng::Scene&) {
  if (panel && panel->y != startY) {
    // The slide may still be running and would overwrite the restored y.
    eng::engine().scheduler().cancelObject(panel.get());
    panel->y = startY;
  }
  auto& native = eng::engine().native();
  // The keyboard is let go only if this field holds it, so another field's focus is left alone.
  if (nameField && native.keyboardFocus() == nameField) native.setKeyboardFocus(nullptr);
}

// Empties everything showRows built, so that the next show makes it afresh. `kept` is left alone,
// as reopenPendingEntry may still need it.
void SceneOverlayScores::hideDid(eng::Scene&) {
  for (auto& t : valueTexts) t->removeSelf();
  for (auto& t : nameTexts) t->removeSelf();
  valueTexts.clear();
  nameTexts.clear();
  if (nameField) {
    // Detached first, so no late notice from the field reaches onNameInput during the teardown.
    nameField->setListener(nullptr);
    nameField->view()->removeSelf();
    nameField.reset();
  }
  for (auto o : std::initializer_list<eng::ObjectPtr>{fieldFrame, prompt})
    if (o) o->removeSelf();
  fieldFrame.reset();
  prompt.reset();
  if (btnOk) btnOk->clean();
  btnOk.reset();
  if (promptVoiceTimer) eng::engine().scheduler().cancelTimer(promptVoiceTimer);
  promptVoiceTimer = 0;
  position.reset();
}

void makeSceneOverlayScores(eng::Scene& scene) {
  scene.create = [](eng::Scene& s) { sceneOverlayScores().create(s); };
  scene.show = [](eng::Scene& s, eng::Phase p) {
    if (p == eng::Phase::Will) sceneOverlayScores().showWill(s);
    else sceneOverlayScores().showDid(s);
  };
  scene.hide = [](eng::Scene& s, eng::Phase p) {
    if (p == eng::Phase::Will) sceneOverlayScores().hideWill(s);
    else sceneOverlayScores().hideDid(s);
  };
}

}  // namespace tf
