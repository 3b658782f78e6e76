#pragma once
// The display list: a tree of groups and drawable objects in content coordinates.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text_layout.hpp"
#include "types.hpp"

namespace eng {

class Group;
struct SpriteSheet;
struct TextureRef;

enum class ObjectKind { Group, Image, Text, Rect, Sprite };

// A touch listener returns true when it consumes the touch.
using TouchListener = std::function<bool(const TouchEvent&)>;

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Affine operator*(const Affine& o) const;
  Point apply(Point p) const;
  std::optional<Affine> inverse() const;
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  explicit DisplayObject(ObjectKind kind);
  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  ObjectKind kind() const { return kind_; }

  // Transform; the anchor is a fraction of the object's own size (0,0 = top-left).
  double x = 0, y = 0;
  double xScale = 1, yScale = 1;  // negative mirrors
  double rotation = 0;            // degrees, clockwise, about the anchor
  double alpha = 1;               // multiplied down the tree
  double anchorX = 0, anchorY = 0;
  bool isVisible = true;
  // An invisible (alpha 0 or isVisible false) object still takes touches when set.
  bool isHitTestable = false;
  Color tint;  // multiplies texture colours (images, sprites, texts)
  std::string name;

  // Clip mask: only the rectangle maskWidth x maskHeight at (maskX, maskY), in the
  // object's local coordinates measured from its top-left corner, is drawn.
  bool hasMask = false;
  double maskX = 0, maskY = 0, maskWidth = 0, maskHeight = 0;
  void setMask(double w, double h) { hasMask = true; maskWidth = w; maskHeight = h; }
  void clearMask() { hasMask = false; }

  virtual double width() const { return width_; }
  virtual double height() const { return height_; }
  void setSize(double w, double h) { width_ = w; height_ = h; }

  void setAnchor(double ax, double ay) { anchorX = ax; anchorY = ay; }
  void translate(double dx, double dy) { x += dx; y += dy; }
  void scale(double sx, double sy) { xScale *= sx; yScale *= sy; }

  std::shared_ptr<Group> parent() const { return parent_.lock(); }
  // Detach from the parent. Tweens and timers bound to the object stop.
  void removeSelf();
  // True once removeSelf was called (or the parent removed it) and it was not re-inserted.
  bool isRemoved() const { return removed_; }

  void addTouchListener(TouchListener fn) { touchListener_ = std::move(fn); }
  void removeTouchListener() { touchListener_ = nullptr; }
  bool hasTouchListener() const { return static_cast<bool>(touchListener_); }
  bool dispatchTouch(const TouchEvent& e);

  // Transform from local (top-left based) coordinates to the parent's coordinates.
  Affine localTransform() const;
  // Transform from local coordinates to content coordinates.
  Affine worldTransform() const;
  Point localToContent(double lx, double ly) const;
  std::optional<Point> contentToLocal(double cx, double cy) const;
  // Bounds in content coordinates (axis-aligned box around the transformed rectangle).
  struct Box { double xMin, yMin, xMax, yMax; };
  Box contentBounds() const;

  // Effective visibility and alpha including all ancestors.
  bool effectivelyVisible() const;
  double effectiveAlpha() const;

 protected:
  friend class Group;
  ObjectKind kind_;
  double width_ = 0, height_ = 0;
  std::weak_ptr<Group> parent_;
  bool removed_ = false;
  TouchListener touchListener_;
};

using ObjectPtr = std::shared_ptr<DisplayObject>;

class Group : public DisplayObject {
 public:
  Group();
  ~Group() override;
  void insert(const ObjectPtr& child);             // on top
  void insert(size_t index, const ObjectPtr& child);  // 0-based position from the back
  void remove(const ObjectPtr& child);
  void removeAll();
  size_t numChildren() const { return children_.size(); }
  ObjectPtr child(size_t i) const { return children_.at(i); }
  const std::vector<ObjectPtr>& children() const { return children_; }
  void toFront(const ObjectPtr& child);
  void toBack(const ObjectPtr& child);
  // Groups have no size of their own: their size is the content bounds of their children
  // in the group's local space, and anchors do not apply to them.
  double width() const override;
  double height() const override;

 private:
  std::vector<ObjectPtr> children_;
};

using GroupPtr = std::shared_ptr<Group>;

class Image : public DisplayObject {
 public:
  Image(std::string path, double w, double h);
  const std::string& path() const { return path_; }
  std::shared_ptr<TextureRef> texture;  // filled by the renderer on first draw
 private:
  std::string path_;
};

class Rect : public DisplayObject {
 public:
  Rect(double w, double h);
  Color fill{1, 1, 1, 1};
  void setFillColor(float r, float g, float b) { fill.r = r; fill.g = g; fill.b = b; }
  void setFillColor(float r, float g, float b, float a) { fill = {r, g, b, a}; }
  double cornerRadius = 0;
};

