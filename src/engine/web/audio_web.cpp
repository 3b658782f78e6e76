// Sound in a web page. Browsers keep a page's audio muted until the first tap. Until then
// every sound "plays" on the game clock for its real length, as headless runs do, so a flow
// waiting for a sound's completion goes on in time; from the unlock on, sounds go to
// SDL_mixer. A looping sound (the start music) that began while muted starts for real at the
// unlock; a finite one just finishes its silent run. A sound whose file the page has not
// fetched yet is fetched before anything else: muted, it runs for its manifest length all the
// same; heard, it starts once the file is in.
#include "engine/audio.hpp"

#include <emscripten.h>

#include <SDL_mixer.h>

#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/web.hpp"

// clang-format off
EM_JS(int, tf_audio_running, (), {
  var ctx = Module.SDL2 && Module.SDL2.audioContext;
  if (!ctx) return 0;
  return ctx.state === "running" ? 1 : 0;
});
// clang-format on

namespace eng {

namespace {

class WebAudio : public Audio {
 public:
  WebAudio() {
    bool opened = false;
    real_ = makeMixerAudio(&opened);
    // Until the unlock each sound lasts its manifest length on the game clock, as in headless
    // runs, so a seeded run goes as on the desktop; a file on its way counts the same.
    muted_ = makeHeadlessAudio([](const std::string& path) { return web::assetComing(path); });
    hasDevice_ = opened;
    unlocked_ = opened && tf_audio_running();
  }

  SoundHandle load(const std::string& path) override {
    std::error_code ec;
    // A file the page has not written yet is fetched first from now on and decoded at its play.
    if (!std::filesystem::is_regular_file(engine().files().resourcePath(path), ec) && web::assetComing(path))
      return emptySound(path);
    return real_->load(path);
  }

  int play(const SoundHandle& s, int loops, std::function<void()> onComplete) override {
    if (!unlocked_) {
      int ch = muted_->play(muted_->load(real_->pathOf(s)), loops, std::move(onComplete));
      if (ch >= 0 && loops < 0) loopsWaiting_[ch] = s;
      return ch < 0 ? ch : ch + kMutedBase;
    }
    if (s && !hasSamples(s) && !loadInto(s)) {
      if (web::assetComing(real_->pathOf(s))) {
        // Not in yet: it starts as soon as it is, and its completion follows its real end.
        int id = kWaitBase + (++lastWait_ % 1000000);
        waiting_[id] = Waiting{s, loops, std::move(onComplete), 1.0};
        return id;
      }
      missing(real_->pathOf(s));
    }
    return real_->play(s, loops, std::move(onComplete));
  }

  void stop(int channel) override {
    if (channel >= kWaitBase) {
      waiting_.erase(channel);
      if (auto it = waitedTo_.find(channel); it != waitedTo_.end()) {
        real_->stop(it->second);
        waitedTo_.erase(it);
      }
    } else if (channel >= kMutedBase) {
      int ch = channel - kMutedBase;
      loopsWaiting_.erase(ch);
      muted_->stop(ch);
      if (auto wait = movedToWait_.find(ch); wait != movedToWait_.end()) {
        int id = wait->second;
        movedToWait_.erase(wait);
        stop(id);
      }
      auto moved = moved_.find(ch);
      if (moved != moved_.end()) {
        real_->stop(moved->second);
        moved_.erase(moved);
      }
    } else {
      real_->stop(channel);
    }
  }

  void stopAll() override {
    loopsWaiting_.clear();
    moved_.clear();
    movedToWait_.clear();
    waiting_.clear();
    waitedTo_.clear();
    muted_->stopAll();
    real_->stopAll();
  }

  bool isPlaying(int channel) const override {
    if (channel >= kWaitBase) {
      if (waiting_.count(channel)) return true;
      auto it = waitedTo_.find(channel);
      return it != waitedTo_.end() && real_->isPlaying(it->second);
    }
    if (channel < kMutedBase) return real_->isPlaying(channel);
    if (auto wait = movedToWait_.find(channel - kMutedBase); wait != movedToWait_.end()) return isPlaying(wait->second);
    auto moved = moved_.find(channel - kMutedBase);
    return moved != moved_.end() ? real_->isPlaying(moved->second) : muted_->isPlaying(channel - kMutedBase);
  }
  int playingCount() const override {
    return muted_->playingCount() + real_->playingCount() + static_cast<int>(waiting_.size());
  }

