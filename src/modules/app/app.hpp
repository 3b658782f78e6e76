#pragma once
// The application controller: start-up, routing of scene changes and overlays, the
// parental gate in front of every outbound action, the sound setting, the reset of a new
// game, the back key and the system's suspend and resume notices.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/input.hpp"
#include "modules/app/eventManager.hpp"

namespace tf {

// What a run starts with, handed over by whoever starts the game (the program's command
// line, a test): a fixed random seed, a level to open at, a sound setting for this run only.
struct StartOptions {
  std::optional<std::uint64_t> seed;
  std::optional<int> level;   // 1..8: start at that level's instructions
  std::optional<bool> sound;  // overrides the saved setting until the player chooses
  std::optional<int> player;  // 1..4: whose record this run plays
  std::optional<int> today;   // the day the facts go by (days since 1970-01-01), else the calendar's
};

// Modules that start-up or the controller call into but that live elsewhere register
// here (from the scene registry's hook table); an unset hook is skipped.
struct Hooks {
  std::function<void()> loadParticles;   // start-up: particle-effects facility, debug off
  // App::init calls these in this order, after the settings and the bus's listeners:
  std::function<void()> scoreInit;       // the score
  std::function<void()> sharingInit;     // the share e-mail
  std::function<void()> menuInitialize;  // the slide-out menu
  std::function<void()> ratingInit;      // after the first scene: counts the start, may open its prompt
  std::function<bool()> menuIsShown;     // back key
  std::function<bool()> answerInFlight;  // a fruit's answer is on its way: the question is not read again
  std::function<void()> menuHide;        // back key
  std::function<void()> onShareEmail;    // the share e-mail once its gate is solved
  std::function<void()> stopPlay;        // player switch: the level in play stops now
  std::function<void()> keepPendingEntry;    // suspend: a name being typed is kept aside
  std::function<void()> reopenPendingEntry;  // resume: and asked for again
};
Hooks& hooks();

class App {
 public:
  static constexpr double kSceneFadeMs = 200;
  static constexpr double kOverlayFadeMs = 400;

  void init();
  void initSettings();
  void initEvents();

  // The saved record's defaults, and the empty top-five table.
  static nlohmann::json defaults();
  static nlohmann::json emptyTopScores();
  // What a new game clears in a record: levels, the top five and the totals.
  static void clearProgress(nlohmann::json& record);

  void onSceneChange(const Event& e);
  void onShowOverlay(const Event& e);
  void onSoundOptionChange(const Event& e);
  void onUrlOpen(const Event& e);
  void onShareEmailRequest(const Event& e);
  void onParentalSolved(const Event& e);
  void onApplicationSuspend(const Event& e);
  void onApplicationResume(const Event& e);
  void onReset(const Event& e);
  // data: the player number 1..4. The level in play stops (its progress is already saved),
  // the other player's record is loaded and the start scene comes.
  void onPlayerSwitch(const Event& e);
  void openRatingIos(const Event& e);
  // True when the key was handled.
  bool onKeyEvent(const eng::KeyEvent& e);
  void onSystemEvent(const std::string& type);

  bool isSolved(const std::string& category) const;
  static bool isKnownCategory(const std::string& category);

  // Per category: solved in this run. Never saved.
  std::map<std::string, bool> isParentalChallengeSolved;
  // Categories whose gate is asked at every opening (the grown-ups' corner can start a
  // child's record over, and a tablet app stays alive for days): a right answer lets the
  // one held opening through and is then used up.
  static bool asksEveryTime(const std::string& category);
  std::map<std::string, bool> passOnce;
  // The event held back when the gate was last put up.
  std::optional<Event> eventAfterParental;
  std::string currentScene;
  // Set by startup().
  StartOptions startOptions;

  // Every category unsolved, nothing held (a new run; also tests).
  void resetState();

 private:
  // False (and the gate requested) when the category is still unsolved.
  bool passGate(const Event& e, const std::string& category);
  void removeListeners();
  std::vector<std::pair<std::string, ListenerId>> listeners_;
  std::optional<eng::ListenerHandle> keyHandle_, systemHandle_;
};

App& app();

// The start-up sequence is scenes/startup.hpp.

}  // namespace tf
