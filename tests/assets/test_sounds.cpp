// Checks the committed sound files: every file the game plays exists, is a
// mono 44.1 kHz MP3 that SDL_mixer decodes, lasts as long as the manifest
// says, and the voice files are trimmed and level with each other.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "modules/app/sound.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kAssets = TALLYFRUIT_SOURCE_ASSETS;

// Every file the game asks for by key: the fixed entries and one per number 0..198.
std::vector<std::string> catalogueFiles() {
    std::vector<std::string> files = {
        "sounds/snd-button-click.mp3",        "sounds/snd-jumpWalkingSqueak.mp3",
        "sounds/snd-gameAndStageStart.mp3",   "sounds/snd-correctAnswerPop.mp3",
        "sounds/snd-wrongAnswer.mp3",         "sounds/snd-giggling.mp3",
        "sounds/perfectScore.mp3",            "sounds/needsWork.mp3",
        "sounds/improvedScore.mp3",           "sounds/goodScore.mp3",
        "voiceovers/human/level1_bees.mp3",   "voiceovers/human/level1_birds.mp3",
        "voiceovers/human/level1_butterflies.mp3",
        "voiceovers/human/level1_whatnumberbefore.mp3",
        "voiceovers/human/level1_whatnumberafter.mp3",
        "voiceovers/human/level1_fillin.mp3", "voiceovers/human/plus.mp3",
        "voiceovers/human/minus.mp3",         "voiceovers/human/good_work.mp3",
        "voiceovers/human/needs_work.mp3",    "voiceovers/human/perfect_score.mp3",
        "voiceovers/human/score_improved_way_to_go.mp3",
        "voiceovers/human/parental_gate.mp3",
        "voiceovers/human/start_will_reset_scores.mp3",
        "voiceovers/human/your_total_score.mp3",
    };
    for (int level = 1; level <= 8; ++level)
        files.push_back("voiceovers/human/level_" + std::to_string(level) + ".mp3");
    for (int n = 0; n <= 198; ++n) files.push_back("voiceovers/numbers/" + std::to_string(n) + ".mp3");
    return files;
}

json loadSounds() {
    std::ifstream in(kAssets / "manifest.json");
    if (!in) return json::object();
    json doc = json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object() || !doc.contains("sounds") || !doc["sounds"].is_object()) return json::object();
    return doc["sounds"];
}

bool isVoice(const std::string& rel) { return rel.rfind("voiceovers/", 0) == 0; }

bool isShortVoice(const std::string& rel) {
    return rel.rfind("voiceovers/numbers/", 0) == 0 || rel == "voiceovers/human/plus.mp3" ||
           rel == "voiceovers/human/minus.mp3";
}

// The first MPEG audio frame header after an optional ID3v2 tag.
struct Mp3Header {
    bool found = false;
    bool mpeg1Layer3 = false;
    int sampleRate = 0;
    bool mono = false;
};

Mp3Header readMp3Header(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    size_t pos = 0;
    if (b.size() >= 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3')
        pos = 10 + ((b[6] & 0x7f) << 21 | (b[7] & 0x7f) << 14 | (b[8] & 0x7f) << 7 | (b[9] & 0x7f));
    Mp3Header h;
    for (; pos + 4 <= b.size(); ++pos) {
        if (b[pos] != 0xff || (b[pos + 1] & 0xe0) != 0xe0) continue;
        int version = (b[pos + 1] >> 3) & 3;  // 3 = MPEG-1
        int layer = (b[pos + 1] >> 1) & 3;    // 1 = Layer III
        int rateIndex = (b[pos + 2] >> 2) & 3;
        if (rateIndex == 3) continue;
        static const int rates[3] = {44100, 48000, 32000};
        h.found = true;
        h.mpeg1Layer3 = version == 3 && layer == 1;
        h.sampleRate = version == 3 ? rates[rateIndex] : 0;
        h.mono = ((b[pos + 3] >> 6) & 3) == 3;
        break;
    }
    return h;
}

// Opens the mixer once for the whole suite. Decoding needs no sound card, so
// the dummy driver is used unless the environment names another.
class SoundFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (SDL_Init(SDL_INIT_AUDIO) != 0) {
            skipReason_ = std::string("SDL audio unavailable: ") + SDL_GetError();
            return;
        }
        Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) != 0) {
            skipReason_ = std::string("mixer cannot open: ") + Mix_GetError();
            return;
        }
        Uint16 format = 0;
        Mix_QuerySpec(&rate_, &format, &channels_);
        if (format != AUDIO_S16SYS) skipReason_ = "mixer opened with an unexpected sample format";
        open_ = true;
    }
    static void TearDownTestSuite() {
        if (open_) Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open_ = false;
    }
    void SetUp() override {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
    }

    // Decoded samples of one file, mixed down to mono floats; empty if it does not decode.
    static std::vector<float> decode(const std::string& rel) {
        std::vector<float> out;
        Mix_Chunk* chunk = Mix_LoadWAV((kAssets / rel).string().c_str());
        if (!chunk) return out;
        const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        size_t frames = chunk->alen / sizeof(int16_t) / channels_;
        out.resize(frames);
        for (size_t i = 0; i < frames; ++i) {
            float sum = 0;
            for (int c = 0; c < channels_; ++c) sum += s[i * channels_ + c];
            out[i] = sum / channels_ / 32768.0f;
        }
        Mix_FreeChunk(chunk);
        return out;
    }
    static double seconds(const std::vector<float>& s) { return double(s.size()) / rate_; }

    static inline std::string skipReason_;
    static inline bool open_ = false;
    static inline int rate_ = 44100;
    static inline int channels_ = 1;
};