  void setVolume(int channel, double volume) override {
    if (channel >= kWaitBase) {
      if (auto w = waiting_.find(channel); w != waiting_.end()) w->second.volume = volume;
      if (auto it = waitedTo_.find(channel); it != waitedTo_.end()) real_->setVolume(it->second, volume);
      return;
    }
    if (channel < kMutedBase) {
      real_->setVolume(channel, volume);
      return;
    }
    muted_->setVolume(channel - kMutedBase, volume);
    auto moved = moved_.find(channel - kMutedBase);
    if (moved != moved_.end()) real_->setVolume(moved->second, volume);
    if (auto wait = movedToWait_.find(channel - kMutedBase); wait != movedToWait_.end()) setVolume(wait->second, volume);
  }

  double volume(int channel) const override {
    if (channel >= kWaitBase) {
      if (auto w = waiting_.find(channel); w != waiting_.end()) return w->second.volume;
      auto it = waitedTo_.find(channel);
      return it != waitedTo_.end() ? real_->volume(it->second) : 1.0;
    }
    return channel < kMutedBase ? real_->volume(channel) : muted_->volume(channel - kMutedBase);
  }

  void pump(double nowMs) override {
    if (!unlocked_ && hasDevice_ && tf_audio_running()) unlock();
    startArrived();
    muted_->pump(nowMs);
    real_->pump(nowMs);
  }

  double durationMs(const SoundHandle& s) const override { return real_->durationMs(s); }
  std::string pathOf(const SoundHandle& s) const override { return real_->pathOf(s); }

 private:
  // Channels of the muted backend are told apart from the mixer's by this offset, and plays
  // waiting for their file by the next.
  static constexpr int kMutedBase = 1000;
  static constexpr int kWaitBase = 1000000;

  struct Waiting {
    SoundHandle sound;
    int loops;
    std::function<void()> onComplete;
    double volume;
  };

  void missing(const std::string& path) {
    if (warned_.insert(path).second) logError("audio::load missing sound " + path);
  }

  // Plays whose file came in start now; one the page could not fetch ends at once, silent.
  void startArrived() {
    for (auto it = waitedTo_.begin(); it != waitedTo_.end();)
      it = real_->isPlaying(it->second) ? std::next(it) : waitedTo_.erase(it);
    if (waiting_.empty()) return;
    std::vector<int> ready;
    for (auto& [id, w] : waiting_)
      if (loadInto(w.sound) || !web::assetComing(real_->pathOf(w.sound))) ready.push_back(id);
    for (int id : ready) {
      auto it = waiting_.find(id);
      if (it == waiting_.end()) continue;  // stopped by an earlier one's completion
      Waiting w = std::move(it->second);
      waiting_.erase(it);
      if (!hasSamples(w.sound)) missing(real_->pathOf(w.sound));
      int ch = real_->play(w.sound, w.loops, std::move(w.onComplete));
      if (ch >= 0) {
        real_->setVolume(ch, w.volume);
        waitedTo_[id] = ch;
      }
    }
  }

  void unlock() {
    unlocked_ = true;
    logInfo("audio::web sound unlocked by the first tap");
    auto loops = std::move(loopsWaiting_);
    loopsWaiting_.clear();
    for (auto& [ch, sound] : loops) {
      if (!muted_->isPlaying(ch)) continue;
      double volume = muted_->volume(ch);
      muted_->stop(ch);  // a loop never completes, so no completion is lost here
      if (!loadInto(sound) && web::assetComing(real_->pathOf(sound))) {
        // Its file is not in yet (the start music comes after the start screen): it starts
        // as soon as it is, as any sound on its way does.
        int id = kWaitBase + (++lastWait_ % 1000000);
        waiting_[id] = Waiting{sound, -1, nullptr, volume};
        movedToWait_[ch] = id;
        continue;
      }
      int real = real_->play(sound, -1, nullptr);
      if (real >= 0) real_->setVolume(real, volume);
      if (real >= 0) moved_[ch] = real;
    }
  }

  std::unique_ptr<Audio> real_, muted_;
  bool hasDevice_ = false, unlocked_ = false;
  std::map<int, SoundHandle> loopsWaiting_;
  std::map<int, int> moved_;  // muted channel of a loop -> the mixer channel it went on to
  std::map<int, int> movedToWait_;  // ... or the play that waits for its file
  std::map<int, Waiting> waiting_;  // plays whose file is on its way, by their own channel
  std::map<int, int> waitedTo_;     // ... and the mixer channel each went on to
  int lastWait_ = 0;
  std::set<std::string> warned_;
};

}  // namespace

std::unique_ptr<Audio> makeWebAudio() { return std::make_unique<WebAudio>(); }

}  // namespace eng

// How many sounds the mixer is playing (the page's tests: none before the unlock).
extern "C" EMSCRIPTEN_KEEPALIVE int tf_web_mixer_playing() { return Mix_Playing(-1); }
