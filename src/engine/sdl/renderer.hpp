#pragma once
// Draws the display list: collects each frame as a draw list (engine/draw_list; the walk of the
// tree is in collect.cpp) and runs it through SDL. On a GPU every item goes to SDL_Renderer
// (turned ones as batched triangles). Without one (headless, or a window whose only renderer is
// the processor's), the frame is a surface of the engine's own: SDL's software renderer makes
// the plain copies and fills, and the engine's rasteriser (engine/soft) the turned, scaled
// see-through, faded and tinted pictures. A window then gets only the regions that changed.
// Screenshots are drawn in capture.cpp. The pictures' textures are made and cached by
// pictures.hpp, the texts' by texts.hpp.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/display.hpp"
#include "engine/draw_list.hpp"
#include "engine/system.hpp"
#include "engine/sdl/pictures.hpp"
#include "engine/sdl/texts.hpp"

namespace eng {

namespace soft {
struct QuadJob;
class Rasteriser;
}  // namespace soft

class Renderer {
 public:
  // With window == nullptr the renderer draws into an offscreen surface of the pixel size.
  // Without keepsFrame (a page's canvas, redrawn whole every animation frame) no frame is kept
  // between frames.
  Renderer(SDL_Window* window, int pixelW, int pixelH, ContentArea area, std::string assetsDir,
           bool keepsFrame = true);
  ~Renderer();
  bool ok() const { return renderer_ != nullptr; }
  // Make the textures of every picture and text under o (hidden ones too).
  void preload(const DisplayObject& o);
  long preloaded() const { return preloaded_; }
  // Draw the whole frame (no present).
  void draw(const GroupPtr& stage);
  // Sharper files of the pictures came in (a page shows its start screen from the plain ones
  // first): every picture is made again from its best file at its next draw.
  // (A new texture may take a dropped one's address: the next frame is drawn whole.)
  void reloadPictures() {
    pictures_.dropTextures();
    needFull_ = true;
  }
  // Draw what changed since the frame on screen and present it; a frame equal to the one on
  // screen is not drawn at all. Moves of under kSlowPxPerFrame pixels a frame wait up to
  // kSlowFrames frames unless `urgent` (input arrived). Returns whether it drew.
  // With `always`, the whole frame is drawn and presented whatever changed.
  bool frame(const GroupPtr& stage, bool urgent = false, bool always = false);
  void present();
  // What the software frame holds now, without drawing (0xAARRGGBB); false with a GPU renderer.
  bool framePixels(std::vector<std::uint32_t>& argb, int& w, int& h);
  // Window coordinates (points) to device pixels.
  bool windowToDevice(double wx, double wy, double& dx, double& dy) const;
  static constexpr double kSlowPxPerFrame = 1.0;
  static constexpr int kSlowFrames = 4;
  // Headless frames are drawn whole unless this is set (tests of the partial redraw).
  bool partialHeadless = false;
  // Turned pictures sampled at every pixel on one thread, without the shortcuts over clear
  // and solid parts (tests: the shortcuts must give the same pixels).
  bool referenceQuads = false;
  bool capture(const GroupPtr& stage, const std::string& pngPath);
  // The frame as 0xAARRGGBB pixels, row by row, at the device's pixel size.
  bool capturePixels(const GroupPtr& stage, std::vector<std::uint32_t>& argb, int& w, int& h);
  std::pair<double, double> measure(const std::string& text, const std::string& font, double size);
  long liveTextures() const;
  int pixelWidth() const { return pw_; }
  int pixelHeight() const { return ph_; }
  const char* rendererName() const;
  // A point given as fractions of the window (finger events) in frame pixels, past any letterbox.
  std::pair<double, double> windowFractionToPixels(double fx, double fy) const;

  std::shared_ptr<TextureRef> imageTexture(const std::string& path);

 private:
  void preloadTree(const DisplayObject& o);
  struct Clip {
    bool on = false;
    SDL_Rect r{0, 0, 0, 0};
  };
  void collect(const DisplayObject& o, const Affine& parentM, double parentAlpha, Clip clip);
  void collectFrame(const GroupPtr& stage);
  void addItem(SDL_Texture* tex, int texW, int texH, const SDL_Rect* src, double lx, double ly,
               double lw, double lh, const Affine& m, Color mod, double alpha, bool opaque,
               const Clip& clip);
  // Issue the commands; with a region, only what touches it, clipped to it.
  void execute(const std::vector<DrawItem>& items, const SDL_Rect* region);
  void setClip(const SDL_Rect* r);
  void updateOutput();
  void fitWindow(int w, int h);
  void makeSoftwareFrame();
  void sendToWindow(const std::vector<SDL_Rect>* regions);  // null: the whole frame
  void copyClipped(const DrawItem& it, const SDL_Rect* clip);
  // A picture copied at its own size, drawn by the engine: an opaque one row by row, a
  // see-through one eight pixels at a time in the same integer steps as SDL's blend copy;
  // false where SDL draws it.
  bool blendCopy(const DrawItem& it, const SDL_Rect& src, const SDL_Rect& dst);
  // Whether an opaque picture of the frame being drawn (next_) covers the region whole.
  bool coveredByOpaque(const SDL_Rect& region) const;
  // Turned pictures in a software frame: worked out per item, then drawn as a batch.
  bool prepareQuad(const DrawItem& it, const SDL_Rect* clip, soft::QuadJob& job);
  void drawQuads(std::vector<soft::QuadJob>& jobs);
  SDL_Surface* renderFrame(const GroupPtr& stage);

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* white_ = nullptr;
  int pw_, ph_;
  ContentArea area_;
  Pictures pictures_;  // the pictures' textures, for renderer_ and surface_ at scale_
  Texts texts_;        // the texts' textures and measures, through the shaper
  int language_ = -1;     // the locale's generation the caches were made for
  void followLanguage();  // a new language: pictures, faces and texts are made again
  double ppu_;
  // Where frames go: the device picture scaled to fit the window (ow_ x oh_ at ox_, oy_),
  // kept between presents in target_; headless, the surface at the device's size.
  int ow_ = 0, oh_ = 0, ox_ = 0, oy_ = 0, winW_ = 0, winH_ = 0;
  double scale_ = 1;  // output pixels per content unit
  SDL_Texture* target_ = nullptr;
  bool softWindow_ = false;  // a window drawn through a software frame of our own
  bool keepsFrame_ = true;
  std::vector<DrawItem> next_, shown_;
  bool needFull_ = true;
  long preloaded_ = 0;
  int sinceDrawn_ = 0;
  bool clipSet_ = false;
  SDL_Rect clipNow_{0, 0, 0, 0};
  std::unique_ptr<soft::Rasteriser> raster_;
  // See-through pictures drawn scaled to the same size frame after frame (the drifting
  // clouds): in a software frame, filtered once to that size and copied at whole pixels.
  struct ScaledCopy {
    std::weak_ptr<TextureRef> from;
    SDL_Texture* fromTex = nullptr;
    std::shared_ptr<TextureRef> copy;  // made the second frame it is asked for
    long usedAt = 0;
  };
  std::map<std::tuple<const TextureRef*, int, int>, ScaledCopy> scaledCopies_;
  long frameNo_ = 0;   // frames collected by frame()
  bool live_ = false;  // collecting for frame(): the copies may be made and kept
  void settleScaled(const std::shared_ptr<TextureRef>& tex, DrawItem& it);
  void placeCopy(DrawItem& it, const TextureRef& copy);
  void* headlessPixels_ = nullptr;  // the headless frame's pixels (the surface does not own them)
};

}  // namespace eng
