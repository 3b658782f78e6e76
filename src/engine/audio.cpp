#include "audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include "engine.hpp"
#include "files.hpp"
#include "log.hpp"

namespace eng {

// Every loaded sound, so that closing the mixer can free them while it still can; sounds
// held by long-lived modules must not touch the mixer after it closed.
struct SoundData;
std::set<SoundData*>& liveSounds() {
  static auto* sounds = new std::set<SoundData*>;
  return *sounds;
}

struct SoundData {
  std::string path;
  Mix_Chunk* chunk = nullptr;
  double durationMs = 0;
  SoundData() { liveSounds().insert(this); }
  ~SoundData() {
    liveSounds().erase(this);
    if (chunk) Mix_FreeChunk(chunk);
  }
  SoundData(const SoundData&) = delete;
  SoundData& operator=(const SoundData&) = delete;
};

void releaseAllSounds() {
  // Only while the mixer is open: a closed one keeps its old channel count but not the
  // channels, and halting them would read freed memory.
  int freq = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&freq, &format, &channels)) Mix_HaltChannel(-1);
  for (SoundData* s : liveSounds()) {
    if (s->chunk) Mix_FreeChunk(s->chunk);
    s->chunk = nullptr;
  }
}

namespace {

bool mixerDecodes() {
  int freq = 0, channels = 0;
  Uint16 format = 0;
  return Mix_QuerySpec(&freq, &format, &channels) != 0;
}

double chunkMs(const Mix_Chunk* c) {
  int freq = 0, channels = 0;
  Uint16 format = 0;
  if (!c || !Mix_QuerySpec(&freq, &format, &channels) || freq <= 0 || channels <= 0) return 0;
  int bytes = SDL_AUDIO_BITSIZE(format) / 8;
  return 1000.0 * c->alen / (static_cast<double>(freq) * channels * bytes);
}

Mix_Chunk* loadChunk(const std::string& rel, bool* missing) {
  std::string full = engine().files().resourcePath(rel);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) {
    *missing = true;
    return nullptr;
  }
  *missing = false;
  if (!mixerDecodes()) return nullptr;
  Mix_Chunk* c = Mix_LoadWAV(full.c_str());
  if (!c) logError("audio::load cannot decode " + rel + ": " + Mix_GetError());
  return c;
}

// ---- SDL_mixer backend ----

// Completions cross from the audio thread (a sound that ended) or from Mix_HaltChannel
// (a stop) into one queue that the main loop drains.
std::mutex g_mutex;
std::deque<std::pair<int, std::uint64_t>> g_finished;
std::atomic<std::uint64_t> g_playId[Audio::kChannels];

void onChannelFinished(int channel) {
  if (channel < 0 || channel >= Audio::kChannels) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_finished.emplace_back(channel, g_playId[channel].load());
}

class MixerAudio : public Audio {
 public:
  explicit MixerAudio(bool open) : open_(open) {
    if (open_) {
      Mix_AllocateChannels(kChannels);
      for (auto& p : g_playId) p = 0;
      Mix_ChannelFinished(onChannelFinished);
    }
  }
  ~MixerAudio() override {
    if (open_) {
      Mix_ChannelFinished(nullptr);
      Mix_HaltChannel(-1);
    }
  }

  SoundHandle load(const std::string& path) override {
    auto s = std::make_shared<SoundData>();
    s->path = path;
    bool missing = false;
    s->chunk = loadChunk(path, &missing);
    if (missing) logError("audio::load missing sound " + path);
    s->durationMs = chunkMs(s->chunk);
    return s;
  }

  int play(const SoundHandle& s, int loops, std::function<void()> onComplete) override {
    if (!open_ || !s || !s->chunk) {
      // Silent: still report completion, on the main loop.
      silent_.push_back(std::move(onComplete));
      return -1;
    }
    std::uint64_t id = ++nextPlay_;
    int ch = -1;
    {
      // The id must be in place before the channel can finish on the audio thread.
      SDL_LockAudio();
      ch = Mix_PlayChannel(-1, s->chunk, loops);
      if (ch >= 0 && ch < kChannels) g_playId[ch] = id;
      SDL_UnlockAudio();
    }
    if (ch < 0) {
      logError(std::string("audio::play no free channel: ") + Mix_GetError());
      silent_.push_back(std::move(onComplete));
      return -1;
    }
    pending_[id] = {ch, std::move(onComplete)};
    return ch;
  }

  void setVolume(int channel, double volume) override {
    if (channel < 0 || channel >= kChannels) return;
    volume_[channel] = std::clamp(volume, 0.0, 1.0);
    if (open_) Mix_Volume(channel, static_cast<int>(std::lround(volume_[channel] * MIX_MAX_VOLUME)));
  }

