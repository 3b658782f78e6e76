#pragma once
// One answer fruit: it takes its number from each question, speaks it when tapped and then
// reports a right or a wrong answer.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/display.hpp"
#include "engine/types.hpp"
#include "data/levelsData.hpp"
#include "modules/app/eventManager.hpp"

namespace tf {

class AnswerObject : public eng::Group {
 public:
  // Takes entry `fruitIndex` of the answers and pops in after a random short delay.
  void setValue(long long v);
  void clean();
  bool myTouchListener(const eng::TouchEvent& e);

  bool touchEnabled = true;
  long long value = 0;
  bool correct = false;
  int fruitIndex = 1;
  double designY = 0;
  double contentCentreX = 0;

  std::shared_ptr<eng::Image> image, imageFull, wrongMark;
  // A dark rim of the fruit's own colour round its whole outline, behind the picture.
  eng::GroupPtr rim;
  std::shared_ptr<eng::Text> number;

  // Whether this fruit's answer is on its way (its number or effect still sounding).
  bool answerInFlight() const { return flow_ != 0; }
  // With hints on, a wrong fruit greys out and takes no more taps until the next question;
  // after the second wrong tap of a question the right fruit glows.
  bool spent() const { return spent_; }
  bool glowing() const { return glow_ != nullptr; }

 private:
  friend std::shared_ptr<AnswerObject> generateAnswerObject(const AnswerImage&,
                                                            const std::optional<AnswerImage>&,
                                                            const AnswerPosition&, int, double);
  void onQuestionSetValues(const Event& e);
  // Plays the fruit's number (effect empty) or an effect, then goes on with `next`.
  void awaitSound(const std::string& effect, void (AnswerObject::*next)(unsigned));
  void afterCorrectNumber(unsigned wait);
  void finishCorrect(unsigned wait);
  void afterWrongNumber(unsigned wait);
  void finishWrong(unsigned wait);
  void endFlow();
  void onWrongKept();
  void clearHintLook();

  std::vector<std::pair<std::string, ListenerId>> listeners_;
  unsigned flow_ = 0;  // serial of the answer in flight, 0 when none
  unsigned nextFlow_ = 0;
  unsigned wait_ = 0;  // serial of the sound the answer waits for; stale completions are ignored
  std::string pendingKey_;
  void (AnswerObject::*pendingNext_)(unsigned) = nullptr;
  std::optional<std::uint64_t> watch_;  // per-frame check of the sound waited for
  bool cleaned_ = false;
  bool spent_ = false, tappedWrong_ = false;
  // The number on the fruit answers the practice round's question: its tap and answer are
  // the practice round's events.
  bool practice_ = false;
  int wrongTaps_ = 0;  // of the question on the fruits, while the question stays
  std::shared_ptr<eng::Group> glow_;
  std::optional<std::uint64_t> glowFrame_;
};

using AnswerObjectPtr = std::shared_ptr<AnswerObject>;

AnswerObjectPtr generateAnswerObject(const AnswerImage& answerImage,
                                     const std::optional<AnswerImage>& answerImageFull,
                                     const AnswerPosition& position, int fruitIndex,
                                     double answerObjectTextCorrectionY);

// Whether any fruit of the level has an answer in flight (taps wait until it is reported).
bool answerInFlight();

}  // namespace tf
