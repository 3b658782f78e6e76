// The saved record against files a crash, a full disk, an old version or a curious parent
// can leave behind: the game starts, says what it did in one log line, keeps the damaged
// file aside when it replaces it, and keeps every entry that is still sound.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/localSettings.hpp"
#include "libs/databox.hpp"
#include "libs/facts.hpp"
#include "libs/players.hpp"
#include "libs/recordSchema.hpp"

using nlohmann::json;
using tf::databox;
namespace fs = std::filesystem;

namespace {

json defaults() {
  json row = {{"name", ""}, {"value", 0}};
  return {{"currentLevelId", 1},     {"scoreTotal", 0},          {"scoreTotalPrevious", 0},
          {"levels", json::object()}, {"rating_gameStarts", 0},  {"rating_ratingStatus", "notrated"},
          {"rating_nextCheck", 5},   {"isSound", true},          {"topScores", json::array({row, row, row, row, row})}};
}

// A record as a child's play leaves it: two levels, three names in the table.
json played() {
  json r = defaults();
  r["currentLevelId"] = 3;
  r["scoreTotal"] = 1500;
  r["scoreTotalPrevious"] = 700;
  r["rating_gameStarts"] = 4;
  r["isSound"] = false;
  r["levels"] = {{"1", {{"screens", {{"1", {{"currentQuestionId", 3}}}}}, {"score", 800}, {"scorePrevious", 700},
                        {"countCorrect", 8}, {"countWrong", 0}, {"currentScreenId", 3}}},
                 {"2", {{"screens", json::object()}, {"score", 700}, {"scorePrevious", 0},
                        {"countCorrect", 7}, {"countWrong", 1}, {"currentScreenId", 1}}}};
  r["topScores"] = json::array({{{"name", "Ann"}, {"value", 1500}}, {{"name", "Bo"}, {"value", 800}},
                                {{"name", "Cy"}, {"value", 700}}, {{"name", ""}, {"value", 0}},
                                {{"name", ""}, {"value", 0}}});
  // Two facts remembered across days.
  r["stats"] = {{"facts",
                 {{"7+5", {{"level", 2}, {"box", 2}, {"due", "2026-12-28"},
                           {"tries", json::array({json::array({"2026-12-26", true})})}}},
                  {"before 13", {{"level", 1}, {"box", 1}, {"due", "2026-12-27"},
                                 {"tries", json::array({json::array({"2026-12-25", true}), json::array({"2026-12-26", false})})},
                                 {"older", json::array({3, 2})}}}}}};
  return r;
}

// Every leaf of a record by its JSON pointer.
void leaves(const json& j, const std::string& at, std::map<std::string, json>& out) {
  if (j.is_object() && !j.empty()) {
    for (auto& [k, v] : j.items()) leaves(v, at + "/" + k, out);
  } else if (j.is_array() && !j.empty()) {
    for (size_t i = 0; i < j.size(); ++i) leaves(j[i], at + "/" + std::to_string(i), out);
  } else {
    out[at] = j;
  }
}

std::map<std::string, json> leavesOf(const json& j) {
  std::map<std::string, json> out;
  leaves(j, "", out);
  return out;
}

// What the code under test writes to stderr, through a pipe (a file could be cut short by
// the file-size limit some cases set).
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    if (pipe(fds_) != 0) return;
    saved_ = dup(2);
    dup2(fds_[1], 2);
  }
  std::string take() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    close(fds_[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds_[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fds_[0]);
    return out;
  }

 private:
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

std::vector<std::string> linesOf(const std::string& err) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < err.size()) {
    size_t nl = err.find('\n', at);
    if (nl == std::string::npos) nl = err.size();
    if (nl > at) lines.push_back(err.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

class DamagedSave : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // In memory where there is a file system there: the tables save hundreds of records.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    dir = (base / ("tf-damaged-" + std::string(info->name()) + "-" + std::to_string(getpid())))
              .string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    eng::Engine::initForTests("iPad", dir);
    eng::setQuiet(true);
    databox().clear();
    alarm(60);  // a start-up that blocks fails the test instead of hanging it
  }
  void TearDown() override {
    alarm(0);
    databox().clear();
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  std::string file() const { return dir + "/databox_custom.json"; }
  void write(const std::string& bytes) { std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes; }
  json onDisk() const {
    auto j = eng::readJsonFile(file());
    return j ? *j : json();
  }
  // Start the record as the game does; returns the log lines it wrote.
  std::vector<std::string> start() {
    StderrCapture capture;
    databox().clear();
    databox().init(defaults(), dir);
    return linesOf(capture.take());
  }
  std::vector<std::string> backups() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      if (n.rfind("databox_custom.json.bad", 0) == 0) out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string dir;
};

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (auto& l : lines) s += l + "\n";
  return s;
}

