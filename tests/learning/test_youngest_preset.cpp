// "For ages 3 to 4" in the grown-ups' corner, through the real program and its keys.
#include "support/programRun.hpp"

using nlohmann::json;
using tftest::readJson;
using tftest::RunFolder;
using tftest::runProgram;

namespace {

// The corner opened (its gate answered as the gate reports it), then keys 300 ms apart.
std::string cornerKeys(const RunFolder& t, const std::vector<std::string>& names) {
  std::vector<json> lines = {{{"t", 1500}, {"event", "on_parental_gate_solved"}, {"data", "pg_grownups"}},
                             {{"t", 1510},
                              {"event", "show_overlay"},
                              {"data", {{"sceneName", "scenes.scene_overlay_grownups"}, {"params", {{"parentalCategory", "pg_grownups"}}}}}}};
  double at = 2000;
  for (const auto& k : names) lines.push_back({{"t", at += 300}, {"key", k}});
  return tftest::writeInput(t, "in.jsonl", lines);
}

json grownupsAfter(const json& before, const std::vector<std::string>& keys) {
  RunFolder d, t;
  if (!before.is_null()) std::ofstream(d / "databox_custom.json") << json{{"grownups", before}}.dump();
  EXPECT_EQ(runProgram({"--headless", "--sound", "off", "--data-dir", d.path, "--run-ms", "6000", "--input",
                        cornerKeys(t, keys)}),
            0);
  json saved = readJson(d / "databox_custom.json");
  return saved.is_object() && saved.contains("grownups") ? saved["grownups"] : json();
}

TEST(YoungestPreset, TurnsOnItsFourSwitchesAtOnceAndEachStaysItsOwn) {
  struct Case {
    json before;
    std::vector<std::string> keys;
    std::map<std::string, bool> after;
  };
  const std::vector<Case> cases = {
      // A fresh record: the four on, the others left off.
      {nullptr, {"s", "y"}, {{"relaxed", true}, {"listenFirst", true}, {"hints", true}, {"readAll", true}, {"nearChoices", false}, {"practise", false}}},
      // Then listen first off again on its own key; the rest stay.
      {nullptr, {"s", "y", "f"}, {{"relaxed", true}, {"listenFirst", false}, {"hints", true}, {"readAll", true}}},
      // Switches already on stay on; a second press changes nothing.
      {{{"practise", true}, {"relaxed", true}}, {"s", "y", "y"}, {{"relaxed", true}, {"listenFirst", true}, {"readAll", true}, {"practise", true}}},
      // Listen first on its own.
      {nullptr, {"s", "f"}, {{"listenFirst", true}, {"relaxed", false}, {"readAll", false}}},
  };
  for (const auto& c : cases) {
    json g = grownupsAfter(c.before, c.keys);
    ASSERT_TRUE(g.is_object()) << c.before.dump();
    for (const auto& [name, on] : c.after) EXPECT_EQ(g.value(name, false), on) << name << " after " << json(c.keys).dump();
  }
}

}  // namespace
