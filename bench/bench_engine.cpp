// Engine benchmarks: scheduler load and drawing cost of many sprites.
#include <benchmark/benchmark.h>

#include "engine/engine.hpp"
#include "engine/sdl/renderer.hpp"

using namespace eng;

static void BM_SchedulerFrame10kTweens(benchmark::State& state) {
  auto& e = Engine::initForTests("iPad");
  std::vector<ObjectPtr> objs;
  for (int i = 0; i < 10000; ++i) {
    auto r = newRect(e.stage(), 0, 0, 2, 2);
    e.scheduler().tweenTo(r, {{{Prop::X, 500}, {Prop::Alpha, 0.5}}, 1e9, 0, Easing::OutExpo, "bench", nullptr, nullptr});
    objs.push_back(r);
  }
  for (auto _ : state) e.scheduler().advance(1000.0 / 60.0);
  state.counters["tweens"] = static_cast<double>(e.scheduler().liveTweens());
}
BENCHMARK(BM_SchedulerFrame10kTweens)->Unit(benchmark::kMillisecond);

// One headless frame of N sprites from a real sheet (or the placeholder when none exists).
static void spriteFrame(benchmark::State& state, const char* device, bool rotated) {
  auto& e = Engine::initForTests(device);
  auto sheet = loadSpriteSheet("images/levels/spriteStar/sprite.json");
  auto g = newGroup(e.stage());
  for (int i = 0; i < state.range(0); ++i) {
    auto s = newSprite(g, sheet, {{"blink", 1, 2, 500, 0, "forward"}});
    s->setAnchor(0.5, 0.5);
    s->x = (i * 37) % 768;
    s->y = (i * 53) % 1024;
    s->xScale = s->yScale = 0.3;
    if (rotated) s->rotation = (i * 7) % 360;
  }
  // The whole frame every time: a frame equal to the last one would not be drawn at all.
  for (auto _ : state) e.renderer()->draw(e.stage());
}
static void BM_Sprites768(benchmark::State& s) { spriteFrame(s, "KFTT", false); }
static void BM_Sprites768Rotated(benchmark::State& s) { spriteFrame(s, "KFTT", true); }
static void BM_Sprites1536(benchmark::State& s) { spriteFrame(s, "iPad", false); }
static void BM_Sprites1536Rotated(benchmark::State& s) { spriteFrame(s, "iPad", true); }
BENCHMARK(BM_Sprites768)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites768Rotated)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites1536)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites1536Rotated)->Arg(2000)->Unit(benchmark::kMillisecond);

// A full-screen opaque layer: the floor of every frame's cost.
static void BM_FullScreenLayer(benchmark::State& state) {
  auto& e = Engine::initForTests(state.range(0) == 1 ? "KFTT" : "iPad");
  newImage(e.stage(), "images/sceneStart/backgroundGradient.png", e.contentWidth(), e.contentHeight());
  for (auto _ : state) e.renderer()->draw(e.stage());
}
BENCHMARK(BM_FullScreenLayer)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A celebration's worth of turned particles from the perfect score's sheet over the sky, whole
// frame on the iPad (1536 x 2048): the cost of the worst frames of a level's end.
static void BM_CelebrationFrame(benchmark::State& state) {
  auto& e = Engine::initForTests("iPad");
  newImage(e.stage(), "images/sceneStart/backgroundGradient.png", 768, 1024);
  auto sheet = loadSpriteSheet("images/levels/spritePerfectScore/sprite.json");
  std::uint32_t seed = 7;
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int i = 0; i < state.range(0); ++i) {
    // Each burst is three balloons, three streamers and seventy pieces of confetti.
    int k = i % 76, frame = k < 3 ? 1 + 2 * k : k < 6 ? 14 + 2 * (k - 3) : 7 + (k - 6) % 7;
    auto p = newSprite(e.stage(), sheet, {{"all", frame, 1, 200, 0, "forward"}});
    p->setAnchor(0.5, 0.5);
    p->x = next() % 768;
    p->y = next() % 1024;
    p->rotation = next() % 360;
    p->xScale = p->yScale = 0.95 + (next() % 10) / 100.0;
    if (i % 5 == 0) p->alpha = (next() % 100) / 100.0;
  }
  for (auto _ : state) e.renderer()->draw(e.stage());
}
BENCHMARK(BM_CelebrationFrame)->Arg(1300)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