  double volume(int channel) const override {
    return channel >= 0 && channel < kChannels ? volume_[channel] : 1.0;
  }

  void stop(int channel) override {
    if (!open_ || channel < 0 || channel >= kChannels) return;
    forgetChannel(channel);
    Mix_HaltChannel(channel);
  }

  void stopAll() override {
    if (!open_) return;
    for (int c = 0; c < kChannels; ++c) forgetChannel(c);
    Mix_HaltChannel(-1);
  }

  bool isPlaying(int channel) const override {
    return open_ && channel >= 0 && channel < kChannels && Mix_Playing(channel);
  }
  int playingCount() const override { return open_ ? Mix_Playing(-1) : 0; }
  void setPaused(bool paused) override {
    if (!open_) return;
    if (paused)
      Mix_Pause(-1);
    else
      Mix_Resume(-1);
  }

  void pump(double) override {
    std::deque<std::pair<int, std::uint64_t>> done;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      done.swap(g_finished);
    }
    for (auto& [ch, id] : done) {
      auto it = pending_.find(id);
      if (it == pending_.end()) continue;  // stopped: no completion
      auto fn = std::move(it->second.second);
      pending_.erase(it);
      if (fn) fn();
    }
    auto silent = std::move(silent_);
    silent_.clear();
    for (auto& fn : silent)
      if (fn) fn();
  }

  double durationMs(const SoundHandle& s) const override { return s ? s->durationMs : 0; }
  std::string pathOf(const SoundHandle& s) const override { return s ? s->path : ""; }

 private:
  void forgetChannel(int ch) {
    for (auto it = pending_.begin(); it != pending_.end();)
      it = it->second.first == ch ? pending_.erase(it) : std::next(it);
  }
  bool open_;
  std::uint64_t nextPlay_ = 0;
  std::map<std::uint64_t, std::pair<int, std::function<void()>>> pending_;
  double volume_[kChannels] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::vector<std::function<void()>> silent_;
};

// ---- headless backend: each play lasts the file's real duration on the game clock ----

