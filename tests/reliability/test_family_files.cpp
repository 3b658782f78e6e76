// The family files as the program meets them: another player's record, this computer's
// settings, the copy kept for an undo and the grown-ups' figures, damaged or hand-edited,
// while "Players" and the grown-ups' corner read them. The program runs to its end and
// says what it set aside; the child's record stays.
#include <sys/stat.h>

#include <functional>

#include "programRun.hpp"

namespace {

using nlohmann::json;

std::string nested(int depth) {
  return "{\"player\":{\"name\":\"Bo\"},\"x\":" + std::string(static_cast<size_t>(depth), '[') +
         std::string(static_cast<size_t>(depth), ']') + "}";
}

// "Players": the menu, down to its Players entry, open it, choose player 2.
const char* kPlayers =
    "{\"t\":1500,\"key\":\"m\"}\n{\"t\":1700,\"key\":\"down\"}\n{\"t\":1800,\"key\":\"down\"}\n"
    "{\"t\":1900,\"key\":\"down\"}\n{\"t\":2000,\"key\":\"down\"}\n{\"t\":2100,\"key\":\"down\"}\n"
    "{\"t\":2200,\"key\":\"down\"}\n{\"t\":2400,\"key\":\"return\"}\n{\"t\":3000,\"key\":\"2\"}\n";
// The grown-ups' corner, its gate answered; then Undo.
const char* kCorner =
    "{\"t\":1500,\"event\":\"on_parental_gate_solved\",\"data\":\"pg_grownups\"}\n"
    "{\"t\":1510,\"event\":\"show_overlay\",\"data\":{\"sceneName\":\"scenes.scene_overlay_grownups\","
    "\"params\":{\"parentalCategory\":\"pg_grownups\"}}}\n"
    "{\"t\":2500,\"key\":\"u\"}\n";

json record(const json& extra) {
  json r = {{"currentLevelId", 3}, {"scoreTotal", 1500}, {"player", {{"name", "Ann"}, {"fruit", "cherry"}}}};
  r.update(extra);
  return r;
}

TEST(FamilyFiles, DamagedFamilyFilesNeitherCrashNorHangTheProgram) {
  json stats = {{"levels",
                 {{"2", {{"right", 18446744073709551615ull}, {"wrong", 1e308}, {"times", {1e305}},
                         {"open", {{"screen", 1}, {"question", 1}, {"right", "x"}}}}}}}};
  struct Case {
    const char* what;
    const char* script;
    json rec;                                   // player 1's record
    std::function<void(const std::string& data)> make;  // what else stands in the data folder
    const char* said;                           // a log line that must be there ("" none)
  };
  auto file = [](const std::string& name, const std::string& text) {
    return [=](const std::string& data) { std::ofstream(data + "/" + name, std::ios::binary) << text; };
  };
  auto nothing = [](const std::string&) {};
  const Case cases[] = {
      {"player 2 nested 150000 deep", kPlayers, record(json::object()), file("databox_player2.json", nested(150000)),
       "nested too deeply"},
      {"settings nested 10000 deep", kPlayers, record(json::object()), file("settings.json", nested(10000)), "nested too deeply"},
      {"settings over 16 MB", kPlayers, record(json::object()),
       file("settings.json", "{\"pad\":\"" + std::string(17u << 20, 'x') + "\"}"), "too large"},
      {"a FIFO at the save's old temporary name", kPlayers, record(json::object()),
       [](const std::string& data) { mkfifo((data + "/databox_custom.json.tmp").c_str(), 0600); }, ""},
      {"relaxed a word", kCorner, record({{"grownups", {{"relaxed", "yes"}}}}), nothing, ""},
      {"relaxed null", kCorner, record({{"grownups", {{"relaxed", nullptr}}}}), nothing, ""},
      {"relaxed 1", kCorner, record({{"grownups", {{"relaxed", 1}}}}), nothing, ""},
      {"figures out of range", kCorner, record({{"stats", stats}}), nothing, ""},
      {"an undo nested 40 deep", kCorner, record(json::object()),
       file("databox_custom.json.undo", nested(40)), "cannot be read"},
  };
  for (const Case& c : cases) {
    tfrun::TempDir d;
    const std::string data = d.path + "/data";
    std::filesystem::create_directories(data);
    d.writeFile("data/databox_custom.json", c.rec.dump());
    c.make(data);
    d.writeFile("input.jsonl", c.script);
    int rc = tfrun::runProgram({"--headless", "--data-dir", data, "--input", d.path + "/input.jsonl", "--run-ms",
                                "5000"},
                               d.path + "/stderr.txt", 60);
    std::ifstream in(d.path + "/stderr.txt");
    std::string err((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(rc, 0) << c.what << ":\n" << err.substr(0, 2000);
    if (*c.said) {
      EXPECT_NE(err.find(c.said), std::string::npos) << c.what << ":\n" << err.substr(0, 2000);
    }
    if (c.script == kCorner) {
      // Undo found nothing it could restore: player 1's record is as it was.
      std::ifstream saved(data + "/databox_custom.json");
      json now = json::parse(saved, nullptr, false);
      EXPECT_EQ(now.value("scoreTotal", 0), 1500) << c.what;
      EXPECT_EQ(now["player"]["name"], "Ann") << c.what;
    }
  }
}

}  // namespace