// Files that are no record at all, or something else in the record's place: a fresh start,
// one log line, and what was there kept aside byte for byte.
TEST_F(DamagedSave, UnreadableFilesAreKeptAsideAndTheGameStartsFresh) {
  std::mt19937 rng(7);
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>(rng() & 0xff);
  std::string whole = played().dump();
  std::string deep = whole.substr(0, whole.size() - 1) + ", \"x\": " + std::string(60000, '[') +
                     std::string(60000, ']') + "}";
  std::string deepObjects = "{\"levels\": ";
  for (int i = 0; i < 20000; ++i) deepObjects += "{\"a\":";
  deepObjects += "1" + std::string(20000, '}') + "}";
  std::string huge = whole.substr(0, whole.size() - 1) + ", \"pad\": \"" + std::string(20u << 20, 'x') + "\"}";
  struct Case {
    const char* what;
    std::function<void()> make;
    bool sameBytes;  // the backup holds exactly what was there
    std::string bytes;
  };
  const Case cases[] = {
      {"truncated", [&] { write(whole.substr(0, whole.size() / 2)); }, true, whole.substr(0, whole.size() / 2)},
      {"empty", [&] { write(""); }, true, ""},
      {"binary", [&] { write(binary); }, true, binary},
      {"not an object", [&] { write("[1, 2, 3]"); }, true, "[1, 2, 3]"},
      {"nested 60000 deep", [&] { write(deep); }, true, deep},
      {"objects nested 20000 deep", [&] { write(deepObjects); }, true, deepObjects},
      {"very large", [&] { write(huge); }, true, huge},
      {"a folder", [&] {
         fs::remove(file());
         fs::create_directories(file() + "/inside");
       }, false, ""},
      {"a FIFO", [&] {
         fs::remove(file());
         ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
       }, false, ""},
  };
  for (const Case& c : cases) {
    for (auto& b : backups()) fs::remove_all(b);
    c.make();
    auto lines = start();
    EXPECT_EQ(databox().record(), defaults()) << c.what;
    EXPECT_EQ(onDisk(), defaults()) << c.what << ": a fresh record is saved in its place";
    EXPECT_TRUE(fs::is_regular_file(file())) << c.what;
    EXPECT_EQ(lines.size(), 1u) << c.what << ":\n" << joined(lines);
    auto kept = backups();
    ASSERT_EQ(kept.size(), 1u) << c.what;
    if (c.sameBytes) {
      auto text = eng::readTextFile(kept[0]);
      ASSERT_TRUE(text) << c.what;
      EXPECT_TRUE(*text == c.bytes) << c.what << ": the backup changed";
    }
    // The next start finds a sound record and says nothing.
    EXPECT_TRUE(start().empty()) << c.what;
    EXPECT_EQ(backups().size(), 1u) << c.what;
  }
}

// A played record with what the grown-ups' corner keeps too: figures, settings, a player.
json playedFamily() {
  json r = played();
  r["stats"]["levels"] = {{"3", {{"right", 5}, {"wrong", 2}, {"firstTry", 4}, {"times", {1200, 3400, 2100}},
                         {"missed", {{"addition", 2}}},
                         {"open", {{"screen", 2}, {"question", 1}, {"wrong", 1}, {"right", false}}}}}};
  r["grownups"] = {{"relaxed", true}, {"readAll", false}, {"nearChoices", true}, {"practise", false}};
  r["player"] = {{"name", "Ann"}, {"fruit", "pear"}};
  return r;
}

