#pragma once
// The player's record as the game reads and changes it: its parts as types (a level's
// progress, the top scores, the rating's counters, the sound, the player's name and fruit),
// each read from and written to the saved JSON in record.cpp and nowhere else. `stats` and
// `grownups` are handed out as the JSON their own modules (playStats, facts, grownups) keep.
//
// The record stays one JSON document in databox (which loads, mends and writes the file), so
// entries no type names (a newer version's, another module's) are kept as they are. Every
// change marks the record; databox writes it once at the end of the engine's step, on a
// suspend, on a scene change and at exit, however many changes a step made.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tf {

// Where a screen's questions stand: "levels/<id>/screens/<n>".
struct ScreenProgress {
  std::optional<long long> currentQuestionId;
  nlohmann::json extra = nlohmann::json::object();  // entries of the screen no field names
};

// A level's progress: "levels/<id>". Each field is present or not, as in the file: a level
// that was never entered has no entry at all, and one entered by an earlier version may
// lack a field (it then reads as its fallback, and the file keeps it absent until it is set).
struct LevelProgress {
  std::optional<long long> currentScreenId, score, scorePrevious, countCorrect, countWrong;
  std::optional<std::map<std::string, ScreenProgress>> screens;  // keyed by the screen's number
  nlohmann::json extra = nlohmann::json::object();

  long long scoreOr0() const { return score.value_or(0); }
  long long scorePreviousOr0() const { return scorePrevious.value_or(0); }
  long long countCorrectOr0() const { return countCorrect.value_or(0); }
  long long countWrongOr0() const { return countWrong.value_or(0); }
  // The screen's progress, made (with the screens' record) when missing.
  ScreenProgress& screen(int number);
  const ScreenProgress* findScreen(int number) const;

  static LevelProgress fromJson(const nlohmann::json& j);
  nlohmann::json toJson() const;
};

struct TopScore {
  std::string name;
  long long value = 0;
  nlohmann::json extra = nlohmann::json::object();
};

// The rating page's counters: how many starts, at which start it is offered next, and
// whether the player has answered it ("notrated" / "rated").
struct RatingState {
  long long gameStarts = 0;
  long long nextCheck = 0;
  std::string status;
};

struct PlayerInfo {
  std::optional<std::string> name, fruit;
  nlohmann::json extra = nlohmann::json::object();
};

class Record {
 public:
  static constexpr int kTopScores = 5;

  int currentLevelId() const;  // 1 when missing or unusable
  void setCurrentLevelId(int id);

  // Sound is on unless the record says false.
  bool isSound() const;
  void setSound(bool on);

  // Each counter as `fallback` when missing or not a number (said in the log).
  RatingState rating(long long startsFallback, long long nextCheckFallback) const;
  void setRatingStarts(long long n);
  void setRatingNextCheck(long long n);
  void setRatingStatus(const std::string& status);

  void setScoreTotals(long long total, long long previous);

  // Always kTopScores rows, best first; a missing row reads as an empty one.
  std::vector<TopScore> topScores() const;
  void setTopScores(const std::vector<TopScore>& rows);
  nlohmann::json topScoresJson() const;  // as saved (the scores overlay draws it)

  // A level's progress. Reading never makes an entry: a level never entered has none
  // (nullopt). Changing one makes it when missing; `fn` edits the progress in place.
  std::optional<LevelProgress> level(int id) const;
  template <class Fn>
  void changeLevel(int id, Fn&& fn) {
    LevelProgress p = levelOrEmpty(id);
    fn(p);
    storeLevel(id, p);
  }
  const nlohmann::json& levelsJson() const;  // every level's entry as saved
  void clearLevels();

  std::optional<PlayerInfo> player() const;
  void setPlayer(const PlayerInfo& p);

  // Kept by their own modules as JSON; the mutable forms mark the record changed.
  const nlohmann::json& stats() const;
  nlohmann::json& changeStats();
  const nlohmann::json& grownups() const;
  void setGrownups(const nlohmann::json& g);

  // The whole record as saved, to read (the level chooser's stars, the players' figures).
  const nlohmann::json& document() const;
  // The record changed through a path of its own (a player switch, a start over).
  void markChanged();

 private:
  LevelProgress levelOrEmpty(int id) const;
  void storeLevel(int id, const LevelProgress& p);
};

Record& record();

// Rows as the file holds them, and back.
std::vector<TopScore> topScoresFromJson(const nlohmann::json& j);
nlohmann::json topScoresToJson(const std::vector<TopScore>& rows);
PlayerInfo playerFromJson(const nlohmann::json& j);
nlohmann::json playerToJson(const PlayerInfo& p);

}  // namespace tf
