// A scene's pictures are decoded and uploaded when the change to it starts, before its fade
// draws a frame; headless runs that draw no frames decode nothing.
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/sdl/renderer.hpp"

using namespace eng;

namespace {

std::shared_ptr<Image> g_picture;
std::shared_ptr<Sprite> g_sprite;

void registerPictureScene() {
  engine().scenes().registerScene("pictures", [](Scene& s) {
    s.create = [](Scene& sc) {
      g_picture = newImage(sc.view, "images/clouds/cloud.png", 132, 72);
      g_sprite = newSprite(sc.view, loadSpriteSheet("images/levels/spriteStar/sprite.json"),
                           {{"blink", 1, 2, 300, 0, "forward"}});
      g_sprite->isVisible = false;  // shown later: readied all the same
    };
  });
}

}  // namespace

TEST(ScenePictures, AreReadyBeforeTheFadeDrawsAFrame) {
  auto& e = Engine::initForTests("iPad");
  e.renderEveryFrame = true;
  registerPictureScene();
  e.scenes().gotoScene("pictures", 400);
  ASSERT_TRUE(g_picture && g_sprite);
  ASSERT_TRUE(g_picture->texture && g_picture->texture->tex) << "the picture waits for the first frame";
  EXPECT_FALSE(g_picture->texture->placeholder);
  ASSERT_TRUE(g_sprite->sheet()->texture && g_sprite->sheet()->texture->tex);
  long before = e.renderer()->preloaded();
  e.step(1000.0 / 60.0, true);
  EXPECT_EQ(e.renderer()->preloaded(), before);
  e.renderEveryFrame = false;
  g_picture.reset();
  g_sprite.reset();
}

TEST(ScenePictures, HeadlessRunsThatDrawNothingDecodeNothing) {
  auto& e = Engine::initForTests("iPad");
  e.renderEveryFrame = false;
  registerPictureScene();
  e.scenes().gotoScene("pictures", 400);
  ASSERT_TRUE(g_picture);
  EXPECT_FALSE(g_picture->texture && g_picture->texture->tex);
  EXPECT_EQ(e.renderer()->preloaded(), 0);
  g_picture.reset();
  g_sprite.reset();
}
