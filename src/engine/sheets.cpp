/*
 * Reads a sprite sheet's JSON descriptor into a SpriteSheet that its users share while one of them
 * holds it. Frames are read first, then checked against the sheet's size, then the frame names are
 * added. An error on the way is logged and yields a placeholder sheet, so callers get a sheet
 * either way.
 */
#include <map>

#include "display.hpp"
#include "engine.hpp"
#include "files.hpp"
#include "log.hpp"

namespace eng {

SheetPtr loadSpriteSheet(const std::string& descriptorPath) {
  // Weak pointers: the cache keeps no sheet alive, and one that its last user dropped is read
  // again.
  static std::map<std::string, std::weak_ptr<SpriteSheet>> cache;
  if (auto it = cache.find(descriptorPath); it != cache.end())
    if (auto s = it->second.lock()) return s;
  auto sheet = std::make_shared<SpriteSheet>();
  auto slash = descriptorPath.rfind('/');
  // The picture lies beside its descriptor: "a/b/x.json" gives "a/b/sprite.png".
  sheet->imagePath = (slash == std::string::npos ? std::string() : descriptorPath.substr(0, slash + 1)) + "sprite.png";
  std::string err;
  auto j = readJsonFile(engine().files().resourcePath(descriptorPath), &err);
  try {
    if (!j) throw std::runtime_error(err);
    const auto& sh = j->at("sheet");
    sheet->contentWidth = sh.value("sheetContentWidth", 0);
    sheet->contentHeight = sh.value("sheetContentHeight", 0);
    for (const auto& f : sh.at("frames")) {
      SheetFrame fr;
      fr.x = f.at("x").get<int>();
      fr.y = f.at("y").get<int>();
      fr.width = f.at("width").get<int>();
      fr.height = f.at("height").get<int>();
      if (f.contains("sourceWidth")) {
        fr.trimmed = true;
        fr.sourceX = f.value("sourceX", 0);
        fr.sourceY = f.value("sourceY", 0);
        fr.sourceWidth = f.at("sourceWidth").get<int>();
        fr.sourceHeight = f.at("sourceHeight").get<int>();
      }
      sheet->frames.push_back(fr);
    }
    // A frame reaching outside the sheet would show a piece of another: it is left out.
    int outside = 0;
    // A size of 0 means unknown and leaves that side unchecked. In a sheet 128 wide, x 100 with
    // width 30 ends at 130 and is bad. Bad frames are marked, not erased, so later frames keep
    // their numbers.
    for (auto& fr : sheet->frames) {
      bool bad = fr.width <= 0 || fr.height <= 0 || fr.x < 0 || fr.y < 0 ||
                 (sheet->contentWidth > 0 && fr.x + fr.width > sheet->contentWidth) ||
                 (sheet->contentHeight > 0 && fr.y + fr.height > sheet->contentHeight);
      if (bad) {
        fr.leftOut = true;
        ++outside;
      }
    }
    if (outside)
      logError("engine::sheet " + descriptorPath + ": " + std::to_string(outside) +
               " frame(s) outside the sheet, left out");
    if (j->contains("frameIndex"))
      for (auto& [name, idx] : j->at("frameIndex").items()) sheet->frameIndex.emplace_back(name, idx.get<int>());
  } catch (const std::exception& e) {
    // Keep the game going: one frame of a usable size for layout, never drawn.
    logError("engine::sheet cannot read " + descriptorPath + ": " + e.what() + "; the sprite is left out");
    // Replaces whatever frames were read before the error.
    sheet->frames.assign(1, SheetFrame{0, 0, 64, 64, false, 0, 0, 0, 0, false});
    sheet->unreadable = true;
  }
  cache[descriptorPath] = sheet;
  return sheet;
}

}  // namespace eng
