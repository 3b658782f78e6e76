// Each grown-up's setting against the usual game, one row each: the eight levels played by
// the same seeded bot, once with the setting and once without. A row says what the setting
// changes (and checks it); with that left out, both plays must be the same, line for line
// in the trace (times included) and in the saved record.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "libs/grownups.hpp"
#include "support/programRun.hpp"

using nlohmann::json;
using namespace tftest;  // the program's runs, traces and folders

namespace {

// The bot taps 5.5 s after each question: slow enough for every question's voice to end
// (so read-aloud does not hold it back) and for the time bonus to show.
constexpr const char* kBotWaitMs = "5500";
constexpr int kSeed = 11;

struct Play {
  std::vector<json> trace;
  json record;
};
using Plays = std::map<int, Play>;  // by level

Play playLevel(int level, const json& grownups, const std::string& policy) {
  RunFolder d;
  std::ofstream(d / "databox_custom.json") << json{{"grownups", grownups}}.dump();
  std::string trace = d / "trace.jsonl";
  EXPECT_EQ(runProgram({"--headless", "--sound", "on", "--data-dir", d.path, "--seed", std::to_string(kSeed),
                        "--level", std::to_string(level), "--autoplay", policy, "--autoplay-end", "quit",
                        "--autoplay-wait", kBotWaitMs, "--run-ms", "1200000", "--trace", trace}),
            0)
      << "level " << level;
  Play p{readTrace(trace), readJson(d / "databox_custom.json")};
  if (p.record.is_object()) p.record.erase("grownups");
  return p;
}

Plays playAll(const json& grownups, const std::string& policy) {
  Plays out;
  for (int level = 1; level <= 8; ++level) out[level] = playLevel(level, grownups, policy);
  return out;
}

// The usual game, once per bot in this process.
const Plays& usualGame(const std::string& policy) {
  static std::map<std::string, Plays> cache;
  auto it = cache.find(policy);
  if (it == cache.end()) it = cache.emplace(policy, playAll(json::object(), policy)).first;
  return it->second;
}

using TraceMask = std::function<std::vector<json>(std::vector<json>)>;
using RecordMask = std::function<void(json&)>;

// Lines of one name kept without the given fields of their data.
TraceMask withoutFields(std::map<std::string, std::vector<std::string>> fields) {
  return [fields](std::vector<json> trace) {
    for (auto& line : trace) {
      auto f = fields.find(line["name"].get<std::string>());
      if (f == fields.end()) continue;
      for (const auto& key : f->second)
        if (key.empty()) line.erase("data");
        else if (line["data"].is_object()) line["data"].erase(key);
    }
    return trace;
  };
}

TraceMask withoutLines(std::function<bool(const json&)> drop) {
  return [drop](std::vector<json> trace) {
    trace.erase(std::remove_if(trace.begin(), trace.end(), drop), trace.end());
    return trace;
  };
}

// Every score the game shows or keeps.
const TraceMask kScores = withoutFields({{"score_updated", {"score"}}, {"level_completed", {"scores"}}, {"show_overlay", {"params"}}});
void withoutScores(json& record) {
  for (auto& [id, level] : record["levels"].items())
    for (const char* k : {"score", "scorePrevious"}) level.erase(k);
  for (const char* k : {"scoreTotal", "scoreTotalPrevious", "topScores"}) record.erase(k);
}

// The points each right answer brought, in order.
std::vector<long long> pointsPerRightAnswer(const std::vector<json>& trace) {
  std::vector<long long> out;
  long long last = 0;
  bool right = false;
  for (const auto& e : trace) {
    if (e["name"] == "answer_correct") right = true;
    if (e["name"] == "score_updated") {
      long long now = e["data"]["score"];
      if (right) out.push_back(now - last);
      right = false;
      last = now;
    }
  }
  return out;
}

struct Row {
  std::string name;
  json grownups;
  std::string policy = "random";
  TraceMask trace;    // none: the whole trace
  RecordMask record;  // none: the whole record
  // What the setting does, seen in one level's two plays.
  std::function<void(int level, const Play& usual, const Play& with)> expect;
};

std::vector<Row> rows() {
  std::vector<Row> r;
  {
    json off = json::object();
    for (const auto& n : tf::grownupSettingNames()) off[n] = false;
    r.push_back({"EverySettingOff", off, "random", {}, {}, [](int, const Play& usual, const Play&) {
                   // A child who answers within 15 s hears every question once, as today.
                   EXPECT_EQ(countOf(usual.trace, "question_repeat"), 0);
                 }});
  }
  // Always on: every question answered is one showing of its fact, on the run's day, and
  // the level keeps its result as stars. Both plays have them; here is what they hold.
  {
    json off = json::object();
    for (const auto& n : tf::grownupSettingNames()) off[n] = false;
    r.push_back({"FactsAndStars", off, "random", {}, {}, [](int level, const Play& usual, const Play&) {
                   long long answered = 0, wrong = -1;
                   bool open = false;
                   for (const auto& e : usual.trace) {
                     const std::string name = e["name"];
                     if (name == "question_setvalues" || name == "practice_question") open = name == "question_setvalues";
                     if ((name == "answer_correct" || name == "answer_wrong") && open) {
                       ++answered;
                       open = false;
                     }
                     if (name == "level_completed") wrong = e["data"]["scores"]["countWrong"];
                   }
                   const json& stats = usual.record["stats"];
                   long long shown = 0;
                   for (auto& [fact, f] : stats["facts"].items()) {
                     EXPECT_EQ(f["level"], level) << fact;
                     shown += static_cast<long long>(f["tries"].size()) + (f.contains("older") ? f["older"][0].get<long long>() : 0);
                     for (const auto& t : f["tries"]) EXPECT_EQ(t[0], "1970-01-01") << "the seeded clock's day";
                   }
                   EXPECT_GT(answered, 0);
                   EXPECT_EQ(shown, answered);
                   ASSERT_GE(wrong, 0);
                   EXPECT_EQ(stats["levels"][std::to_string(level)]["stars"], wrong == 0 ? 3 : wrong <= 3 ? 2 : 1);
                 }});
  }
  r.push_back({"Relaxed", {{"relaxed", true}}, "random", kScores, withoutScores,
               [](int, const Play& usual, const Play& with) {
                 for (long long p : pointsPerRightAnswer(with.trace)) EXPECT_EQ(p, 100);
                 // No penalty: the score never goes down.
                 long long last = 0;
                 for (const auto& e : with.trace)
                   if (e["name"] == "score_updated") {
                     EXPECT_GE(e["data"]["score"].get<long long>(), last);
                     last = e["data"]["score"];
                   }
                 auto usualPoints = pointsPerRightAnswer(usual.trace);
                 EXPECT_TRUE(std::any_of(usualPoints.begin(), usualPoints.end(), [](long long p) { return p < 100; }));
               }});
  r.push_back({"ReadAll", {{"readAll", true}}, "random",
               withoutLines([](const json& e) {
                 return e["name"] == "sound" && e["data"]["key"].get<std::string>().rfind("sentence_", 0) == 0;
               }),
               {},
               [](int level, const Play& usual, const Play& with) {
                 auto sentences = [](const Play& p) {
                   int n = 0;
                   for (const auto& e : p.trace)
                     n += e["name"] == "sound" && e["data"]["key"].get<std::string>().rfind("sentence_", 0) == 0;
                   return n;
                 };
                 EXPECT_EQ(sentences(usual), 0);
                 // Only the levels with a fill-in sentence have one to read.
                 bool fillIn = level == 1 || level == 3 || level == 5 || level == 7 || level == 8;
                 EXPECT_EQ(sentences(with) > 0, fillIn) << "level " << level;
               }});
  // Near numbers come from the same generator as the questions, so every later question
  // differs too (other numbers and signs, other times to say them, other answer times): what
  // stays for a bot that is always right is the flow, event by event, screen by screen.
  r.push_back({"NearChoices", {{"nearChoices", true}}, "correct",
               [](std::vector<json> t) {
                 for (auto& e : t) {
                   json data = e["name"] == "question_setvalues" ? e["data"]["target"] : json();
                   e = {{"name", e["name"]}, {"data", data}};
                 }
                 return t;
               },
               [](json& record) {
                 json& stats = record["stats"];
                 for (auto& [id, level] : stats["levels"].items()) level.erase("times");
                 // Other questions are other facts: as many showings, though.
                 size_t shown = 0;
                 for (auto& [fact, f] : stats["facts"].items())
                   if (f.is_object() && f["tries"].is_array()) shown += f["tries"].size();
                 stats["facts"] = shown;
               },
               [](int, const Play& usual, const Play& with) {
                 auto spread = [](const Play& p) {
                   int most = 0;
                   for (const auto& e : p.trace)
                     if (e["name"] == "question_setvalues")
                       for (int v : e["data"]["answers"].get<std::vector<int>>())
                         most = std::max(most, std::abs(v - e["data"]["correctValue"].get<int>()));
                   return most;
                 };
                 EXPECT_LE(spread(with), 3);
                 EXPECT_GT(spread(usual), 3);
               }});
  // The practice round comes after the result screen: the plays are the same up to there,
  // and its answers are further showings of the facts it asks.
  r.push_back({"Practise", {{"practise", true}}, "random",
               [](std::vector<json> t) {
                 auto end = std::find_if(t.begin(), t.end(), [](const json& e) { return e["name"] == "level_completed"; });
                 if (end != t.end()) t.erase(end + 1, t.end());
                 return t;
               },
               [](json& record) { record["stats"].erase("facts"); },
               [](int level, const Play& usual, const Play& with) {
                 const json& before = usual.record["stats"]["facts"];
                 const json& after = with.record["stats"]["facts"];
                 ASSERT_TRUE(before.is_object() && after.is_object());
                 EXPECT_EQ(before.size(), after.size()) << "practice asks facts already shown";
                 for (auto& [fact, f] : before.items()) {
                   ASSERT_TRUE(after.contains(fact)) << fact;
                   const json& t = after[fact]["tries"];
                   ASSERT_GE(t.size(), f["tries"].size()) << fact;
                   for (size_t i = 0; i < f["tries"].size(); ++i) EXPECT_EQ(t[i], f["tries"][i]) << fact;
                 }
                 auto practised = [](const Play& p) {
                   std::set<json> q;
                   for (const auto& e : p.trace)
                     if (e["name"] == "practice_question" && e["data"]["target"] == "practice") q.insert(e["data"]["answers"]);
                   return q.size();
                 };
                 EXPECT_EQ(practised(usual), 0u);
                 if (countOf(usual.trace, "answer_wrong") > 0) {
                   EXPECT_GT(practised(with), 0u) << "level " << level;
                 }
                 EXPECT_LE(practised(with), 5u);
                 EXPECT_EQ(countOf(with.trace, "levelendanimation_completed"), 1);
               }});
  // Time runs from the end of the question's voice-over to the tap: never fewer points.
  r.push_back({"ListenFirst", {{"listenFirst", true}}, "random", kScores, withoutScores,
               [](int level, const Play& usual, const Play& with) {
                 auto u = pointsPerRightAnswer(usual.trace), w = pointsPerRightAnswer(with.trace);
                 ASSERT_EQ(u.size(), w.size());
                 long long more = 0;
                 for (size_t i = 0; i < u.size(); ++i) {
                   EXPECT_GE(w[i], u[i]) << "answer " << i;
                   more += w[i] - u[i];
                 }
                 EXPECT_GT(more, 0) << "level " << level;
               }});
  return r;
}

void PrintTo(const Row& row, std::ostream* os) { *os << row.name << " " << row.grownups.dump(); }

class LearningSettings : public ::testing::TestWithParam<Row> {};

TEST_P(LearningSettings, ChangeOnlyWhatTheirRowSaysOnEveryLevel) {
  const Row& row = GetParam();
  const Plays& usual = usualGame(row.policy);
  Plays with = playAll(row.grownups, row.policy);
  for (int level = 1; level <= 8; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Play& a = usual.at(level);
    const Play& b = with.at(level);
    ASSERT_GT(countOf(a.trace, "level_completed"), 0) << "the level was played to its end";
    row.expect(level, a, b);
    auto ta = row.trace ? row.trace(a.trace) : a.trace, tb = row.trace ? row.trace(b.trace) : b.trace;
    for (size_t i = 0; i < std::min(ta.size(), tb.size()); ++i)
      ASSERT_EQ(ta[i], tb[i]) << "first difference at line " << i;
    EXPECT_EQ(ta.size(), tb.size());
    json ra = a.record, rb = b.record;
    if (row.record) {
      row.record(ra);
      row.record(rb);
    }
    EXPECT_EQ(ra, rb);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LearningSettings, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
