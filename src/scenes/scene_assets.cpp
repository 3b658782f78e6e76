/*
 * Lists asset paths per scene, built from small helpers that return one level's or one event's
 * files. sceneAssets gives what a scene needs itself; assetsAfter joins several such lists in the
 * order they are likely to be wanted. Both take the level from the saved data through levelPlayed,
 * so the answer depends on what is saved at the moment of the call. Lists are joined without
 * removing repeats.
 */
#include "scenes/scene_assets.hpp"

#include "data/levelsData.hpp"
#include "libs/databox.hpp"
#include "modules/app/scenes.hpp"
#include "modules/scenery/sceneryTable.hpp"

namespace tf {

namespace {

using List = std::vector<std::string>;

// Appends at the end, so the order of the add calls is the order of the finished list.
void add(List& to, const List& more) { to.insert(to.end(), more.begin(), more.end()); }

// A missing, non-integer or out-of-range value gives level 1, so the level is valid for sceneryRow
// and for the folder names.
int levelPlayed() {
  const auto& cur = databox().get("currentLevelId");
  int level = cur.is_number_integer() ? cur.get<int>() : 1;
  return level >= 1 && level <= LevelsData::kLevelCount ? level : 1;
}

// The closing slash also matters for the prefix test in scenery: without it, "level1" would match
// the start of "level10".
std::string levelFolder(int level) { return "images/levels/level" + std::to_string(level) + "/"; }

// A level's own folder and the scenery it borrows from other levels' folders.
List scenery(int level) {
  List out{levelFolder(level)};
  for (const auto& layer : sceneryRow(level).layers)
    if (layer.path.rfind(levelFolder(level), 0) != 0) out.push_back(layer.path);
  return out;
}

List instructions(int level) {
  List out = scenery(level);
  add(out, {"images/uiButtons/", "voiceovers/human/level_" + std::to_string(level) + ".mp3"});
  return out;
}

// Only level 1 adds its spoken questions; the other levels differ from one another just in their
// scenery and their spriteLevel folder.
List level(int level) {
  List out = scenery(level);
  add(out, {"images/levels/common/", "images/uiButtons/", "images/clouds/",
            "images/levels/spriteLevel" + std::to_string(level) + "/", "images/levels/spriteBee/",
            "images/levels/spriteBird/", "images/levels/spriteButterfly/", "voiceovers/human/plus.mp3",
            "voiceovers/human/minus.mp3", "voiceovers/human/equals.mp3"});
  if (level == 1)
    add(out, {"voiceovers/human/level1_bees.mp3", "voiceovers/human/level1_birds.mp3",
              "voiceovers/human/level1_butterflies.mp3", "voiceovers/human/level1_whatnumberbefore.mp3",
              "voiceovers/human/level1_whatnumberafter.mp3", "voiceovers/human/level1_fillin.mp3"});
  return out;
}

// The celebrations at a level's end and the table that may ask for a name.
List levelEnd() {
  return {"images/levels/spritePerfectScore/", "images/levels/spriteStar/", "images/levels/spriteConfetti/",
          "images/levels/screenImprovedScore/", "images/levels/spriteBaloonSmall/", "sounds/",
          "voiceovers/human/", "images/sceneScore/"};
}

// The spoken numbers, the small ones (every level's first) first.
List numbers() {
  List out;
  // Both ends count: 0 to 200 makes 201 files.
  for (int n = 0; n <= 200; ++n) out.push_back("voiceovers/numbers/" + std::to_string(n) + ".mp3");
  return out;
}

const List kChooser{"images/sceneChooseLevel/", "images/levels/spriteStar/"};
const List kReset{"images/sceneReset/", "images/uiButtons/", "voiceovers/human/start_will_reset_scores.mp3"};

}  // namespace

// An unknown scene name falls through to the empty list, just like the start screen.
List sceneAssets(const std::string& scene, const nlohmann::json& params) {
  (void)params;
  if (scene == scenes::SCENE_CHOOSE_LEVEL) return kChooser;
  if (scene == scenes::SCENE_INSTRUCTIONS) return instructions(levelPlayed());
  if (scene == scenes::SCENE_LEVEL) return level(levelPlayed());
  if (scene == scenes::SCENE_OVERLAY_RESET) return kReset;
  if (scene == scenes::SCENE_OVERLAY_VIEW_HIGH_SCORES)
    return {"images/sceneScore/", "images/uiButtons/", "voiceovers/human/type_your_name.mp3"};
  if (scene == scenes::SCENE_OVERLAY_PARENTAL)
    return {"images/sceneParental/", "images/uiButtons/", "voiceovers/human/parental_gate.mp3"};
  if (scene == scenes::SCENE_OVERLAY_RATE) return {"images/sceneRating/", "images/uiButtons/"};
  if (scene == scenes::SCENE_OVERLAY_PLAYERS) return {"images/scenePlayers/", "images/uiButtons/"};
  if (scene == scenes::SCENE_OVERLAY_GROWNUPS)
    return {"images/sceneGrownups/", "images/uiButtons/", "images/sceneParental/"};
  // The start screen's files come before the game starts; the proxy draws nothing.
  return {};
}

List assetsAfter(const std::string& scene) {
  // A local named level would hide the function level called below.
  int cur = levelPlayed();
  List out;
  if (scene == scenes::SCENE_LEVEL) {
    add(out, levelEnd());
    // After level 3 come the instructions and then the play files of level 4. Both lists contain
    // level 4's scenery, so those paths appear twice. The last level has no next one, and the
    // chooser follows the celebrations directly.
    if (cur < LevelsData::kLevelCount) add(out, instructions(cur + 1));
    if (cur < LevelsData::kLevelCount) add(out, level(cur + 1));
    add(out, kChooser);
  } else if (scene == scenes::SCENE_INSTRUCTIONS) {
    add(out, level(cur));
    // The level's own files go ahead of the long list of numbers, so they do not wait behind it.
    add(out, numbers());
  } else if (scene == scenes::SCENE_CHOOSE_LEVEL) {
    add(out, instructions(cur));
    // The saved level is only a guess at what will be picked: the chooser lets the child take
    // another one.
    add(out, level(cur));
  } else {
    // The start screen: the chooser and the menu first, then the level the child is on.
    add(out, kChooser);
    add(out, {"images/slideoutMenu/"});
    add(out, kReset);
    add(out, instructions(cur));
    add(out, level(cur));
    add(out, {"images/sceneRating/", "images/sceneParental/", "voiceovers/human/parental_gate.mp3", "fonts/"});
  }
  return out;
}

}  // namespace tf
