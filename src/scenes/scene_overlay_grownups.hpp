#pragma once
// The grown-ups' corner, behind the parental gate: per player and level the right and
// wrong answers, the share right at the first try, the median time to a right answer and
// the kinds of question missed most, as a small chart per level; the figures of every
// player saved as CSV; starting a player over (and undoing it once); the player's name,
// fruit and settings.
//
// Keys on a desktop: 1 to 4 pick a player, s switches between figures and settings, c
// saves the CSV, o starts over (return confirms), u undoes it, back closes; on the settings
// page r, a, h and p switch the four settings, n puts the cursor in the name, up and down
// pick a volume and left and right change it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "engine/input.hpp"
#include "engine/native.hpp"
#include "engine/scenes.hpp"
#include "libs/facts.hpp"
#include "libs/playStats.hpp"
#include "modules/app/sound.hpp"
#include "modules/scenery/uiButtons.hpp"

namespace tf {

struct SceneOverlayGrownups {
  static constexpr double kPanelWidth = 744, kPanelHeight = 1000;
  static constexpr double kTabTop = 108, kTabWidth = 150;
  static constexpr double kRowsTop = 262, kRowHeight = 56;
  // The next step for the grown-up, under the rows of the levels.
  static constexpr double kStepTop = kRowsTop + 8 * kRowHeight + 6, kStepHeight = 92;
  static constexpr double kStatusY = 248;  // the status line, below the tabs' highlight
  // The page's window (panel units) and its scroll: a drag of more than kScrollSlop units.
  static constexpr double kViewTop = 264, kViewBottom = kPanelHeight - 24, kScrollSlop = 14;
  std::shared_ptr<eng::Rect> scroller;
  double scrollY = 0, scrollMax = 0, scrollFrom = 0;
  bool scrolling = false;
  int scrollTouch = 0;
  bool onScrollTouch(const eng::TouchEvent& ev);
  void scrollTo(double y);
  void syncHits();
  std::vector<std::pair<std::weak_ptr<eng::DisplayObject>, bool>> scrolledAway;  // bool: was visible
  static constexpr double kBarLeft = 200, kBarWidth = 300;
  static constexpr double kButtonsTop = 815, kButtonGap = 12;
  static constexpr const char* kCsvFileName = "tallyfruit_progress.csv";
  // Beside it: every player's facts, one row each.
  static constexpr const char* kFactsCsvFileName = "tallyfruit_facts.csv";

  enum class Page { Figures, Settings };

  eng::GroupPtr panel, tabs, viewport, page, confirm;  // confirm: the start-over question or the CSV's card
  bool askingStartOver = false;
  std::shared_ptr<eng::Rect> dim, closeArea;
  std::shared_ptr<eng::Text> status;
  // The close area and the status line, made once, on the side the language reads from.
  void placeFrame();
  std::string statusText;  // what the status line reports (empty: nothing)
  std::shared_ptr<eng::TextField> nameField;
  std::optional<eng::ListenerHandle> keyHandle;
  int selected = 1;
  Page shown = Page::Figures;

  void create(eng::Scene& s);
  void showWill(eng::Scene& s);
  void hideWill(eng::Scene& s);
  void hideDid(eng::Scene& s);
  void close();

  // A player's figures as the figures page shows them, worked out when the corner opens or
  // they change (a start over, an undo, a setting), not at every draw.
  struct Figures {
    std::vector<stats::LevelFigures> levels;  // levels 1 to 8
    bool relaxed = false;
    std::vector<bool> inProgress;             // levels 1 to 8: left in the middle
    nlohmann::json stats;                     // as read, for the next step
  };
  std::map<int, Figures> figuresKept;
  const Figures& figuresOf(int player);

  void select(int player);
  void drawTabs();
  void drawPage();
  void drawFigures();
  double drawNextStep(const nlohmann::json& statsValue, double top);  // returns its bottom
  double stepTop = kStepTop, stepHeight = kStepHeight;  // the box as drawn (taller on a phone)
  // The next step's lines as drawn (tests).
  std::vector<std::shared_ptr<eng::Text>> stepLines;
  // A topic's figures in words after its lead ("step.goesWell", "step.practise"): "Practise
  // next: Adding across ten (8+5, 7+6): right first time 3 of 9", on two lines when long.
  static std::vector<std::string> stepLinesFor(const std::string& leadKey, const facts::TopicFigures& t);
  static constexpr double kStepSize = 19, kStepRoom = kPanelWidth - 28 - 44 - 20;  // drawn glyphs run a little past their measure
  void drawSettings();
  void setStatus(const std::string& text);
  // Whether the status line holds the note on the times at a readable size (else the page does).
  static bool timeNoteInStatus();

  // The device's volumes on the settings page: a slider each, dragged or set by the keys.
  struct Slider {
    Sound::Kind kind = Sound::Kind::Voice;
    std::shared_ptr<eng::Text> title, value;
    std::shared_ptr<eng::Rect> track, fill;
    std::shared_ptr<eng::Image> knob;
    std::weak_ptr<eng::Rect> area;
  };
  static constexpr double kSliderLeft = 180, kSliderWidth = 400;
  static constexpr double kLanguageWidth = 352;
  static constexpr double kRight = kPanelWidth - 28;  // where every text of a page ends
  std::shared_ptr<eng::Text> languageName;  // the language row's name, for tests
  bool switchingLanguage = false;           // a language's files are being fetched
  void drawLanguage(double top);
  // One step through the languages (-1 back, +1 on); kept per device in settings.json.
  void stepLanguage(int step);
  void useLanguage(const std::string& code);
  std::vector<Slider> sliders;
  size_t sliderIndex = 0;
  double drawVolumes(double top);  // returns the last slider's middle
  void showVolume(size_t index);
  void setVolume(size_t index, double volume);
  void markSlider();

  // The actions, each also a key.
  bool saveCsv();
  void showCsvCard(const std::string& path);
  void askStartOver();
  void startOver();
  void closeConfirm();
  bool undoStartOver();
  void toggleSetting(const std::string& name);
  // "For ages 3 to 4": relaxed play, listen first, hints and reading aloud on at once.
  void setUpForTheYoungest();
  void chooseFruit(const std::string& fruit);
  void focusName();
  void onNameInput(const eng::TextField::Notice& n);
  bool onKey(const eng::KeyEvent& k);

  // The path the CSV goes to (the data folder).
  static std::string csvPath();
  // The figures of every player who has a record, as CSV text; and their facts.
  static std::string csvText();
  static std::string factsCsvText();
};

SceneOverlayGrownups& sceneOverlayGrownups();
void makeSceneOverlayGrownups(eng::Scene& scene);

}  // namespace tf
