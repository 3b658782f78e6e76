#pragma once
// The pictures a frame draws, as textures of the renderer: read from their files (the
// language's own first, the @2x twin where the frame shows two texels a unit or more), put in
// the frame's pixel format, resampled once to the frame's density when the engine draws its own
// frame, and kept in a cache by path while anything shows them. A missing or unreadable picture
// gives a placeholder and one log line. Pictures under a tree can be decoded ahead on a few
// threads. The textures' count and the premultiplied texels the engine's rasteriser keeps with
// a texture live here too.
//
// Engine-internal: it names SDL types and is used by the renderer (and the tests).
#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.hpp"

namespace eng {

namespace soft {
struct Premultiplied;
}  // namespace soft

// A picture read from its file and put in the frame's pixel format, not yet a texture.
struct DecodedPicture {
  SDL_Surface* surface = nullptr;
  SDL_Texture* texture = nullptr;  // made of surface by the decoding thread (engine's own frame)
  bool opaque = false;
  double scale = 1;
};

struct TextureRef {
  SDL_Texture* tex = nullptr;
  int w = 0, h = 0;
  bool placeholder = false;
  bool opaque = false;
  double scale = 1;  // texels here per texel of the picture's file (resampled for the frame)
  TextureRef();
  ~TextureRef();
  TextureRef(const TextureRef&) = delete;
  TextureRef& operator=(const TextureRef&) = delete;
};

// Frees what the engine keeps with a texture (its premultiplied texels); before destroying it.
void releaseTextureData(SDL_Texture* tex);
// A texture's premultiplied texels, made at its first turned draw and kept as its user data;
// null when the texture cannot be read.
const soft::Premultiplied* premultipliedOf(SDL_Texture* tex);

// s (straight alpha) filtered to w x h texels, as a new surface; null when it has that size
// already or none can be made.
SDL_Surface* resampledTo(SDL_Surface* s, int w, int h, bool opaque);

class Pictures {
 public:
  // renderer, frame (the engine's own frame; null where the GPU draws) and scale (frame pixels
  // per content unit) are the renderer's, read at every use: they change with the window.
  Pictures(SDL_Renderer* const& renderer, SDL_Surface* const& frame, const double& scale,
           std::string assetsDir, bool hiRes);
  ~Pictures() { dropDecoded(); }
  Pictures(const Pictures&) = delete;
  Pictures& operator=(const Pictures&) = delete;

  // The picture at path (relative to the assets), from the cache or loaded now.
  std::shared_ptr<TextureRef> image(const std::string& path);
  // A texture of s's pixels, counted and kept by the result (the caller still frees s); null
  // when none can be made.
  std::shared_ptr<TextureRef> texture(SDL_Surface* s);
  // A texture of s for the renderer: one that can be locked when the engine draws its own frame.
  SDL_Texture* makeTexture(SDL_Surface* s);

  // Decodes the pictures under o that have no texture yet, on as many threads as there are
  // cores to use (at most 8); image() takes them from there.
  void decodeAhead(const DisplayObject& o);
  void dropDecoded();

  // The frame shows two texels a unit or more (the @2x pictures) or not; a change drops the
  // textures, which are loaded again on use.
  void useHiRes(bool hi);
  // Destroys every texture (a new language or density); they are made again on their next draw.
  void dropTextures();
  // Lets go of every texture without destroying it (the renderer they belong to goes away).
  void disownTextures();
  // A new language: its own pictures, and a missing one is said again.
  void newLanguage();
  long liveTextures() const;

 private:
  // The file a picture is read from: the language's own, at the density shown, first.
  std::string pictureFile(const std::string& path) const;
  // How much a picture read from `file` is resampled at loading: to the density of the frame.
  double loadScale(const std::string& file) const;
  void listPictures(const DisplayObject& o, std::vector<std::string>& paths) const;
  std::shared_ptr<TextureRef> placeholder();

  SDL_Renderer* const& renderer_;
  SDL_Surface* const& frame_;
  const double& scale_;
  std::string assets_;
  bool hiRes_ = false;  // the @2x pictures are loaded
  std::map<std::string, std::weak_ptr<TextureRef>> images_;
  std::map<std::string, DecodedPicture> decoded_;
  std::shared_ptr<TextureRef> placeholder_;
  std::map<std::string, bool> warned_;
};

}  // namespace eng
