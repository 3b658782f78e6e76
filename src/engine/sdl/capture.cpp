// Screenshots and the frame's pixels: a whole frame drawn at the device's pixel size (whatever
// the window's size and letterbox) and saved as a PNG or handed over as 0xAARRGGBB pixels, and
// what the engine's own frame holds now.
#include "engine/sdl/renderer.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <filesystem>

#include "engine/log.hpp"

namespace eng {

namespace {
// The pixels of a surface in the frame's format (0xAARRGGBB), row by row, and its size.
void readPixels(const SDL_Surface* s, std::vector<std::uint32_t>& argb, int& w, int& h) {
  w = s->w;
  h = s->h;
  argb.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    std::copy(row, row + w, argb.begin() + static_cast<long>(y) * w);
  }
}
}  // namespace

bool Renderer::capture(const GroupPtr& stage, const std::string& pngPath) {
  SDL_Surface* out = renderFrame(stage);
  if (!out) {
    logError("engine::capture failed for " + pngPath + ": " + SDL_GetError());
    return false;
  }
  std::error_code ec;
  auto parent = std::filesystem::path(pngPath).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  bool ok = IMG_SavePNG(out, pngPath.c_str()) == 0;
  if (!ok) logError("engine::capture failed for " + pngPath + ": " + SDL_GetError());
  SDL_FreeSurface(out);
  return ok;
}

bool Renderer::capturePixels(const GroupPtr& stage, std::vector<std::uint32_t>& argb, int& w, int& h) {
  SDL_Surface* out = renderFrame(stage);
  if (!out) return false;
  readPixels(out, argb, w, h);
  SDL_FreeSurface(out);
  return true;
}

bool Renderer::framePixels(std::vector<std::uint32_t>& argb, int& w, int& h) {
  if (!surface_ || !renderer_) return false;
  SDL_RenderFlush(renderer_);
  readPixels(surface_, argb, w, h);
  return true;
}

SDL_Surface* Renderer::renderFrame(const GroupPtr& stage) {
  if (!renderer_) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, pw_, ph_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  bool ok = false;
  if (surface_ && softWindow_) {
    // The window's own frame, at the window's size, scaled to the device's.
    draw(stage);
    SDL_RenderFlush(renderer_);
    SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
    ok = SDL_BlitScaled(surface_, nullptr, out, nullptr) == 0;
    needFull_ = true;
  } else if (surface_) {
    draw(stage);
    SDL_RenderFlush(renderer_);
    ok = SDL_BlitSurface(surface_, nullptr, out, nullptr) == 0;
    shown_ = next_;  // the surface now holds this frame
  } else {
    // Draw the frame at the device's pixel size into a texture of its own and read that
    // back, so the window's size and letterbox play no part.
    SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, pw_, ph_);
    if (target) {
      int ow = ow_, oh = oh_;
      double sc = scale_;
      ow_ = pw_;
      oh_ = ph_;
      scale_ = ppu_;
      SDL_SetRenderTarget(renderer_, target);
      draw(stage);
      ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) == 0;
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_DestroyTexture(target);
      ow_ = ow;
      oh_ = oh;
      scale_ = sc;
    }
  }
  if (!ok) {
    SDL_FreeSurface(out);
    return nullptr;
  }
  return out;
}

}  // namespace eng
