#pragma once
// Hearing the question again: a tap on the question, the key "c", or a question left
// unanswered for 15 s reads the question once more, the way it was first read. A repeat is
// not an answer: it changes neither the question timer nor the score. Every repeat sends
// "question_repeat" with its cause.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scheduler.hpp"
#include "modules/app/eventManager.hpp"

namespace tf {

class QuestionRepeat {
 public:
  // Says the question (`again`: on a repeat); `done` runs once the last word of it has ended
  // by itself.
  using Reader = std::function<void(bool again, std::function<void()> done)>;
  static constexpr double kWaitMs = 15000;
  // Asks closer together than this are one.
  static constexpr double kSettleMs = 400;

  // Registers the listeners on the bus (once at start-up; calling it again starts afresh).
  void init();

  // A new question: `read` says it now and again on each repeat. `target` names the screen
  // in the "question_repeat" line. With `readNow` false the first reading waits for read()
  // (a screen that hands out its answers before it speaks).
  void ask(const std::string& target, Reader read, bool readNow = true);
  void read();
  // Reads the question again, stopping any voice still playing; `cause` is "tap", "key" or
  // "wait". False (nothing said) when no question is waiting for an answer.
  bool repeat(const std::string& cause);
  // The question is over (answered right, the level left): no more repeats.
  void clear();

  bool waiting() const { return reader_ != nullptr; }
  // Whether the question is being said now (a reading begun and neither ended nor cut off).
  bool reading() const;
  // Runs `fn` once the reading of the question now being said has ended, or at once when
  // none is (a hint's words wait for the question rather than cut it off). Dropped when
  // another question comes.
  void afterReading(std::function<void()> fn);
  // Whether a reading of the current question has been heard to its end.
  bool heard() const { return heard_; }
  // Runs after the first complete reading of each question (listen-first scoring).
  void setOnHeard(std::function<void()> fn) { onHeard_ = std::move(fn); }
  int repeats() const { return repeats_; }

 private:
  void startWait();
  void cancelWait();
  void readFor(unsigned serial, bool again);
  bool canSpeak() const;

  Reader reader_;
  std::string target_;
  unsigned serial_ = 0;
  bool heard_ = false;
  bool waitUsed_ = false;  // the 15 s repeat comes once per question
  bool reading_ = false;
  int stopsAtRead_ = 0;                // sound().stops() when the reading began
  std::function<void()> afterReading_;  // of question serial_
  int repeats_ = 0;
  std::optional<double> lastAt_;
  std::optional<eng::TimerId> wait_;
  std::function<void()> onHeard_;
  std::vector<std::pair<std::string, ListenerId>> listeners_;
  std::optional<std::uint64_t> keyHandle_;
};

QuestionRepeat& questionRepeat();

}  // namespace tf
