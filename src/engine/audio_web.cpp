// Sound in a web page. Browsers keep a page's audio muted until the first tap. Until then
// every sound "plays" on the game clock for its real length, as headless runs do, so a flow
// waiting for a sound's completion goes on in time; from the unlock on, sounds go to
// SDL_mixer. A looping sound (the start music) that began while muted starts for real at the
// unlock; a finite one just finishes its silent run.
#include "audio.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <SDL_mixer.h>

#include <map>

#include "engine.hpp"
#include "log.hpp"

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
    // The headless backend decodes through the mixer opened above and plays on the game clock.
    muted_ = makeHeadlessAudio();
    hasDevice_ = opened;
    unlocked_ = opened && tf_audio_running();
  }

  SoundHandle load(const std::string& path) override { return real_->load(path); }

  int play(const SoundHandle& s, int loops, std::function<void()> onComplete) override {
    if (unlocked_) return real_->play(s, loops, std::move(onComplete));
    int ch = muted_->play(s, loops, std::move(onComplete));
    if (ch >= 0 && loops < 0) loopsWaiting_[ch] = s;
    return ch < 0 ? ch : ch + kMutedBase;
  }

  void stop(int channel) override {
    if (channel >= kMutedBase) {
      int ch = channel - kMutedBase;
      loopsWaiting_.erase(ch);
      muted_->stop(ch);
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
    muted_->stopAll();
    real_->stopAll();
  }

  bool isPlaying(int channel) const override {
    if (channel < kMutedBase) return real_->isPlaying(channel);
    auto moved = moved_.find(channel - kMutedBase);
    return moved != moved_.end() ? real_->isPlaying(moved->second) : muted_->isPlaying(channel - kMutedBase);
  }
  int playingCount() const override { return muted_->playingCount() + real_->playingCount(); }

  void setVolume(int channel, double volume) override {
    if (channel < kMutedBase) {
      real_->setVolume(channel, volume);
      return;
    }
    muted_->setVolume(channel - kMutedBase, volume);
    auto moved = moved_.find(channel - kMutedBase);
    if (moved != moved_.end()) real_->setVolume(moved->second, volume);
  }

  double volume(int channel) const override {
    return channel < kMutedBase ? real_->volume(channel) : muted_->volume(channel - kMutedBase);
  }

  void pump(double nowMs) override {
    if (!unlocked_ && hasDevice_ && tf_audio_running()) unlock();
    muted_->pump(nowMs);
    real_->pump(nowMs);
  }

  double durationMs(const SoundHandle& s) const override { return real_->durationMs(s); }
  std::string pathOf(const SoundHandle& s) const override { return real_->pathOf(s); }

 private:
  // Channels of the muted backend are told apart from the mixer's by this offset.
  static constexpr int kMutedBase = 1000;

  void unlock() {
    unlocked_ = true;
    logInfo("audio::web sound unlocked by the first tap");
    auto loops = std::move(loopsWaiting_);
    loopsWaiting_.clear();
    for (auto& [ch, sound] : loops) {
      if (!muted_->isPlaying(ch)) continue;
      muted_->stop(ch);  // a loop never completes, so no completion is lost here
      int real = real_->play(sound, -1, nullptr);
      if (real >= 0) real_->setVolume(real, muted_->volume(ch));
      if (real >= 0) moved_[ch] = real;
    }
  }

  std::unique_ptr<Audio> real_, muted_;
  bool hasDevice_ = false, unlocked_ = false;
  std::map<int, SoundHandle> loopsWaiting_;
  std::map<int, int> moved_;  // muted channel of a loop -> the mixer channel it went on to
};

}  // namespace

std::unique_ptr<Audio> makeWebAudio() { return std::make_unique<WebAudio>(); }

}  // namespace eng

// How many sounds the mixer is playing (the page's tests: none before the unlock).
extern "C" EMSCRIPTEN_KEEPALIVE int tf_web_mixer_playing() { return Mix_Playing(-1); }

#endif