// Quiet at the start and end, in seconds (below -45 dBFS).
std::pair<double, double> quietEdges(const std::vector<float>& s, int rate) {
    const float gate = std::pow(10.0f, -45.0f / 20.0f);
    size_t first = 0, last = s.size();
    while (first < s.size() && std::fabs(s[first]) < gate) ++first;
    while (last > first && std::fabs(s[last - 1]) < gate) --last;
    return {double(first) / rate, double(s.size() - last) / rate};
}

// RMS of the voiced part: 1024-sample frames within 40 dB of the loudest frame.
double activeRmsDb(const std::vector<float>& s) {
    const size_t frame = 1024, hop = 512;
    std::vector<double> power;
    for (size_t i = 0; i + frame <= s.size(); i += hop) {
        double p = 0;
        for (size_t j = i; j < i + frame; ++j) p += double(s[j]) * s[j];
        power.push_back(p / frame);
    }
    if (power.empty()) return -120;
    double top = *std::max_element(power.begin(), power.end());
    double sum = 0;
    int n = 0;
    for (double p : power)
        if (p >= top * 1e-4) sum += p, ++n;
    return sum > 0 ? 10 * std::log10(sum / n) : -120;
}

}  // namespace

TEST(SoundManifest, ListsEveryCatalogueFileAndItExists) {
    json sounds = loadSounds();
    ASSERT_FALSE(sounds.empty()) << "no \"sounds\" section in " << (kAssets / "manifest.json");
    for (const auto& rel : catalogueFiles()) {
        EXPECT_TRUE(sounds.contains(rel)) << rel << " missing from the manifest";
        EXPECT_TRUE(fs::is_regular_file(kAssets / rel)) << rel << " missing";
    }
    for (auto& [rel, e] : sounds.items()) {
        ASSERT_TRUE(e.is_object() && e["duration"].is_number() && e["min"].is_number() && e["max"].is_number())
            << rel << ": needs duration, min and max";
        EXPECT_LE(e["min"].get<double>(), e["max"].get<double>()) << rel;
        // The read-aloud sums run these back to back; they must stay short.
        if (isShortVoice(rel)) {
            EXPECT_LE(e["max"].get<double>(), 1.2) << rel;
        }
    }
}

TEST(SoundManifest, AllSoundFitsTheBudget) {
    std::uintmax_t total = 0;
    for (const char* dir : {"sounds", "voiceovers"})
        if (fs::is_directory(kAssets / dir))
            for (const auto& f : fs::recursive_directory_iterator(kAssets / dir))
                if (f.is_regular_file()) total += f.file_size();
    EXPECT_GT(total, 0u);
    EXPECT_LT(total, 12u * 1000 * 1000) << "all sound together must stay under 12 MB";
}

TEST(SoundManifest, FilesAreMonoMp3At44100) {
    json sounds = loadSounds();
    for (auto& [rel, e] : sounds.items()) {
        Mp3Header h = readMp3Header(kAssets / rel);
        ASSERT_TRUE(h.found) << rel << ": no MPEG audio frame";
        EXPECT_TRUE(h.mpeg1Layer3) << rel << ": not MPEG-1 Layer III";
        EXPECT_EQ(h.sampleRate, 44100) << rel;
        EXPECT_TRUE(h.mono) << rel;
    }
}

