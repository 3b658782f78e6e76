#pragma once
// Who is playing: the players as their fruit characters in a row; a tap (or the keys 1 to
// 4, the arrows and return) switches to that player. Grown-ups add and name players in
// their corner.
#include <memory>
#include <optional>
#include <vector>

#include "engine/display.hpp"
#include "engine/input.hpp"
#include "engine/scenes.hpp"

namespace tf {

struct SceneOverlayPlayers {
  static constexpr double kPanelWidth = 684, kPanelHeight = 470;
  static constexpr double kSlotWidth = 150, kSlotTop = 120, kFruitBox = 130;

  struct Slot {
    int number = 1;
    eng::GroupPtr group;
    std::shared_ptr<eng::Rect> highlight, touchArea;
  };

  eng::GroupPtr panel;
  std::shared_ptr<eng::Rect> dim, closeArea;
  std::vector<Slot> slots;
  std::shared_ptr<eng::Text> hint;
  std::optional<eng::ListenerHandle> keyHandle;
  size_t keyIndex = 0;

  void create(eng::Scene& s);
  void showWill(eng::Scene& s);
  void hideDid(eng::Scene& s);
  void choose(int number);
  void close();
  bool onKey(const eng::KeyEvent& k);
  void markKeyIndex();
};

SceneOverlayPlayers& sceneOverlayPlayers();
void makeSceneOverlayPlayers(eng::Scene& scene);

// A fruit picture fitted into a square box, centred on (cx, cy).
std::shared_ptr<eng::Image> newFruitPicture(const eng::GroupPtr& parent, const std::string& fruit, double box,
                                            double cx, double cy);

}  // namespace tf
