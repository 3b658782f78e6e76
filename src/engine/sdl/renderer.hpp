#pragma once
// Draws the display list with SDL_Renderer (a window, or a software surface when headless).
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/display.hpp"
#include "engine/system.hpp"

namespace eng {

struct TextureRef {
  SDL_Texture* tex = nullptr;
  int w = 0, h = 0;
  bool placeholder = false;
  bool opaque = false;
  TextureRef();
  ~TextureRef();
  TextureRef(const TextureRef&) = delete;
  TextureRef& operator=(const TextureRef&) = delete;
};

class Renderer {
 public:
  // With window == nullptr the renderer draws into an offscreen surface of the pixel size.
  Renderer(SDL_Window* window, int pixelW, int pixelH, ContentArea area, std::string assetsDir);
  ~Renderer();
  bool ok() const { return renderer_ != nullptr; }
  void draw(const GroupPtr& stage);
  void present();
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
  struct Clip {
    bool on = false;
    SDL_Rect r{0, 0, 0, 0};
  };
  void drawObject(const DisplayObject& o, const Affine& parentM, double parentAlpha, Clip clip);
  void drawTexture(SDL_Texture* tex, const SDL_Rect* src, double lx, double ly, double lw,
                   double lh, const Affine& m, Color mod, double alpha);
  std::string fontFile(const std::string& name);
  TTF_Font* font(const std::string& name, int px, int outlinePx = 0);
  std::shared_ptr<TextureRef> textTexture(const Text& t);
  std::shared_ptr<TextureRef> outlineTexture(const Text& t, int outlinePx);
  SDL_Surface* renderFrame(const GroupPtr& stage);
  std::shared_ptr<TextureRef> placeholderTexture();
  void applyClip(const Clip& c);

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* white_ = nullptr;
  int pw_, ph_;
  ContentArea area_;
  std::string assets_;
  std::map<std::string, std::weak_ptr<TextureRef>> images_;
  std::shared_ptr<TextureRef> placeholder_;
  std::map<std::string, std::string> fontTable_;
  bool fontTableLoaded_ = false;
  std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
  std::map<std::string, bool> warned_;
  double ppu_;
  bool opaqueHint_ = false;
};

}  // namespace eng