// One bad value spoils only itself, in every file the game reads: every field of a played
// record (the record in hand, another player's, the copies kept for an undo) and of the
// settings in turn gets a value of the wrong type or out of range. That field is dropped,
// put back to its default or clamped into range (or the row, list or window place it
// belongs to is), every other entry keeps its value, the mend is said, the file as it was is
// kept aside when the mended one is written, and the mended value needs no second mend.
TEST_F(DamagedSave, EveryFieldWithAWrongValueIsRepairedAloneAndTheRestKept) {
  tf::Players& ps = tf::players();
  const json all[] = {-1, 1e18, 2.5, "7", true, nullptr, json::array({1}), json::object({{"a", 1}})};
  const std::vector<json> every(std::begin(all), std::end(all));
  const std::vector<json> some = {-1, "7", json::object({{"a", 1}})};
  auto recordMends = [](const json& held) {
    json again = held;
    auto lines = eng::checkJson(again, tf::recordSchema(), defaults()).lines;
    if (again.contains("stats"))
      if (std::string what = tf::facts::mend(again["stats"]); !what.empty()) lines.push_back(what);
    return lines;
  };
  struct File {
    const char* name;
    json good;
    std::vector<json> bad;
    std::function<void()> before;          // what else the case needs in the folder
    std::function<json(const std::string& label)> read;  // as the game reads it; what it then holds
    std::string kept;                      // where the file as it was must be, byte for byte ("" none)
    bool savesMend;                        // the mended value is on disk afterwards
    std::function<std::vector<std::string>(const json& held)> again;  // a second reading's mends
  };
  const File files[] = {
      {"databox_custom.json", playedFamily(), every, [] {},
       [&](const std::string&) { databox().clear(); databox().init(defaults(), dir); return databox().record(); },
       "databox_custom.json.bad", true, [&](const json&) { return start(); }},
      {"settings.json",
       {{"window", {{"x", 10}, {"y", 20}, {"width", 600}, {"height", 800}, {"fullscreen", false}}},
        {"volumes", {{"voice", 0.5}, {"effects", 0.25}, {"music", 0.75}}}, {"player", 2}, {"lang", "fr"}},
       every, [] {},
       [&](const std::string&) {
         eng::LocalSettings settings;
         settings.load(dir + "/settings.json");
         return settings.all();
       },
       "settings.json.bad", true,
       [&](const json&) {
         StderrCapture capture;
         eng::LocalSettings settings;
         settings.load(dir + "/settings.json");
         return linesOf(capture.take());
       }},
      {"databox_player2.json", playedFamily(), some, [] {}, [&](const std::string&) { return ps.record(2); }, "",
       false, recordMends},
      {"databox_custom.json.undo", playedFamily(), some, [] {},
       [&](const std::string& label) {
         EXPECT_TRUE(databox().restoreUndo()) << label;
         return databox().record();
       },
       "", true, recordMends},
      {"databox_player2.json.undo", playedFamily(), some,
       [&] { std::ofstream(dir + "/databox_player2.json") << json{{"player", {{"name", "Zed"}}}}.dump(); },
       [&](const std::string& label) {
         EXPECT_TRUE(ps.undoStartOver(2)) << label;
         auto now = eng::readJsonFile(dir + "/databox_player2.json");
         return now ? *now : json();
       },
       "databox_player2.json.bad", true, recordMends},
  };
  // Leaves that go with a damaged one: its top-score row, its list of times, the window place,
  // its fact (a fact is mended within range as a whole, or dropped when nothing of it is left).
  auto group = [](const std::string& path) {
    if (path.rfind("/stats/facts/", 0) == 0) return path.substr(0, path.find('/', 13) + 1);
    for (const char* whole : {"/times/", "/window/"})
      if (auto at = path.find(whole); at != std::string::npos) return path.substr(0, at + std::strlen(whole));
    if (path.rfind("/topScores/", 0) == 0) return path.substr(0, 12);
    return path;
  };
  int checked = 0;
  std::map<std::string, int> mended;  // per file and field: the bad values it mended
  for (const File& f : files) {
    const std::string at = dir + "/" + f.name;
    const auto goodLeaves = leavesOf(f.good);
    for (auto& [path, value] : goodLeaves) {
      for (const json& b : f.bad) {
        if (b == value || (value.is_boolean() && b.is_boolean())) continue;
        if (value.is_string() && b.is_string()) continue;  // any name is a name
        std::string label = std::string(f.name) + " " + path + " = " + b.dump();
        fs::remove_all(dir);
        fs::create_directories(dir);
        databox().clear();
        databox().init(defaults(), dir);
        ps.setCurrent(1);
        f.before();
        json rec = f.good;
        rec[json::json_pointer(path)] = b;
        std::ofstream(at, std::ios::binary) << rec.dump();
        StderrCapture capture;
        json now = f.read(label);
        auto lines = linesOf(capture.take());
        auto nowLeaves = leavesOf(now);
        if (lines.empty() && nowLeaves.count(path) && nowLeaves[path] == b) {
          // A value this entry may hold (2.5 ms is a time): taken as it is, and nothing kept aside.
          EXPECT_EQ(leavesOf(rec), nowLeaves) << label;
          if (!f.kept.empty()) {
            EXPECT_FALSE(fs::exists(dir + "/" + f.kept)) << label;
          }
          continue;
        }
        ++mended[std::string(f.name) + " " + path];
        for (auto& [p, v] : goodLeaves) {
          if (group(p) == group(path)) continue;
          auto it = nowLeaves.find(p);
          ASSERT_TRUE(it != nowLeaves.end()) << label << ": lost " << p;
          EXPECT_EQ(it->second, v) << label << ": changed " << p;
        }
        auto it = nowLeaves.find(path);
        if (size_t times = path.find("/times/"); times != std::string::npos) {
          // A time that is no time leaves the list (the later times move up); one too long is
          // cut to an hour.
          const json::json_pointer list(path.substr(0, times + 6));
          json without = f.good[list], cut = f.good[list];
          size_t index = static_cast<size_t>(std::stoi(path.substr(times + 7)));
          without.erase(index);
          cut[index] = 3600000;
          EXPECT_TRUE(now[list] == (b.is_number() && b.get<double>() > 0 ? cut : without)) << label << ": " << now[list];
        } else if (it != nowLeaves.end() && it->second != value && path.rfind("/stats/facts/", 0) != 0) {
          // Put back to the default, emptied with its row, or a number clamped into range.
          json d = defaults();
          bool isDefault = d.contains(json::json_pointer(path)) && d[json::json_pointer(path)] == it->second;
          bool clamped = b.is_number() && it->second.is_number();
          EXPECT_TRUE(isDefault || clamped) << label << ": now " << it->second.dump();
        }
        EXPECT_FALSE(lines.empty()) << label << ": the mend is said";
        EXPECT_LE(lines.size(), 2u) << label << ":\n" << joined(lines);  // the mend, and where the original went
        if (f.savesMend) {
          auto disk = eng::readJsonFile(dir + "/" + std::string(f.name).substr(0, std::string(f.name).find(".undo")));
          ASSERT_TRUE(disk) << label;
          EXPECT_EQ(*disk, now) << label << ": the mend is saved";
        } else {
          EXPECT_EQ(*eng::readTextFile(at), rec.dump()) << label << ": reading leaves the file as it is";
        }
        if (!f.kept.empty()) {
          auto original = eng::readTextFile(dir + "/" + f.kept);
          ASSERT_TRUE(original) << label << ": no " << f.kept;
          EXPECT_EQ(*original, rec.dump()) << label;
        }
        EXPECT_EQ(f.again(now), std::vector<std::string>{}) << label << ": a mended file needs no second mend";
        ++checked;
      }
      // Every field mends at least one of the values it was given.
      EXPECT_GT(mended[std::string(f.name) + " " + path], 0) << f.name << " " << path << " took every bad value";
    }
  }
  EXPECT_GT(checked, 400);
}