class Text : public DisplayObject {
 public:
  Text(std::string text, std::string font, double size);
  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  const std::string& font() const { return font_; }
  double fontSize() const { return size_; }
  void setFontSize(double s);
  Color color{1, 1, 1, 1};
  void setFillColor(float r, float g, float b) { color.r = r; color.g = g; color.b = b; }
  // Embossed text: a shadow copy drawn behind, offset down-right by embossOffset units.
  bool embossed = false;
  Color shadowColor{0.3f, 0.3f, 0.3f, 1};
  double embossOffset = 2;
  // Outlined text: a rim of outlineWidth units around every glyph, drawn behind the fill, so
  // the letters keep their colour and still stand out from whatever lies under them. The
  // measured box stays the glyphs' own: the rim spills outside it.
  double outlineWidth = 0;
  Color outlineColor{0.1f, 0.1f, 0.1f, 1};
  void setOutline(double width, Color c) {
    outlineWidth = width;
    outlineColor = c;
  }
  // Which way the line reads: the language's (Arabic from the right), or one fixed.
  TextDirection direction = TextDirection::Language;
  // Alignment of multi-character text inside its box is left; the box is the measured size.
  std::shared_ptr<TextureRef> texture;  // renderer cache
  std::string textureKey;               // what texture was made from
  std::shared_ptr<TextureRef> outlineTexture;
  std::string outlineKey;
 private:
  void remeasure();
  std::string text_, font_;
  double size_;
};

// Frame layout of a packed sheet (single-resolution coordinates).
struct SheetFrame {
  int x = 0, y = 0, width = 0, height = 0;
  bool trimmed = false;
  int sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
  bool leftOut = false;  // reaches outside its sheet: not drawn
  int frameWidth() const { return trimmed ? sourceWidth : width; }
  int frameHeight() const { return trimmed ? sourceHeight : height; }
};

struct SpriteSheet {
  std::string imagePath;  // e.g. "images/levels/spriteBee/sprite.png"
  std::vector<SheetFrame> frames;
  int contentWidth = 0, contentHeight = 0;
  std::vector<std::pair<std::string, int>> frameIndex;  // name -> 1-based position
  std::optional<int> getFrameIndex(const std::string& name) const;
  std::shared_ptr<TextureRef> texture;  // renderer cache
  bool unreadable = false;              // the descriptor could not be read: nothing is drawn
};

using SheetPtr = std::shared_ptr<SpriteSheet>;

struct SpriteSequence {
  std::string name;
  int start = 1;     // 1-based frame position
  int count = 1;
  double time = 0;   // ms for one pass over the frames
  int loopCount = 0; // 0 = endless
  std::string loopDirection = "forward";  // or "bounce"
};

class Sprite : public DisplayObject {
 public:
  Sprite(SheetPtr sheet, std::vector<SpriteSequence> sequences);
  void setSequence(const std::string& name);  // shows the first frame, stops playing
  void play();
  void pause();
  bool isPlaying() const { return playing_; }
  const std::string& sequence() const { return current_.name; }
  int frame() const;  // 1-based position within the sequence
  int sheetFrame() const;  // 1-based frame of the sheet being shown
  const SheetPtr& sheet() const { return sheet_; }
  // Called by the engine each frame with the game clock.
  void advance(double nowMs);

 private:
  void showFrame(int sheetFrame);
  SheetPtr sheet_;
  std::vector<SpriteSequence> sequences_;
  SpriteSequence current_;
  bool playing_ = false;
  double startedAt_ = 0, pausedElapsed_ = 0;
  int shownSheetFrame_ = 1;
  int seqFrame_ = 1;
};

// Factory helpers: new objects take the default anchor.
void setDefaultAnchor(double ax, double ay);
Point defaultAnchor();
GroupPtr newGroup(const GroupPtr& parent = nullptr);
std::shared_ptr<Image> newImage(const GroupPtr& parent, const std::string& path, double w, double h);
std::shared_ptr<Rect> newRect(const GroupPtr& parent, double x, double y, double w, double h);
std::shared_ptr<Text> newText(const GroupPtr& parent, const std::string& text, double x, double y,
                              const std::string& font, double size);
std::shared_ptr<Text> newEmbossedText(const GroupPtr& parent, const std::string& text, double x,
                                      double y, const std::string& font, double size);
std::shared_ptr<Sprite> newSprite(const GroupPtr& parent, const SheetPtr& sheet,
                                  std::vector<SpriteSequence> sequences);
// Load a sheet descriptor ("images/levels/spriteBee/sprite.json" relative to the assets folder).
SheetPtr loadSpriteSheet(const std::string& descriptorPath);
// Measure a text's width in content units without making an object.
double measureTextWidth(const std::string& text, const std::string& font, double size);

// Count of live display objects (for leak tests).
long liveDisplayObjects();

}  // namespace eng