TEST_F(SoundFiles, EveryFileDecodesWithinItsRange) {
    json sounds = loadSounds();
    ASSERT_FALSE(sounds.empty());
    for (auto& [rel, e] : sounds.items()) {
        std::vector<float> s = decode(rel);
        ASSERT_FALSE(s.empty()) << rel << " does not decode: " << Mix_GetError();
        double d = seconds(s);
        EXPECT_GE(d, e["min"].get<double>()) << rel;
        EXPECT_LE(d, e["max"].get<double>()) << rel;
        // The manifest is written from the same files; a drift means it is stale.
        EXPECT_NEAR(d, e["duration"].get<double>(), 0.02) << rel;
    }
}

TEST_F(SoundFiles, VoiceIsTrimmedAndLevelled) {
    std::map<std::string, double> level;
    json sounds = loadSounds();
    for (auto& [rel, e] : sounds.items()) {
        if (!isVoice(rel)) continue;
        std::vector<float> s = decode(rel);
        ASSERT_FALSE(s.empty()) << rel;
        auto [lead, tail] = quietEdges(s, rate_);
        EXPECT_LE(lead, 0.030) << rel << ": leading silence";
        EXPECT_LE(tail, 0.030) << rel << ": trailing silence";
        level[rel] = activeRmsDb(s);
    }
    ASSERT_GT(level.size(), 200u);
    std::vector<double> v;
    for (auto& [rel, db] : level) v.push_back(db);
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    double median = v[v.size() / 2];
    for (auto& [rel, db] : level) EXPECT_NEAR(db, median, 2.0) << rel << " is louder or softer than the rest";
}

TEST_F(SoundFiles, SumReadAloudSoundsLikeOneSentence) {
    // 12+3-4 is read as five files in a row.
    double total = 0;
    for (const char* rel : {"voiceovers/numbers/12.mp3", "voiceovers/human/plus.mp3", "voiceovers/numbers/3.mp3",
                            "voiceovers/human/minus.mp3", "voiceovers/numbers/4.mp3"}) {
        std::vector<float> s = decode(rel);
        ASSERT_FALSE(s.empty()) << rel;
        total += seconds(s);
    }
    EXPECT_LT(total, 3.5);
}

TEST_F(SoundFiles, StartTuneLoopsWithoutAClick) {
    std::vector<float> s = decode("sounds/snd-gameAndStageStart.mp3");
    ASSERT_GT(s.size(), size_t(rate_));
    // The jump from the last sample back to the first must look like any other
    // step inside the tune, not like a cut.
    std::vector<float> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
    float p999 = steps[steps.size() * 999 / 1000];
    float seam = std::fabs(s.front() - s.back());
    EXPECT_LE(seam, p999) << "seam step " << seam << " against 99.9th percentile " << p999;
    // No gap either: the tune sounds right up to the end and from the very start.
    auto rms = [&](size_t from, size_t n) {
        double sum = 0;
        for (size_t i = from; i < from + n; ++i) sum += double(s[i]) * s[i];
        return std::sqrt(sum / n);
    };
    size_t window = rate_ / 20;
    double whole = rms(0, s.size());
    EXPECT_GT(rms(0, window), 0.1 * whole);
    EXPECT_GT(rms(s.size() - window, window), 0.1 * whole);
}

// ---- pace of what is read aloud --------------------------------------------------------