// An invalid byte in a name or a number beyond any double spoils nothing else: the record
// is mended (the byte replaced, the number clamped), read, and said so.
TEST_F(DamagedSave, InvalidBytesAndHugeNumbersAreMendedAndTheRecordRead) {
  std::string text = played().dump();
  auto put = [&](const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  put("\"Ann\"", "\"A\xffnn\"");
  put("\"Bo\"", "\"B\xc3\"");  // a cut two-byte sequence
  put("\"scoreTotalPrevious\":700", "\"scoreTotalPrevious\":1e400");
  put("\"rating_gameStarts\":4", "\"rating_gameStarts\":-1E+999");
  write(text);
  auto lines = start();
  json r = databox().record();
  EXPECT_EQ(r["topScores"][0]["name"], "A\xef\xbf\xbdnn");
  EXPECT_EQ(r["topScores"][0]["value"], 1500);
  EXPECT_EQ(r["topScores"][1]["name"], "B\xef\xbf\xbd");
  EXPECT_EQ(r["topScores"][2]["name"], "Cy");
  EXPECT_EQ(r["levels"], played()["levels"]);
  EXPECT_EQ(r["currentLevelId"], 3);
  EXPECT_EQ(r["scoreTotal"], 1500);
  EXPECT_TRUE(r["scoreTotalPrevious"].is_number_integer());
  EXPECT_EQ(r["rating_gameStarts"], 0) << "a negative count takes its default";
  EXPECT_EQ(onDisk(), r);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(joined(lines).find("2 invalid byte(s) replaced, 2 number(s) out of range clamped"), std::string::npos)
      << joined(lines);
  ASSERT_EQ(backups().size(), 1u);
  EXPECT_EQ(*eng::readTextFile(backups()[0]), text);
  // A string that only looks like a huge number is left as it is.
  json withText = played();
  withText["topScores"][3]["name"] = "1e400";
  write(withText.dump());
  EXPECT_TRUE(start().empty());
  EXPECT_EQ(databox().record()["topScores"][3]["name"], "1e400");
}

// The other files the game reads beside the record (this computer's settings, another
// player's record, the copy kept for an undo) are held to the record's limits: a file too
// deep, too large or not a file at all is not used, is said in a log line, and leaves what
// the game holds as it was; nothing crashes or hangs.
TEST_F(DamagedSave, EveryOtherFileTheGameReadsIsHeldToTheRecordsLimits) {
  std::string whole = played().dump();
  auto nested = [&](int depth) {
    return whole.substr(0, whole.size() - 1) + ", \"x\": " + std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']') + "}";
  };
  const std::string huge = whole.substr(0, whole.size() - 1) + ", \"pad\": \"" + std::string(17u << 20, 'x') + "\"}";
  struct Damage {
    const char* what;
    std::string bytes;  // written at the file's place; empty: a FIFO there
  };
  const Damage damages[] = {{"nested 150000 deep", nested(150000)},
                            {"nested 40 deep", nested(40)},
                            {"over 16 MB", huge},
                            {"a FIFO", ""}};
  struct File {
    const char* name;
    // Reads the damaged file as the game does; checks that what the game holds is sane.
    std::function<void(const std::string& label, bool fifo)> use;
  };
  tf::Players& ps = tf::players();
  const File files[] = {
      {"settings.json",
       [&](const std::string& label, bool) {
         eng::LocalSettings settings;
         settings.load(dir + "/settings.json");
         EXPECT_EQ(settings.all(), json::object()) << label;
         settings.set("volume", 0.5);
         EXPECT_TRUE(settings.save()) << label;
         auto back = eng::readJsonFile(dir + "/settings.json");
         ASSERT_TRUE(back) << label;
         EXPECT_EQ((*back)["volume"], 0.5) << label;
       }},
      {"databox_player2.json",
       [&](const std::string& label, bool fifo) {
         EXPECT_EQ(ps.profile(2).name, "") << label;
         EXPECT_EQ(ps.record(2), json::object()) << label;
         EXPECT_FALSE(ps.startOver(2, [](json&) {})) << label;
         // A file it cannot read is left as it is; a FIFO is no record, and a new one takes its place.
         EXPECT_EQ(ps.setKey(2, "grownups", {{"relaxed", true}}), fifo) << label;
       }},
      {"databox_custom.json.undo",
       [&](const std::string& label, bool fifo) {
         EXPECT_FALSE(databox().restoreUndo()) << label << ": an undo it cannot read reports failure";
         EXPECT_EQ(databox().record(), played()) << label << ": the record in hand stays";
         EXPECT_EQ(onDisk(), played()) << label;
         if (!fifo) {
           // Kept aside, it is not offered again.
           EXPECT_FALSE(databox().hasUndo()) << label;
           EXPECT_TRUE(fs::is_regular_file(databox().undoPath() + ".bad")) << label;
         }
       }},
      {"databox_player2.json.undo",
       [&](const std::string& label, bool fifo) {
         json two = {{"player", {{"name", "Bo"}}}, {"scoreTotal", 300}};
         std::ofstream(dir + "/databox_player2.json") << two.dump();
         EXPECT_FALSE(ps.undoStartOver(2)) << label;
         EXPECT_EQ(ps.record(2), two) << label << ": the record stays";
         EXPECT_EQ(ps.hasUndo(2), false) << label << (fifo ? ": a FIFO is no undo copy" : ": kept aside");
       }},
  };
  for (const File& f : files) {
    for (const Damage& d : damages) {
      std::string label = std::string(f.name) + " " + d.what;
      fs::remove_all(dir);
      fs::create_directories(dir);
      write(played().dump());
      start();
      ps.setCurrent(1);
      const std::string at = dir + "/" + f.name;
      if (d.bytes.empty()) {
        ASSERT_EQ(mkfifo(at.c_str(), 0600), 0) << label;
      } else {
        std::ofstream(at, std::ios::binary) << d.bytes;
      }
      StderrCapture capture;
      f.use(label, d.bytes.empty());
      auto lines = linesOf(capture.take());
      EXPECT_EQ(databox().record(), played()) << label;
      // A FIFO is no player's record nor undo copy (they are looked for as files), so only
      // settings have something to say about it.
      bool said = !d.bytes.empty() || std::string(f.name) == "settings.json";
      if (said) {
        EXPECT_FALSE(lines.empty()) << label << ": what was set aside is said";
      }
      EXPECT_LE(lines.size(), 3u) << label << ":\n" << joined(lines);
    }
  }
}

