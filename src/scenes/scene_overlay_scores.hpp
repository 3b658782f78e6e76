#pragma once
// The top-five table of total scores on a panel over the current scene; when a new total
// has just entered the table, a name field over its row takes the player's name.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/native.hpp"
#include "engine/scenes.hpp"
#include "engine/scheduler.hpp"
#include "modules/scenery/uiButtons.hpp"

namespace tf {

struct SceneOverlayScores {
  static constexpr double kPanelWidth = 577, kPanelHeight = 666;
  static constexpr double kValueX = 80, kNameX = 210;
  static constexpr double kFirstRowY = 200, kRowStep = 84;
  static constexpr double kFieldWidth = 300, kFieldHeight = 64;
  static constexpr double kPromptWidth = 400, kPromptHeight = 56, kPromptTop = 100;
  static constexpr double kOkTop = 568;
  static constexpr double kFontSize = 42;
  static constexpr size_t kNameBytes = 11;

  eng::GroupPtr panel;
  std::shared_ptr<eng::Rect> dim, closeArea;
  void showRows(eng::Scene& s);  // the five rows, with the name box on a new top score's
  std::vector<std::shared_ptr<eng::Text>> valueTexts, nameTexts;  // one per row, while shown
  std::shared_ptr<eng::TextField> nameField;
  std::shared_ptr<eng::Rect> fieldFrame;
  std::shared_ptr<eng::Image> prompt;
  ImageButtonPtr btnOk;
  eng::TimerId promptVoiceTimer = 0;
  double startY = 0;
  // The new row, while a name is asked for.
  std::optional<int> position;
  long long value = 0;
  std::string pendingName;
  // A new row whose name was being typed when the app was suspended: asked for again on resume.
  struct Kept {
    int position;
    long long value;
    std::string name;
  };
  std::optional<Kept> kept;

  void create(eng::Scene& s);
  void showWill(eng::Scene& s);
  void showDid(eng::Scene& s);
  void submitName();
  void keepPendingEntry();
  void reopenPendingEntry();
  void hideWill(eng::Scene& s);
  void hideDid(eng::Scene& s);
  void drawTopScores(const nlohmann::json& rows);
  void showEditField(int position, long long value);
  void onNameInput(const eng::TextField::Notice& n);
  void close();
  // The first `maxBytes` bytes of a UTF-8 text, shortened so no character is split.
  static std::string cutUtf8(const std::string& text, size_t maxBytes);
  // Centre line of row i (1 to 5) in panel coordinates.
  static double rowY(int i) { return kFirstRowY + (i - 1) * kRowStep; }
};

SceneOverlayScores& sceneOverlayScores();
void makeSceneOverlayScores(eng::Scene& scene);

}  // namespace tf
