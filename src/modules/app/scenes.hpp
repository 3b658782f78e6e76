#pragma once
// Names under which the scene manager knows every scene and overlay; what travels as
// `sceneName`.
namespace tf::scenes {

inline constexpr char SCENE_START[] = "scenes.scene_start";
inline constexpr char SCENE_CHOOSE_LEVEL[] = "scenes.scene_choose_level";
inline constexpr char SCENE_INSTRUCTIONS[] = "scenes.scene_instructions";
inline constexpr char SCENE_LEVEL[] = "scenes.scene_level";
inline constexpr char SCENE_PROXY[] = "scenes.scene_proxy";
inline constexpr char SCENE_OVERLAY_VIEW_HIGH_SCORES[] = "scenes.scene_overlay_scores";
inline constexpr char SCENE_OVERLAY_PARENTAL[] = "scenes.scene_overlay_parental";
inline constexpr char SCENE_OVERLAY_RESET[] = "scenes.scene_overlay_reset";
inline constexpr char SCENE_OVERLAY_RATE[] = "scenes.scene_overlay_rating";
inline constexpr char SCENE_OVERLAY_PLAYERS[] = "scenes.scene_overlay_players";
inline constexpr char SCENE_OVERLAY_GROWNUPS[] = "scenes.scene_overlay_grownups";

// Every name above, scenes first, then overlays.
inline constexpr const char* ALL[] = {
    SCENE_START,         SCENE_CHOOSE_LEVEL,     SCENE_INSTRUCTIONS,
    SCENE_LEVEL,         SCENE_PROXY,            SCENE_OVERLAY_VIEW_HIGH_SCORES,
    SCENE_OVERLAY_PARENTAL, SCENE_OVERLAY_RESET, SCENE_OVERLAY_RATE,
    SCENE_OVERLAY_PLAYERS,  SCENE_OVERLAY_GROWNUPS,
};

}  // namespace tf::scenes