// Whatever stands at a temporary file's name is never opened or written through: a FIFO
// there does not hang a save, a link there does not lead a save out of the data folder.
// What a crash left of an earlier save is removed at the next start; other files stay.
TEST_F(DamagedSave, SavesWriteNewFilesOfTheirOwnAndLeftoversGoAtTheStart) {
  const std::string outside = dir + ".outside";
  struct Thing {
    const char* what;
    std::function<void(const std::string& at)> make;
  };
  const Thing things[] = {
      {"a FIFO", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
      {"a link out of the folder", [&](const std::string& at) { fs::create_symlink(outside, at); }},
      {"a folder", [](const std::string& at) { fs::create_directories(at); }},
  };
  for (const Thing& t : things) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(outside) << "not the game's";
    write(played().dump());
    start();
    t.make(file() + ".tmp");
    databox().set("scoreTotal", 4321);
    EXPECT_FALSE(databox().saveFailing()) << t.what;
    EXPECT_EQ(onDisk()["scoreTotal"], 4321) << t.what;
    EXPECT_EQ(*eng::readTextFile(outside), "not the game's") << t.what;
    for (auto& e : fs::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      EXPECT_TRUE(n == "databox_custom.json" || n == "databox_custom.json.tmp") << t.what << ": " << n << " left";
    }
  }
  fs::remove(outside);
  // Leftovers: half-written temporaries of this and of earlier versions go; a folder and
  // files of other names stay.
  fs::remove_all(dir);
  fs::create_directories(dir);
  write(played().dump());
  const std::string half = played().dump().substr(0, 40);
  std::ofstream(file() + ".tmp.Ab3dE9") << half;
  std::ofstream(dir + "/settings.json.tmp.zz01QQ") << half;
  std::ofstream(file() + ".tmp") << half;
  std::ofstream(dir + "/notes.txt") << "mine";
  std::ofstream(dir + "/a.tmp.toolong1") << "mine";
  std::ofstream(dir + "/letter.tmp") << "mine";
  fs::create_directories(dir + "/box.tmp");
  start();
  EXPECT_EQ(databox().record(), played());
  std::vector<std::string> left;
  for (auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a.tmp.toolong1", "box.tmp", "databox_custom.json", "letter.tmp",
                                            "notes.txt"}));
}