namespace {

// The longest stretch (seconds) inside a clip, away from its ends, where every 10 ms frame is
// more than 35 dB below the clip's speaking level: the breath between two sentences.
double longestInnerPause(const std::vector<float>& s, int rate) {
    const size_t win = static_cast<size_t>(rate / 100);
    const double level = std::pow(10.0, activeRmsDb(s) / 10);
    size_t run = 0, longest = 0;
    for (size_t i = 0; i + win <= s.size(); i += win) {
        double p = 0;
        for (size_t j = i; j < i + win; ++j) p += double(s[j]) * s[j];
        run = p / win < level * 3e-4 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return double(longest * win) / rate;
}

// Sentences of a line: each ends in ". ", "! ", "? " (or the Devanagari danda, the Arabic
// question mark) or at the end; Chinese full-width ends ("\uff01", "\uff1f", "\u3002") need no space after.
size_t sentencesIn(const std::string& text) {
    size_t n = 0;
    auto ends = [&](size_t i) { return i == text.size() || text[i] == ' '; };
    for (size_t i = 0; i < text.size(); ++i) {
        if ((text[i] == '.' || text[i] == '!' || text[i] == '?') && ends(i + 1)) ++n;
        for (const char* mark : {"\u0964", "\u061f"})
            if (text.compare(i, std::strlen(mark), mark) == 0 && ends(i + std::strlen(mark))) ++n;
        for (const char* mark : {"\uff01", "\uff1f", "\u3002"})
            if (text.compare(i, std::strlen(mark), mark) == 0) ++n;
    }
    return std::max<size_t>(n, 1);
}

// How many times as quickly the quick set says 0..99 as the number set: their lengths' ratio.
double quickSetPace(const json& sounds, const std::string& prefix) {
    double numbers = 0, quick = 0;
    for (int n = 0; n <= 99; ++n) {
        std::string a = prefix + "numbers/" + std::to_string(n) + ".mp3", b = prefix + "sentence/" + std::to_string(n) + ".mp3";
        if (!sounds.contains(a) || !sounds.contains(b)) return 0;
        numbers += sounds[a]["duration"].get<double>();
        quick += sounds[b]["duration"].get<double>();
    }
    return quick > 0 ? numbers / quick : 0;
}

}  // namespace

TEST(SoundManifest, FillInSentencesComeToAPaceAChildCanFollow) {
    // Sentences of every fill-in screen, read clip by clip with the game's breath between.
    const std::vector<std::vector<std::string>> table = {
        {"5", "what", "11", "14", "17"},          {"23", "what", "37", "44", "51"},
        {"23", "plus", "what", "equals", "61"},   {"48", "plus", "what", "equals", "77"},
        {"75", "minus", "what", "equals", "32"},  {"89", "minus", "what", "equals", "17"},
        {"6", "plus", "what", "minus", "9", "equals", "3"}, {"8", "minus", "what", "plus", "6", "equals", "9"},
        {"33", "minus", "what", "plus", "27", "equals", "89"}, {"12", "plus", "what", "minus", "30", "equals", "16"}};
    json sounds = loadSounds();
    auto heard = [](const std::string& w) {  // "27": "twenty seven"
        if (w.find_first_not_of("0123456789") != std::string::npos) return 1;
        int n = std::stoi(w);
        return n > 20 && n % 10 ? 2 : 1;
    };
    std::vector<double> paces;
    for (const auto& items : table) {
        double seconds = tf::Sound::kSentenceGapMs / 1000 * double(items.size() - 1);
        int words = 0;
        for (const auto& w : items) {
            std::string rel = "voiceovers/sentence/" + w + ".mp3";
            ASSERT_TRUE(sounds.contains(rel)) << rel;
            seconds += sounds[rel]["duration"].get<double>();
            words += heard(w);
        }
        paces.push_back(60 * words / seconds);
    }
    std::sort(paces.begin(), paces.end());
    double median = (paces[paces.size() / 2 - 1] + paces[paces.size() / 2]) / 2;
    EXPECT_GE(median, 130) << "words a minute, breaths included";
    EXPECT_LE(median, 150) << "words a minute, breaths included";
    EXPECT_GE(paces.front(), 95);
    EXPECT_LE(paces.back(), 185);
    // Quicker than a number said alone, but not a rush.
    double pace = quickSetPace(sounds, "voiceovers/");
    EXPECT_GT(pace, 1.3);
    EXPECT_LT(pace, 2.0);
}

TEST_F(SoundFiles, EachSentenceOfALineHasItsOwnBreath) {
    std::ifstream in(kAssets.parent_path() / "tools" / "assets" / "words.json");
    json words = json::parse(in, nullptr, false);
    if (!words.is_object() || !words["voice"].is_object()) GTEST_SKIP() << "no words table beside the assets";
    int lines = 0;
    for (auto& [key, e] : words["voice"].items()) {
        if (!e.is_object() || !e["text"].is_string() || sentencesIn(e["text"]) < 2) continue;
        std::vector<float> s = decode(e["file"]);
        ASSERT_FALSE(s.empty()) << e["file"];
        EXPECT_GE(longestInnerPause(s, rate_), 0.3) << e["file"] << ": '" << e["text"].get<std::string>() << "'";
        ++lines;
    }
    EXPECT_GE(lines, 8);
}

// ---- every other language's voice ------------------------------------------------------
// A language speaks the same clips as English, from its own files under lang/<code>/, listed
// in lang/<code>/manifest.json with the words each was made from. The languages are those of
// lang/languages.json and every lang/<code>/ folder that has a manifest with sounds, so a new
// language is held to the same checks without a line here.

namespace {

json readJson(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return json();
    return json::parse(in, nullptr, /*allow_exceptions=*/false);
}

std::vector<std::string> voicedLanguages() {
    std::vector<std::string> codes;
    json list = readJson(kAssets / "lang" / "languages.json");
    if (list.is_object() && list["languages"].is_array())
        for (const auto& l : list["languages"])
            if (l.is_object() && l["code"].is_string() && l["code"] != "en") codes.push_back(l["code"]);
    std::error_code ec;
    for (const auto& d : fs::directory_iterator(kAssets / "lang", ec)) {
        json m = readJson(d.path() / "manifest.json");
        std::string code = d.path().filename().string();
        if (m.is_object() && m["sounds"].is_object() && !m["sounds"].empty() &&
            std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

json languageSounds(const std::string& code) {
    json m = readJson(kAssets / "lang" / code / "manifest.json");
    return m.is_object() && m["sounds"].is_object() ? m["sounds"] : json::object();
}

// Vowel letters of the Latin and Cyrillic alphabets, accented ones included.
bool isVowel(char32_t c) {
    static const std::u32string plain = U"aeiouyAEIOUY\u0131\u0130\u0153\u0152"
                                        U"\u0430\u0435\u0451\u0438\u043e\u0443\u044b\u044d\u044e\u044f\u0456"
                                        U"\u0410\u0415\u0401\u0418\u041e\u0423\u042b\u042d\u042e\u042f\u0406";
    static const std::pair<char32_t, char32_t> ranges[] = {
        {0xC0, 0xC6}, {0xC8, 0xCF}, {0xD2, 0xD6}, {0xD8, 0xDD}, {0xE0, 0xE6}, {0xE8, 0xEF},
        {0xF2, 0xF6}, {0xF8, 0xFD}, {0xFF, 0xFF}, {0x100, 0x105}, {0x112, 0x11B}, {0x128, 0x12F},
        {0x14C, 0x151}, {0x168, 0x173}, {0x176, 0x178}};
    if (plain.find(c) != std::u32string::npos) return true;
    for (auto [lo, hi] : ranges)
        if (c >= lo && c <= hi) return true;
    return false;
}

// Syllables a letter of a script without vowel letters stands for, in halves: a Han
// character, kana or Hangul block is one syllable; a letter of Arabic, Devanagari and the
// like about half of one (their vowels are marks or unwritten); marks and punctuation none.
int halfSyllables(char32_t c) {
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
        (c >= 0xAC00 && c <= 0xD7AF))
        return 2;
    bool mark = (c >= 0x0300 && c <= 0x036F) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
                (c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x094F) || (c >= 0x0951 && c <= 0x0957) ||
                (c >= 0x0962 && c <= 0x0965);
    bool punctuation = (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF20) ||
                       c == 0x060C || c == 0x061F || c == 0x06D4 || c == 0xA0 || c == 0xAB || c == 0xBB || c == 0xBF ||
                       c == 0xA1;
    return c >= 0x80 && !mark && !punctuation ? 1 : 0;
}

// Syllables of a text, estimated as its groups of vowel letters (at least one); a text in a
// script without vowel letters is estimated from its letters.
int syllables(const std::string& utf8) {
    int count = 0, halves = 0;
    bool inside = false;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = utf8[i];
        int len = b < 0x80 ? 1 : b >> 5 == 6 ? 2 : b >> 4 == 14 ? 3 : 4;
        char32_t c = len == 1 ? b : b & (0x7f >> len);
        for (int k = 1; k < len && i + k < utf8.size(); ++k) c = c << 6 | (utf8[i + k] & 0x3f);
        i += len;
        bool v = isVowel(c);
        if (v && !inside) ++count;
        inside = v;
        halves += halfSyllables(c);
    }
    if (count == 0) count = (halves + 1) / 2;
    return std::max(count, 1);
}

// Between 0.06 s and 0.45 s a syllable (pauses of a sentence included), with a margin for
// words whose vowel groups and syllables differ, and 0.4 s for each breath between sentences.
bool lengthFitsWords(double seconds, const std::string& text) {
    int n = syllables(text);
    return seconds >= 0.06 * n - 0.10 && seconds <= 0.45 * n + 0.50 + 0.4 * double(sentencesIn(text) - 1);
}

std::vector<std::string> englishVoiceFiles() {
    std::vector<std::string> rels;
    json sounds = loadSounds();
    for (auto& [rel, e] : sounds.items())
        if (isVoice(rel)) rels.push_back(rel);
    return rels;
}

std::string languageName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class LanguageVoice : public SoundFiles, public ::testing::WithParamInterface<std::string> {};

}  // namespace

TEST(LanguageVoices, SyllableEstimateCountsVowelGroupsOfEveryAlphabet) {
    const std::pair<const char*, int> cases[] = {
        {"plus", 1},           {"quatre-vingt-dix-neuf", 5}, {"dziewięćdziesiąt", 4},
        {"yüz doksan", 3},     {"девяносто девять", 6},      {"één", 1},
        {"Écris ton prénom !", 5}, {"", 1},
        // Scripts without vowel letters: one a character, or one for two letters.
        {"你好吗？", 3}, {"مرحبا", 3}, {"नमस्ते", 2}};
    for (auto [text, n] : cases) EXPECT_EQ(syllables(text), n) << text;
}

TEST(LanguageVoices, SomeLanguageIsVoiced) {
    EXPECT_FALSE(voicedLanguages().empty()) << "no language under " << (kAssets / "lang") << " has a voice";
}

TEST_P(LanguageVoice, HasEveryClipEnglishHasMadeFromItsWords) {
    const std::string code = GetParam(), prefix = "lang/" + code + "/";
    json sounds = languageSounds(code);
    ASSERT_FALSE(sounds.empty()) << "no \"sounds\" in " << (kAssets / "lang" / code / "manifest.json");
    std::vector<std::string> english = englishVoiceFiles();
    ASSERT_GT(english.size(), 300u);
    std::map<std::string, std::string> numberWords;
    for (const auto& rel : english) {
        const std::string key = prefix + rel;
        ASSERT_TRUE(sounds.contains(key)) << key << " missing from the language's manifest";
        const json& e = sounds[key];
        ASSERT_TRUE(e.is_object() && e["duration"].is_number() && e["min"].is_number() && e["max"].is_number() &&
                    e["text"].is_string() && !e["text"].get<std::string>().empty())
            << key << ": needs duration, min, max and text";
        EXPECT_TRUE(fs::is_regular_file(kAssets / key)) << key << " missing";
        double d = e["duration"].get<double>();
        std::string text = e["text"];
        EXPECT_TRUE(d >= e["min"].get<double>() && d <= e["max"].get<double>()) << key << ": " << d << " s";
        EXPECT_TRUE(lengthFitsWords(d, text)) << key << ": " << d << " s for " << syllables(text) << " syllables of '"
                                              << text << "'";
        if (isShortVoice(rel)) {
            EXPECT_LE(e["max"].get<double>(), 1.2) << key;
        }
        if (rel.rfind("voiceovers/numbers/", 0) == 0) {
            // A number is spoken from its words: digits would be read as one long number.
            EXPECT_EQ(text.find_first_of("0123456789"), std::string::npos) << key << ": '" << text << "'";
            auto [it, fresh] = numberWords.emplace(text, rel);
            EXPECT_TRUE(fresh) << key << " and " << it->second << " are both '" << text << "'";
        }
    }
    for (auto& [key, e] : sounds.items()) EXPECT_EQ(key.rfind(prefix, 0), 0u) << key << " is not this language's";
}

TEST_P(LanguageVoice, ClipsSayTheTranslationsWordsAsTheyAreNow) {
    // A translation changed after its voice was made leaves clips saying the old words.
    const fs::path sources = kAssets.parent_path() / "tools" / "assets";
    json translation = readJson(sources / "lang" / (GetParam() + ".json"));
    json words = readJson(sources / "words.json");
    if (!translation.is_object() || !words.is_object()) GTEST_SKIP() << "no translation file beside the assets";
    ASSERT_TRUE(translation["voice"].is_object() && words["voice"].is_object());
    json sounds = languageSounds(GetParam());
    auto trimmed = [](std::string t) {
        t.erase(0, t.find_first_not_of(" \t\n"));
        t.erase(t.find_last_not_of(" \t\n") + 1);
        return t;
    };
    int compared = 0;
    for (auto& [key, entry] : words["voice"].items()) {
        const json& said = translation["voice"][key];
        if (!entry.is_object() || !entry["file"].is_string() || !said.is_string()) continue;
        std::vector<std::string> rels = {entry["file"].get<std::string>()};
        if (key == "plus" || key == "minus" || key == "what" || key == "equals")
            rels.push_back("voiceovers/sentence/" + key + ".mp3");
        for (const auto& rel : rels) {
            const std::string clip = "lang/" + GetParam() + "/" + rel;
            ASSERT_TRUE(sounds.contains(clip) && sounds[clip]["text"].is_string()) << clip;
            EXPECT_EQ(sounds[clip]["text"].get<std::string>(), trimmed(said.get<std::string>()))
                << clip << " was made from other words than the translation's; make its voice again";
            ++compared;
        }
    }
    EXPECT_GT(compared, 20);
}

TEST_P(LanguageVoice, ClipsDecodeAtTheirLengthLevelNeitherSilentNorClipped) {
    const std::string code = GetParam();
    json sounds = languageSounds(code);
    ASSERT_FALSE(sounds.empty());
    std::vector<double> levels;
    std::uintmax_t bytes = 0;
    for (auto& [key, e] : sounds.items()) {
        Mp3Header h = readMp3Header(kAssets / key);
        ASSERT_TRUE(h.found && h.mpeg1Layer3) << key << ": not an MPEG-1 Layer III file";
        EXPECT_TRUE(h.sampleRate == 44100 && h.mono) << key << ": not mono 44.1 kHz";
        bytes += fs::file_size(kAssets / key);
        std::vector<float> s = decode(key);
        ASSERT_FALSE(s.empty()) << key << " does not decode: " << Mix_GetError();
        EXPECT_NEAR(seconds(s), e["duration"].get<double>(), 0.02) << key;
        auto [lead, tail] = quietEdges(s, rate_);
        EXPECT_LE(std::max(lead, tail), 0.030) << key << ": silence at an end";
        float peak = 0;
        for (float x : s) peak = std::max(peak, std::fabs(x));
        EXPECT_LT(peak, 0.999f) << key << ": clipped";
        double db = activeRmsDb(s);
        EXPECT_GT(db, -30.0) << key << ": hardly any voice";
        levels.push_back(db);
    }
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    EXPECT_NEAR(levels[levels.size() / 2], -20.0, 2.0) << code << " is louder or softer than the English voice";
    EXPECT_LT(bytes, 5u * 1000 * 1000) << code << ": a language's voice stays near the English 3.4 MB";
}

TEST_P(LanguageVoice, SumsStayShortAndTheQuickSetKeepsTheEnglishPace) {
    const std::string p = "lang/" + GetParam() + "/voiceovers/";
    json sounds = languageSounds(GetParam());
    auto total = [&](std::initializer_list<const char*> rels) {
        double t = 0;
        for (const char* rel : rels) t += sounds.contains(p + rel) ? sounds[p + rel]["duration"].get<double>() : 1e9;
        return t;
    };
    EXPECT_LT(total({"numbers/12.mp3", "human/plus.mp3", "numbers/3.mp3", "human/minus.mp3", "numbers/4.mp3"}), 3.5);
    // The fill-in sentences' set is as much quicker than the language's numbers as the English
    // one is than the English numbers: the same pace, whatever the words' length.
    double english = quickSetPace(loadSounds(), "voiceovers/");
    ASSERT_GT(english, 1.0);
    EXPECT_NEAR(quickSetPace(sounds, p), english, 0.08 * english) << GetParam();
}

TEST_P(LanguageVoice, EachSentenceOfALineHasItsOwnBreath) {
    const std::string p = "lang/" + GetParam() + "/voiceovers/human/";
    json sounds = languageSounds(GetParam());
    int lines = 0;
    for (auto& [key, e] : sounds.items()) {
        if (key.rfind(p, 0) != 0 || !e["text"].is_string() || sentencesIn(e["text"]) < 2) continue;
        std::vector<float> s = decode(key);
        ASSERT_FALSE(s.empty()) << key;
        EXPECT_GE(longestInnerPause(s, rate_), 0.3) << key << ": '" << e["text"].get<std::string>() << "'";
        ++lines;
    }
    EXPECT_GE(lines, 5) << GetParam();
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LanguageVoice);
INSTANTIATE_TEST_SUITE_P(Languages, LanguageVoice, ::testing::ValuesIn(voicedLanguages()), languageName);
