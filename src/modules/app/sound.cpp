/*
 * Maps short keys to sound files and plays them through the engine's audio service, loading most
 * of them on first use. Playing goes through playSound(), which, with the sound on, calls
 * syncAudioBackend() first so that handles and channels belong to the current service and
 * language. Questions and sentences are chains in which the completion callback of one part leads
 * to the next, and sequence_ tells a sentence waiting between parts that it was cut off. Channels
 * are reused, so channelKey_ and the entry's own channel must agree before a key counts as
 * sounding.
 */
#include "modules/app/sound.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "data/levelsData.hpp"
#include "engine/engine.hpp"
#include "engine/locale.hpp"
#include "libs/record.hpp"
#include "modules/app/app.hpp"

namespace tf {

namespace {

// The six "snd-" effects share one extension setting.
const std::string kEffectExtension = "mp3";

// Each name must be a catalogue key: syncAudioBackend() looks them up with at(), which throws for
// an unknown one.
const char* const kPreloaded[] = {"soundButtonClick", "correctAnswerPop", "wrongAnswer", "giggling",
                                  "soundSqueak"};

}  // namespace

Sound::Sound() {
  auto effect = [](const std::string& name) { return "sounds/snd-" + name + "." + kEffectExtension; };
  auto human = [](const std::string& name) { return "voiceovers/human/" + name + ".mp3"; };
  catalogue_ = {
      {"soundButtonClick", SoundEntry(effect("button-click"))},
      {"soundSqueak", SoundEntry(effect("jumpWalkingSqueak"))},
      {"gameStart", SoundEntry(effect("gameAndStageStart"))},
      {"correctAnswerPop", SoundEntry(effect("correctAnswerPop"))},
      {"wrongAnswer", SoundEntry(effect("wrongAnswer"))},
      {"giggling", SoundEntry(effect("giggling"))},
      {"perfectScore", SoundEntry("sounds/perfectScore.mp3")},
      {"needsWork", SoundEntry("sounds/needsWork.mp3")},
      {"improvedScore", SoundEntry("sounds/improvedScore.mp3")},
      {"goodScore", SoundEntry("sounds/goodScore.mp3")},
      {"level1_bees", SoundEntry(human("level1_bees"))},
      {"level1_birds", SoundEntry(human("level1_birds"))},
      {"level1_butterflies", SoundEntry(human("level1_butterflies"))},
      {"level1_whatnumberbefore", SoundEntry(human("level1_whatnumberbefore"))},
      {"level1_whatnumberafter", SoundEntry(human("level1_whatnumberafter"))},
      {"level1_fillin", SoundEntry(human("level1_fillin"))},
      {"plus", SoundEntry(human("plus"))},
      {"minus", SoundEntry(human("minus"))},
      {"good_work", SoundEntry(human("good_work"))},
      {"needs_work", SoundEntry(human("needs_work"))},
      {"perfect_score", SoundEntry(human("perfect_score"))},
      {"score_improved_way_to_go", SoundEntry(human("score_improved_way_to_go"))},
      {"parental_gate", SoundEntry(human("parental_gate"))},
      {"start_will_reset_scores", SoundEntry(human("start_will_reset_scores"))},
      {"your_total_score", SoundEntry(human("your_total_score"))},
      {"type_your_name", SoundEntry(human("type_your_name"))},
  };
  // The short words of a hint after a wrong tap.
  for (const char* key : {"hint_count", "hint_tenframe_add", "hint_tenframe_take", "hint_counton", "hint_countback",
                          "hint_before", "hint_after", "hint_steps", "hint_backwards"})
    catalogue_[key] = SoundEntry{human(key)};
  // Key and file are spelled differently: level 1 has the key "level1_instructions" and the file
  // "voiceovers/human/level_1.mp3".
  for (int level = 1; level <= LevelsData::kLevelCount; ++level)
    catalogue_["level" + std::to_string(level) + "_instructions"] =
        SoundEntry{human("level_" + std::to_string(level))};
}

// Brings the cached handles in line with the running engine and returns early when neither service
// nor language has changed. Before the engine is initialized it changes nothing, which is why
// callers test backend_ for null afterwards.
void Sound::syncAudioBackend() {
  if (!eng::engine().initialized()) return;
  const eng::Audio* now = &eng::engine().audio();
  if (now == backend_) {
    if (language_ != eng::locale().generation()) {
      // Another language: its voices are loaded at their next play; what plays goes on.
      language_ = eng::locale().generation();
      // Channels are kept, so a voice still sounding in the old language can be found and stopped.
      for (auto& [key, e] : catalogue_)
        if (Sound::kindOf(e.src) == Kind::Voice) e.handle.reset();
    }
    return;
  }
  // A new audio service (a fresh engine): handles and channels of the old one mean nothing.
  backend_ = now;
  language_ = eng::locale().generation();
  for (auto& [key, e] : catalogue_) {
    e.handle.reset();
    e.channel.reset();
  }
  channelKey_.clear();
  for (const char* key : kPreloaded) {
    SoundEntry& e = catalogue_.at(key);
    // The resolved path goes into file while src stays as catalogued; kindOf() is given src, so a
    // translated path cannot change a sound's kind.
    e.file = eng::locale().resolve(e.src);
    e.handle = eng::engine().audio().load(e.file);
  }
}

bool Sound::isSoundOn() const {
  // --sound on/off holds for this run until the player switches the sound in the menu.
  if (const auto& forced = app().startOptions.sound) return *forced;
  return record().isSound();
}

void Sound::initialize() {
  // Loading happens as soon as an audio service exists (now, or at the first play).
  syncAudioBackend();
}

// Loads again even when a handle is already held, with the path resolved for the current language.
// An unknown key throws; without an audio service nothing is loaded.
void Sound::initSound(const std::string& key) {
  auto it = catalogue_.find(key);
  if (it == catalogue_.end()) throw SoundError("Sound not found!");
  syncAudioBackend();
  if (!backend_) return;
  it->second.file = eng::locale().resolve(it->second.src);
  it->second.handle = eng::engine().audio().load(it->second.file);
}

void Sound::playSound(const std::string& key, Callback onComplete, int loops) {
  // A loop without end is the scene's music, also when asked for with the sound off.
  if (loops < 0 && catalogue_.count(key)) music_ = key;
  // With the sound off the callback runs before this call returns, so the parts of a chain run
  // through as nested calls. The key is looked up only after this test.
  if (!isSoundOn()) {
    if (onComplete) onComplete();
    return;
  }
  auto it = catalogue_.find(key);
  if (it == catalogue_.end()) throw SoundError("Sound not found: " + key);
  syncAudioBackend();
  if (!backend_) {
    // No audio service at all: behave as if switched off so no flow waits forever.
    if (onComplete) onComplete();
    return;
  }
  SoundEntry& e = it->second;
  // The handle is empty on a first play, and for voices after a language change. The reference `e`
  // survives the call because std::map does not move its elements.
  if (!e.handle) initSound(key);
  int repeat = e.loops ? *e.loops : loops;
  if (observer_) observer_(key, e.file, eng::engine().now());
  e.channel = eng::engine().audio().play(e.handle, repeat, std::move(onComplete));
  // The stored volume is applied at each play, so a change made while the sound was silent counts
  // too. A negative channel gets none.
  if (*e.channel >= 0) eng::engine().audio().setVolume(*e.channel, volume(kindOf(e.src)));
  // The latest key takes the channel over: if "plus" played on channel 2 and "minus" gets it next,
  // isPlaying("plus") is false although its entry still names channel 2.
  channelKey_[*e.channel] = key;
}

const char* Sound::kindName(Kind k) {
  switch (k) {
    case Kind::Voice: return "voice";
    case Kind::Effects: return "effects";
    case Kind::Music: return "music";
  }
  return "voice";
}

Sound::Kind Sound::kindOf(const std::string& src) {
  // The path decides: "voiceovers/human/plus.mp3" is a voice and "sounds/snd-giggling.mp3" an
  // effect, while "sounds/snd-gameAndStageStart.mp3" and "sounds/goodScore.mp3" fall through to
  // music.
  if (src.rfind("voiceovers/", 0) == 0) return Kind::Voice;
  // The tunes: the start of the game and of a level, and the result fanfares.
  if (src.rfind("sounds/snd-", 0) == 0 && src.find("gameAndStageStart") == std::string::npos) return Kind::Effects;
  return Kind::Music;
}

double Sound::volume(Kind k) const {
  if (!eng::engine().initialized()) return 1.0;
  const nlohmann::json& all = eng::engine().localSettings().get("volumes");
  // A missing or malformed setting counts as full volume, and a finite number out of range is
  // clamped: 1.7 gives 1, -0.2 gives 0.
  if (!all.is_object()) return 1.0;
  auto it = all.find(kindName(k));
  if (it == all.end() || !it->is_number()) return 1.0;
  double v = it->get<double>();
  return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0;
}

void Sound::setVolume(Kind k, double v) {
  if (!eng::engine().initialized()) return;
  auto& local = eng::engine().localSettings();
  // Works on a copy of the whole object so that the other kinds keep their values.
  nlohmann::json all = local.get("volumes").is_object() ? local.get("volumes") : nlohmann::json::object();
  // The finite test comes before the clamp, which would let NaN through. Rounding is to
  // hundredths: 0.456 becomes 46 / 100 = 0.46.
  all[kindName(k)] = std::round(std::clamp(std::isfinite(v) ? v : 1.0, 0.0, 1.0) * 100) / 100;
  local.set("volumes", all);
  local.save();
  // What plays now follows at once.
  for (auto& [key, e] : catalogue_)
    if (e.channel && kindOf(e.src) == k && isPlaying(key)) eng::engine().audio().setVolume(*e.channel, volume(k));
}

void Sound::voiceOver(const std::string& key, Callback onComplete) {
  playSound(key, std::move(onComplete));
}

// Number recordings enter the catalogue when first asked for: 12 gets the key "12" and
// "voiceovers/numbers/12.mp3". The stop at the start also forgets the scene's music.
void Sound::voiceOverNumber(long number, Callback onComplete) {
  stopSound();
  if (number < 0) {
    // There is no recording for a negative number; keep the caller's flow going.
    eng::logInfo("sound::voiceOverNumber no recording for " + std::to_string(number));
    if (onComplete) onComplete();
    return;
  }
  std::string key = std::to_string(number);
  if (!catalogue_.count(key)) catalogue_[key] = SoundEntry{"voiceovers/numbers/" + key + ".mp3"};
  voiceOver(key, std::move(onComplete));
}

// The text before a sign is pushed even when empty, so "-5" becomes "", "minus", "5", and an empty
// text gives one empty item. playItems() skips such items.
std::vector<std::string> Sound::readAloudItems(const std::string& content) {
  std::vector<std::string> items;
  std::string rest = content;
  for (;;) {
    size_t op = rest.find_first_of("+-");
    if (op == std::string::npos) {
      items.push_back(rest);
      return items;
    }
    items.push_back(rest.substr(0, op));
    items.push_back(rest[op] == '+' ? "plus" : "minus");
    rest = rest.substr(op + 1);
  }
}

// Plays one item and hands on a callback that calls this again with index + 1. The callback shares
// ownership of the list, which keeps it alive after voiceOverCloudContent() has returned.
void Sound::playItems(std::shared_ptr<std::vector<std::string>> items, size_t index, Callback onComplete) {
  if (index >= items->size()) {
    if (onComplete) onComplete();
    return;
  }
  const std::string& item = (*items)[index];
  auto next = [this, items, index, onComplete] { playItems(items, index + 1, onComplete); };
  if (item == "plus" || item == "minus") {
    voiceOver(item, next);
    return;
  }
  // Only plain decimal numbers have a recording; anything else is skipped with a note
  // rather than inventing a catalogue key for it.
  bool numeric = !item.empty() && item.size() <= 9 &&
                 item.find_first_not_of("0123456789") == std::string::npos;
  if (!numeric) {
    eng::logInfo("sound::voiceOverCloudContent cannot read '" + item + "'");
    next();
    return;
  }
  // At most nine digits get here, so the value fits even a 32-bit long. Leading zeros vanish:
  // "007" plays the recording of 7.
  voiceOverNumber(std::stol(item), next);
}

// Builds all keys before playing: "12" becomes "sentence_12", while "120" uses the plain key "120"
// that voiceOverNumber() uses too. Unreadable words are logged and left out; if none remain,
// onComplete runs at once.
void Sound::voiceOverSentence(const std::vector<std::string>& words, Callback onComplete) {
  stopSound();
  auto keys = std::make_shared<std::vector<std::string>>();
  for (const auto& w : words) {
    bool numeric = !w.empty() && w.size() <= 3 && w.find_first_not_of("0123456789") == std::string::npos;
    bool word = w == "plus" || w == "minus" || w == "what" || w == "equals";
    if (!numeric && !word) {
      eng::logInfo("sound::voiceOverSentence cannot read '" + w + "'");
      continue;
    }
    std::string key = "sentence_" + w;
    if (numeric && std::stoi(w) > 99) {
      key = w;  // beyond the quick set: the number's usual file
      if (!catalogue_.count(key)) catalogue_[key] = SoundEntry{"voiceovers/numbers/" + key + ".mp3"};
    } else if (!catalogue_.count(key)) {
      catalogue_[key] = SoundEntry{"voiceovers/sentence/" + w + ".mp3"};
    }
    keys->push_back(key);
  }
  playKeys(keys, 0, std::move(onComplete));
}

void Sound::playKeys(std::shared_ptr<std::vector<std::string>> keys, size_t index, Callback onComplete) {
  if (index >= keys->size()) {
    if (onComplete) onComplete();
    return;
  }
  voiceOver((*keys)[index], [this, keys, index, onComplete] {
    if (index + 1 >= keys->size()) {
      if (onComplete) onComplete();
      return;
    }
    // A short breath between the parts, so "six" and "equals" do not run into "sixty";
    // with the sound off (or no clock to wait on) the rest runs through at once.
    if (!isSoundOn() || !eng::engine().initialized()) {
      playKeys(keys, index + 1, onComplete);
      return;
    }
    // The count is copied when the gap starts and compared when it ends, so after a stop in
    // between the rest, onComplete included, does not run.
    breath_ = eng::engine().scheduler().timer(kSentenceGapMs, [this, keys, index, onComplete, sequence = sequence_] {
      if (sequence == sequence_) playKeys(keys, index + 1, onComplete);
    });
  });
}

void Sound::cancelSequences() {
  ++sequence_;
  if (breath_ && eng::engine().initialized()) eng::engine().scheduler().cancelTimer(*breath_);
  breath_.reset();
}

bool Sound::betweenParts() const {
  // breath_ still holds the id after its timer has fired, so the scheduler has to be asked whether
  // the wait is still on.
  return breath_ && eng::engine().initialized() && eng::engine().scheduler().timerActive(*breath_);
}

void Sound::voiceOverCloudContent(const std::string& content, Callback onComplete) {
  playItems(std::make_shared<std::vector<std::string>>(readAloudItems(content)), 0, std::move(onComplete));
}

// A key that is unknown or has no channel yet stops everything, as no key does. With a played key,
// the music is forgotten only if it is that key.
void Sound::stopSound(const std::optional<std::string>& key) {
  syncAudioBackend();
  if (!key) cancelSequences();
  if (key) {
    auto it = catalogue_.find(*key);
    if (it != catalogue_.end() && it->second.channel) {
      if (music_ == *key) music_.reset();
      if (backend_) eng::engine().audio().stop(*it->second.channel);
      return;
    }
  }
  music_.reset();
  if (!backend_) return;
  eng::engine().audio().stopAll();
}

// Goes by the last key of each channel, so one that `key` used earlier but another sound has now
// is stopped. resumeMusic() then has nothing to start until a new endless loop is asked for.
void Sound::stopAllExcept(const std::string& key) {
  syncAudioBackend();
  music_.reset();
  if (!backend_) return;
  auto& audio = eng::engine().audio();
  for (auto& [channel, owner] : channelKey_)
    if (owner != key && audio.isPlaying(channel)) audio.stop(channel);
}

void Sound::resumeMusic() {
  if (!music_ || !isSoundOn() || isPlaying(*music_)) return;
  // Copied because playSound() takes the key by reference and assigns music_ itself.
  std::string key = *music_;
  playSound(key, nullptr, -1);
}

bool Sound::isPlaying(const std::string& key) const {
  auto it = catalogue_.find(key);
  if (it == catalogue_.end() || !it->second.channel || !backend_) return false;
  // After a change of engine, and until the next syncAudioBackend(), the stored channels belong to
  // the old service.
  if (backend_ != &eng::engine().audio()) return false;
  int ch = *it->second.channel;
  // Channels are reused: only a channel whose latest play was this key counts.
  auto owner = channelKey_.find(ch);
  if (owner == channelKey_.end() || owner->second != key) return false;
  return eng::engine().audio().isPlaying(ch);
}

const SoundEntry* Sound::entry(const std::string& key) const {
  auto it = catalogue_.find(key);
  return it == catalogue_.end() ? nullptr : &it->second;
}

Sound& sound() {
  static Sound s;
  // The static initializer runs once. If the engine is not up by then, a later syncAudioBackend()
  // does the preloading.
  static bool initialized = (s.initialize(), true);
  (void)initialized;
  return s;
}

}  // namespace tf
