#pragma once
// Sound playback on channels. A sound that ends by itself reports completion (delivered on
// the main loop); a sound that is stopped does not report: a cut-off flow is abandoned.
#include <functional>
#include <memory>
#include <string>

namespace eng {

struct SoundData;
using SoundHandle = std::shared_ptr<SoundData>;

class Audio {
 public:
  virtual ~Audio() = default;
  // Load a file relative to the assets folder. A missing file gives a silent sound that
  // still reports completion (logged once).
  virtual SoundHandle load(const std::string& path) = 0;
  // Play once plus `loops` repeats (-1 = until stopped). Returns the channel.
  virtual int play(const SoundHandle& s, int loops, std::function<void()> onComplete) = 0;
  virtual void stop(int channel) = 0;
  virtual void stopAll() = 0;
  virtual bool isPlaying(int channel) const = 0;
  // Loudness of what plays on a channel, 0 (silent) to 1 (as recorded); set after play.
  virtual void setVolume(int channel, double volume) = 0;
  virtual double volume(int channel) const = 0;
  virtual int playingCount() const = 0;
  // Deliver completions that are due (called by the engine on the main loop).
  virtual void pump(double nowMs) = 0;
  // Duration of one play in ms (0 for a silent or unknown sound).
  virtual double durationMs(const SoundHandle& s) const = 0;
  virtual std::string pathOf(const SoundHandle& s) const = 0;
  // Hold every playing sound where it is (the window was minimised) and go on later.
  virtual void setPaused(bool paused) { (void)paused; }
  static constexpr int kChannels = 24;
};

// Frees every loaded sound's samples (before the mixer closes); handles stay valid and silent.
void releaseAllSounds();
std::unique_ptr<Audio> makeMixerAudio(bool* opened);  // SDL mixer; silent fallback if no device
// Called before the sound device is first asked for: the system's sound library (ALSA) prints its
// own lines to stderr when there is no sound card; the game's one-line notice says it instead.
void quietSystemSoundLog();
// Plays in virtual time. `coming` names files that are not there yet but will be (the web
// page fetches them): they play for their manifest duration with no "missing" line.
std::unique_ptr<Audio> makeHeadlessAudio(std::function<bool(const std::string&)> coming = nullptr);
// A sound whose file is on its way: silent until loadInto decodes the file into it (the
// mixer must be open); false while the file is still missing or cannot be decoded.
SoundHandle emptySound(const std::string& path);
bool loadInto(const SoundHandle& s);
bool hasSamples(const SoundHandle& s);
// The browser: the mixer once the page may sound, game-clock plays until then (web/audio_web.cpp).
std::unique_ptr<Audio> makeWebAudio();

}  // namespace eng