// Backups never overwrite each other, however many there are.
TEST_F(DamagedSave, AThousandBackupsAndTheNextGoesBesideThem) {
  std::ofstream(file() + ".bad") << "first";
  for (int n = 2; n <= 999; ++n) std::ofstream(file() + ".bad." + std::to_string(n)) << "old " << n;
  write("{broken");
  start();
  EXPECT_EQ(*eng::readTextFile(file() + ".bad.999"), "old 999");
  EXPECT_EQ(*eng::readTextFile(file() + ".bad.1000"), "{broken");
  EXPECT_EQ(*eng::readTextFile(file() + ".bad"), "first");
  EXPECT_EQ(onDisk(), defaults());
}

// A data folder that takes no more writes: the game plays on from memory, says once that
// progress cannot be saved, keeps the last good file, and saves again once it can.
TEST_F(DamagedSave, FailingSavesAreSaidOnceKeepTheLastGoodFileAndRetry) {
  struct Fault {
    const char* what;
    std::function<void()> on, off;
  };
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  auto oldXfsz = signal(SIGXFSZ, SIG_IGN);
  const Fault faults[] = {
      // The temporary file cannot be created (as in a read-only folder, whoever runs this):
      // a file stands where the folder was.
      {"unwritable",
       [&] {
         fs::rename(dir, dir + ".away");
         std::ofstream(dir) << "";
       },
       [&] {
         fs::remove(dir);
         fs::rename(dir + ".away", dir);
       }},
      // The disk is full: writes stop after a few bytes.
      {"full",
       [&] {
         rlimit small = before;
         small.rlim_cur = 64;
         setrlimit(RLIMIT_FSIZE, &small);
       },
       [&] { setrlimit(RLIMIT_FSIZE, &before); }},
  };
  for (const Fault& f : faults) {
    write(played().dump());
    start();
    std::vector<std::string> told;
    databox().onSaveProblem([&](const std::string& why) { told.push_back(why); });
    f.on();
    StderrCapture failing;
    for (int i = 0; i < 5; ++i) databox().set("scoreTotal", 2000 + i);
    std::string err = failing.take();
    f.off();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << f.what << ":\n" << err;
    EXPECT_NE(err.find("progress cannot be saved"), std::string::npos) << f.what << ": " << err;
    ASSERT_EQ(told.size(), 1u) << f.what;
    EXPECT_FALSE(told[0].empty()) << f.what;
    EXPECT_TRUE(databox().saveFailing()) << f.what;
    EXPECT_EQ(onDisk(), played()) << f.what << ": the last good file stays";
    EXPECT_EQ(databox().get("scoreTotal"), 2004) << f.what << ": play goes on from memory";
    // The fault is gone: the next save writes everything and says so once.
    StderrCapture working;
    databox().set("isSound", true);
    databox().set("isSound", false);
    err = working.take();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << f.what << ":\n" << err;
    EXPECT_EQ(onDisk()["scoreTotal"], 2004) << f.what;
    ASSERT_EQ(told.size(), 2u) << f.what;
    EXPECT_TRUE(told[1].empty()) << f.what;
    EXPECT_FALSE(databox().saveFailing()) << f.what;
  }
  signal(SIGXFSZ, oldXfsz);
}

}  // namespace
