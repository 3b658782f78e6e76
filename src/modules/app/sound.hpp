#pragma once
// The one place where sound files are named and played: a catalogue from short keys to
// files, effects and recorded voices by key, spoken numbers, read-aloud question texts.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio.hpp"

namespace tf {

// A key missing from the catalogue is a programming error.
class SoundError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SoundEntry {
  SoundEntry() = default;
  SoundEntry(std::string path) : src(std::move(path)) {}
  std::string src;            // the English file, as the catalogue names it
  std::string file;           // the file loaded: the language's own when it has one
  eng::SoundHandle handle;    // loaded on first use, kept for the run
  std::optional<int> channel; // channel of the latest play
  std::optional<int> loops;   // overrides the caller's repeat count when set
};

class Sound {
 public:
  using Callback = std::function<void()>;

  Sound();

  // Play `key` once plus `loops` repeats (-1 = until stopped). With sound switched off,
  // nothing plays and onComplete runs at once, inside the call.
  void playSound(const std::string& key, Callback onComplete = nullptr, int loops = 0);
  void voiceOver(const std::string& key, Callback onComplete = nullptr);
  // Stops everything, then speaks the number from its own file.
  void voiceOverNumber(long number, Callback onComplete = nullptr);
  // Reads "12+3-4" as 12, plus, 3, minus, 4, each item after the previous one ended;
  // onComplete runs when the last one has ended by itself.
  void voiceOverCloudContent(const std::string& content, Callback onComplete = nullptr);
  // Reads a number sentence ("12", "plus", "what", "equals", "30") in the voice of
  // sentences, each item kSentenceGapMs after the previous one ended; stops what was playing
  // first.
  void voiceOverSentence(const std::vector<std::string>& words, Callback onComplete = nullptr);
  // 0.18 s, and the frame a completion waits for on the main loop: about 0.2 s in all.
  static constexpr double kSentenceGapMs = 180;
  // A sentence waiting between two parts goes no further (stopSound() does this too; for
  // whoever stops the audio service directly).
  void cancelSequences();
  // A sentence is between two of its parts: nothing sounds, but it is not over.
  bool betweenParts() const;
  // Counts the stops of everything that plays (stopSound(), cancelSequences()): a flow of
  // sounds started before a change of this count has been cut off.
  int stops() const { return sequence_; }

  // Three volumes of this device, 0 to 1 (1 when never set): voice-overs and spoken
  // numbers, effects, music (the start tune and the result fanfares). Kept as "volumes" in
  // the settings file beside the records; the sound switch still silences everything.
  enum class Kind { Voice, Effects, Music };
  static const char* kindName(Kind k);
  static Kind kindOf(const std::string& src);
  double volume(Kind k) const;
  void setVolume(Kind k, double volume);
  // With a played catalogue key: that key's latest play only; otherwise everything.
  void stopSound(const std::optional<std::string>& key = std::nullopt);
  // Everything but the latest plays of `key` (a button's click finishing over a scene change).
  void stopAllExcept(const std::string& key);
  // The sound was switched on again: the music of the scene (the loop asked for last and not
  // stopped since) starts again.
  void resumeMusic();
  void initSound(const std::string& key);
  // Preloads the effects that answer a touch, so their first play has no load delay.
  void initialize();

  // Whether the latest play of `key` is still sounding.
  bool isPlaying(const std::string& key) const;
  bool hasEntry(const std::string& key) const { return catalogue_.count(key) != 0; }
  const SoundEntry* entry(const std::string& key) const;
  size_t catalogueSize() const { return catalogue_.size(); }
  bool isSoundOn() const;

  // Splits a question text on "+" and "-" into numbers and the words "plus" / "minus".
  static std::vector<std::string> readAloudItems(const std::string& content);

  // Observer of every play that reaches the audio service (key, the asset file played,
  // game time); diagnostics.
  void setPlayObserver(std::function<void(const std::string&, const std::string&, double)> fn) {
    observer_ = std::move(fn);
  }

 private:
  void syncAudioBackend();
  void playKeys(std::shared_ptr<std::vector<std::string>> keys, size_t index, Callback onComplete);
  void playItems(std::shared_ptr<std::vector<std::string>> items, size_t index, Callback onComplete);
  std::map<std::string, SoundEntry> catalogue_;
  std::map<int, std::string> channelKey_;  // which key a channel played last
  std::optional<std::string> music_;       // the endless loop asked for last, until stopped
  const eng::Audio* backend_ = nullptr;  // the audio service the handles were loaded by
  std::function<void(const std::string&, const std::string&, double)> observer_;
  int language_ = -1;  // the locale's generation the handles were loaded for
  int sequence_ = 0;   // bumped when what plays is stopped: a sentence between parts ends
  std::optional<std::uint64_t> breath_;  // the timer of a sentence waiting between two parts
};

// The module, made (and its effects preloaded) on first use.
Sound& sound();

}  // namespace tf