// Durations come from the "sounds" section of the assets' manifest.json (seconds), so a
// headless run opens no audio device. A sound the manifest does not list is decoded for
// its length, which needs the mixer: it is opened then, once (the engine picks SDL's dummy driver headless).
class HeadlessAudio : public Audio {
 public:
  explicit HeadlessAudio(std::function<bool(const std::string&)> coming) : coming_(std::move(coming)) {}
  ~HeadlessAudio() override {
    if (openedMixer_) {
      Mix_CloseAudio();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }

  SoundHandle load(const std::string& path) override {
    auto s = std::make_shared<SoundData>();
    s->path = path;
    auto it = cache_.find(path);
    if (it != cache_.end()) {
      s->durationMs = it->second;
      return s;
    }
    std::error_code ec;
    bool there = std::filesystem::is_regular_file(engine().files().resourcePath(path), ec);
    if (!there && coming_ && coming_(path)) {
      // On its way: its length is known without it; asked again once it is in.
      if (auto d = manifestMs(path))
        s->durationMs = *d;
      else
        logError("audio::load " + path + " is not in the manifest: silent until it is in");
      return s;
    }
    if (!there) {
      logError("audio::load missing sound " + path);
    } else if (auto d = manifestMs(path)) {
      s->durationMs = *d;
    } else {
      logError("audio::load " + path + " is not in the manifest: decoding it for its duration");
      s->durationMs = decodedMs(path);
    }
    cache_[path] = s->durationMs;
    return s;
  }

  int play(const SoundHandle& s, int loops, std::function<void()> onComplete) override {
    int ch = -1;
    for (int c = 0; c < kChannels; ++c)
      if (!busy_[c].active) {
        ch = c;
        break;
      }
    auto& sch = engine().scheduler();
    double dur = s ? s->durationMs : 0;
    if (ch < 0) {
      logError("audio::play no free channel");
      sch.timer(0, [fn = std::move(onComplete)] { if (fn) fn(); });
      return -1;
    }
    Slot& slot = busy_[ch];
    slot.active = true;
    slot.path = s ? s->path : "";
    std::uint64_t id = ++nextPlay_;
    slot.playId = id;
    if (loops < 0) {
      slot.timer = 0;  // until stopped
    } else {
      double total = dur * (loops + 1);
      slot.timer = sch.timer(total, [this, ch, id, fn = std::move(onComplete)] {
        if (!busy_[ch].active || busy_[ch].playId != id) return;
        busy_[ch].active = false;
        busy_[ch].timer = 0;
        if (fn) fn();
      });
    }
    return ch;
  }

  void setVolume(int channel, double volume) override {
    if (channel >= 0 && channel < kChannels) busy_[channel].volume = std::clamp(volume, 0.0, 1.0);
  }

  double volume(int channel) const override {
    return channel >= 0 && channel < kChannels ? busy_[channel].volume : 1.0;
  }

  void stop(int channel) override {
    if (channel < 0 || channel >= kChannels) return;
    Slot& s = busy_[channel];
    if (s.timer) engine().scheduler().cancelTimer(s.timer);
    s = Slot{};
  }
  void stopAll() override {
    for (int c = 0; c < kChannels; ++c) stop(c);
  }
  bool isPlaying(int channel) const override {
    return channel >= 0 && channel < kChannels && busy_[channel].active;
  }
  int playingCount() const override {
    int n = 0;
    for (auto& s : busy_) n += s.active ? 1 : 0;
    return n;
  }
  void pump(double) override {}
  double durationMs(const SoundHandle& s) const override { return s ? s->durationMs : 0; }
  std::string pathOf(const SoundHandle& s) const override { return s ? s->path : ""; }

 private:
  struct Slot {
    bool active = false;
    std::string path;
    std::uint64_t playId = 0;
    TimerId timer = 0;
    double volume = 1.0;
  };
  // A language's own files (lang/<code>/...) are listed in that language's manifest,
  // lang/<code>/manifest.json, with the same keys (paths under the assets folder).
  std::optional<double> manifestMs(const std::string& path) {
    std::string table = "manifest.json";
    if (path.rfind("lang/", 0) == 0) {
      auto slash = path.find('/', 5);
      if (slash != std::string::npos) table = path.substr(0, slash) + "/manifest.json";
    }
    if (manifestsRead_.insert(table).second) {
      std::string err;
      auto j = readJsonFile(engine().files().resourcePath(table), &err);
      if (!j) {
        logError("audio::manifest cannot read " + table + " (" + err + "): its sounds will be decoded");
      } else if (j->is_object() && j->contains("sounds") && (*j)["sounds"].is_object()) {
        for (auto& [k, v] : (*j)["sounds"].items())
          if (v.is_object() && v.contains("duration") && v["duration"].is_number() &&
              v["duration"].get<double>() >= 0)
            manifest_[k] = 1000.0 * v["duration"].get<double>();
      }
    }
    auto it = manifest_.find(path);
    if (it == manifest_.end()) return std::nullopt;
    return it->second;
  }

  double decodedMs(const std::string& path) {
    if (!mixerDecodes()) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        logError(std::string("audio::open cannot decode sounds headless: ") + Mix_GetError());
        return 0;
      }
      openedMixer_ = true;
    }
    bool missing = false;
    Mix_Chunk* c = loadChunk(path, &missing);
    double ms = chunkMs(c);
    if (c) Mix_FreeChunk(c);
    return ms;
  }

  std::function<bool(const std::string&)> coming_;
  Slot busy_[kChannels];
  std::uint64_t nextPlay_ = 0;
  std::map<std::string, double> cache_;
  std::map<std::string, double> manifest_;
  std::set<std::string> manifestsRead_;
  bool openedMixer_ = false;
};

}  // namespace

#if defined(__linux__)
// ALSA's error hook is variadic; the game has nothing to add to its lines.
extern "C" {
static void dropAlsaLine(const char*, int, const char*, int, const char*, ...) {}
}

void quietSystemSoundLog() {
  static bool done = false;
  if (done) return;
  done = true;
  // The same library SDL opens (or is linked with): its handler holds for SDL's calls too. The
  // handle stays open for the life of the program so the handler is never unloaded.
  void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!lib) return;  // no ALSA on this system: nothing prints
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&dropAlsaLine);
}
#else
void quietSystemSoundLog() {}
#endif

std::unique_ptr<Audio> makeMixerAudio(bool* opened) {
  bool ok = Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
  if (!ok) logError(std::string("audio::open no sound device, playing silently: ") + Mix_GetError());
  if (opened) *opened = ok;
  return std::make_unique<MixerAudio>(ok);
}

std::unique_ptr<Audio> makeHeadlessAudio(std::function<bool(const std::string&)> coming) {
  return std::make_unique<HeadlessAudio>(std::move(coming));
}

SoundHandle emptySound(const std::string& path) {
  auto s = std::make_shared<SoundData>();
  s->path = path;
  return s;
}

bool loadInto(const SoundHandle& s) {
  if (!s) return false;
  if (s->chunk) return true;
  bool missing = false;
  s->chunk = loadChunk(s->path, &missing);
  s->durationMs = chunkMs(s->chunk);
  return s->chunk != nullptr;
}

bool hasSamples(const SoundHandle& s) { return s && s->chunk; }

}  // namespace eng
