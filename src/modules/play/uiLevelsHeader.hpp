#pragma once
// The level header: the menu button, the running score and the counters of wrong and
// right answers, updated from "score_updated".
#include <memory>
#include <string>

#include "engine/display.hpp"
#include "modules/app/eventManager.hpp"

namespace tf {

// A counter: an icon and its number.
class HitCounter : public eng::Group {
 public:
  void setValue(long long value);
  std::shared_ptr<eng::Image> icon;
  std::shared_ptr<eng::Text> text;
};

class UiLevelsHeader {
 public:
  // Makes the header (once per run in practice) and registers onScoreUpdated.
  eng::GroupPtr getHeader();
  std::shared_ptr<eng::Text> getCounterScore();
  std::shared_ptr<HitCounter> getCounterHits(const std::string& kind);
  void onScoreUpdated(const Event& e);
  // Header y by device: 20; 30 on Android; 20 on iPad-sized screens; 38 on tall ones.
  static double headerY();
  static std::string scoreText(long long score);

  std::shared_ptr<eng::Text> scoreLabel;
  std::shared_ptr<HitCounter> wrongCounter, correctCounter;
  // Shown while the player plays relaxed (no time bonus, no penalty).
  std::shared_ptr<eng::Image> relaxedSign;
  // The score, the sign and the counters, in the room left of the menu button: read from the
  // right, the score starts beside the button and the counters follow it to the left.
  eng::GroupPtr row;
  double rowWidth = 0;
  // The widest the score may be: it ends before the relaxed sign.
  static constexpr double kScoreRoom = 262 - 25 - 8;

 private:
  void showScore(long long score);
  ListenerId listener_ = 0, languageListener_ = 0;
  bool rowMirrored_ = false;  // laid out for a language read from the right
  long long score_ = 0;
};

UiLevelsHeader& uiLevelsHeader();

}  // namespace tf
