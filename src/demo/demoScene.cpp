/*
 * Registers a scene that draws a small landscape with a swinging fruit and a bee flying across,
 * and counts taps with a sound. Registering only stores the setup; the objects are made when the
 * scene's create callback runs. The callback and the touch listener share one state object, which
 * carries the label, the count and the sound from one to the other.
 */
#include "demoScene.hpp"

#include <memory>

#include "engine/engine.hpp"

namespace tf {

const char* const kDemoScene = "demo";

void registerDemoScene() {
  eng::engine().scenes().registerScene(kDemoScene, [](eng::Scene& s) {
    struct State {
      std::shared_ptr<eng::Text> counter;
      int taps = 0;
      eng::SoundHandle pop;
    };
    auto st = std::make_shared<State>();
    s.create = [st](eng::Scene& sc) {
      auto& e = eng::engine();
      double w = e.contentWidth(), h = e.contentHeight();
      auto sky = eng::newRect(sc.view, 0, 0, w, h);
      sky->setFillColor(0.55f, 0.8f, 0.97f);
      auto ground = eng::newRect(sc.view, 0, h * 0.75, w, h * 0.25);
      ground->setFillColor(0.47f, 0.77f, 0.28f);
      auto title = eng::newEmbossedText(sc.view, "Tallyfruit", 0, 60, "Chalkboard", 96);
      title->x = (w - title->width()) / 2;
      auto tree = eng::newImage(sc.view, "images/sceneStart/tree.png", 400, 500);
      tree->x = (w - 400) / 2;
      // The picture is 500 high but starts 480 above the horizon, so its foot reaches 20 into the
      // ground.
      tree->y = h * 0.75 - 480;
      // A fruit that swings: a tween about its anchor, repeated by its completion.
      auto fruit = eng::newImage(sc.view, "images/levels/level1/fruit.png", 110, 120);
      // The pivot is the middle of the top edge, so the fruit swings as if hung there and its x
      // needs no correction for its width.
      fruit->setAnchor(0.5, 0);
      fruit->x = w / 2;
      fruit->y = h * 0.75 - 330;
      // Each finished leg starts the next with the sign turned: 12, then -12, then 12 again, 900
      // ms apiece.
      auto swing = std::make_shared<std::function<void(double)>>();
      // Held weakly so the swing does not keep the fruit alive; once it is gone, no further leg
      // starts.
      std::weak_ptr<eng::Image> wf = fruit;
      *swing = [wf, swing](double to) {
        if (auto f = wf.lock())
          eng::engine().scheduler().tweenTo(f, {{{eng::Prop::Rotation, to}}, 900, 0, eng::Easing::InOutSine, "demo",
                                                [swing, to] { (*swing)(-to); }, nullptr});
      };
      (*swing)(12);
      auto sheet = eng::loadSpriteSheet("images/levels/spriteBee/sprite.json");
      auto bee = eng::newSprite(sc.view, sheet, {{"flying", 1, 6, 300, 0, "forward"}});
      bee->setAnchor(0.5, 0.5);
      bee->x = -80;
      bee->y = h * 0.35;
      bee->play();
      // Runs from 80 left of the content to 80 past its right edge, once, as no completion starts
      // it again.
      eng::engine().scheduler().tweenTo(bee, {{{eng::Prop::X, w + 80}}, 6000, 0, eng::Easing::Linear, "demo", nullptr, nullptr});
      st->counter = eng::newText(sc.view, "Tap anywhere!", 0, h * 0.82, "Gothm Rounded Medium", 48);
      st->counter->setFillColor(1, 1, 1);
      st->counter->x = (w - st->counter->width()) / 2;
      auto catcher = eng::newRect(sc.view, 0, 0, w, h);
      // Made last, over the whole content; it is not drawn, so it has to be made hit-testable
      // explicitly to get touches.
      catcher->isVisible = false;
      catcher->isHitTestable = true;
      st->pop = eng::engine().audio().load("sounds/snd-correctAnswerPop.mp3");
      catcher->addTouchListener([st, w](const eng::TouchEvent& t) {
        // Only the lift counts, so a touch with many moves adds one tap.
        if (t.phase != eng::TouchPhase::Ended) return true;
        ++st->taps;
        st->counter->setText("Taps: " + std::to_string(st->taps));
        // The text's width changes, for example from 9 to 10 taps, so it is centred anew.
        st->counter->x = (w - st->counter->width()) / 2;
        eng::engine().audio().play(st->pop, 0, nullptr);
        return true;
      });
    };
  });
}

}  // namespace tf
