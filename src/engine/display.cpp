/*
 * Holds the tree of drawable objects and answers where they are, how big, and whether they can be
 * seen. A group owns its children through shared pointers and a child points back weakly, so
 * parent and child do not keep each other alive. Positions, bounds, visibility and alpha are
 * worked out on request by walking those links, so a moved parent needs no update of its children.
 * Text takes its size from the text measurer, and a sprite takes its size from the sheet frame it
 * shows. Sprites move only when advance is called with the current time.
 */
#include "display.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "files.hpp"
#include "log.hpp"
#include "text_measure.hpp"

namespace eng {

namespace {
Point g_defaultAnchor{0, 0};
std::atomic<long> g_live{0};
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
}  // namespace

// The right-hand transform acts first. Moving by 10 times scaling by 2 takes x = 3 to 16; with the
// factors swapped it gives 26.
Affine Affine::operator*(const Affine& o) const {
  return Affine{a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Point Affine::apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

std::optional<Affine> Affine::inverse() const {
  double det = a * d - b * c;
  // A scale of 0 on either axis flattens the plane, and no point can be mapped back.
  if (std::fabs(det) < 1e-12) return std::nullopt;
  double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return Affine{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// The default anchor is copied here, so changing it later leaves existing objects as they are.
DisplayObject::DisplayObject(ObjectKind kind) : kind_(kind) {
  anchorX = g_defaultAnchor.x;
  anchorY = g_defaultAnchor.y;
  ++g_live;
}

DisplayObject::~DisplayObject() { --g_live; }

long liveDisplayObjects() { return g_live.load(); }

void DisplayObject::removeSelf() {
  if (auto p = parent_.lock()) {
    p->remove(shared_from_this());
  } else {
    // With no parent there is no list to leave; only the flag is set.
    removed_ = true;
  }
}

bool DisplayObject::dispatchTouch(const TouchEvent& e) {
  if (!touchListener_) return false;
  // Keep the listener alive while it runs: it may remove its own object.
  auto fn = touchListener_;
  // The object is held too, because the listener may drop the last other reference to it. The
  // object must already be owned by a shared_ptr.
  auto self = shared_from_this();
  return fn(e);
}

Affine DisplayObject::localTransform() const {
  double ox = 0, oy = 0;
  // Groups ignore their anchor: their x and y place their own origin.
  if (kind_ != ObjectKind::Group) {
    ox = -anchorX * width();
    oy = -anchorY * height();
  }
  double r = rotation * kDegToRad;
  double cs = std::cos(r), sn = std::sin(r);
  // translate(x,y) * rotate * scale * translate(ox,oy)
  Affine m{cs * xScale, sn * xScale, -sn * yScale, cs * yScale, 0, 0};
  // The anchor offset goes through rotation and scale before x is added, so the anchor point stays
  // at (x, y). With width 100, anchor 0.5, scale 2 and x = 200, the left edge lands at -50 * 2 +
  // 200 = 100.
  m.tx = m.a * ox + m.c * oy + x;
  m.ty = m.b * ox + m.d * oy + y;
  return m;
}

Affine DisplayObject::worldTransform() const {
  Affine m = localTransform();
  // Parents multiply from the left, so the object's own transform applies first and the root's
  // last.
  for (auto p = parent_.lock(); p; p = p->parent_.lock()) m = p->localTransform() * m;
  return m;
}

Point DisplayObject::localToContent(double lx, double ly) const {
  return worldTransform().apply({lx, ly});
}

std::optional<Point> DisplayObject::contentToLocal(double cx, double cy) const {
  auto inv = worldTransform().inverse();
  if (!inv) return std::nullopt;
  return inv->apply({cx, cy});
}

// The box is upright in content space: a 100 by 20 rectangle turned by 90 degrees gives one 20
// wide and 100 high. Hidden children count towards a group's box.
DisplayObject::Box DisplayObject::contentBounds() const {
  Affine m = worldTransform();
  double w = width(), h = height();
  double x0 = 0, y0 = 0;
  if (kind_ == ObjectKind::Group) {
    auto* g = static_cast<const Group*>(this);
    // An empty group gives a single point at its origin; without this the inverted start values
    // below would be returned.
    if (g->numChildren() == 0) {
      Point p = m.apply({0, 0});
      return {p.x, p.y, p.x, p.y};
    }
    Box b{1e300, 1e300, -1e300, -1e300};
    for (auto& c : g->children()) {
      Box cb = c->contentBounds();
      b.xMin = std::min(b.xMin, cb.xMin);
      b.yMin = std::min(b.yMin, cb.yMin);
      b.xMax = std::max(b.xMax, cb.xMax);
      b.yMax = std::max(b.yMax, cb.yMax);
    }
    return b;
  }
  Point pts[4] = {m.apply({x0, y0}), m.apply({x0 + w, y0}), m.apply({x0, y0 + h}),
                  m.apply({x0 + w, y0 + h})};
  Box b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (auto& p : pts) {
    b.xMin = std::min(b.xMin, p.x);
    b.yMin = std::min(b.yMin, p.y);
    b.xMax = std::max(b.xMax, p.x);
    b.yMax = std::max(b.yMax, p.y);
  }
  return b;
}

bool DisplayObject::effectivelyVisible() const {
  if (!isVisible) return false;
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    if (!p->isVisible) return false;
  return true;
}

double DisplayObject::effectiveAlpha() const {
  double a = alpha;
  // Alphas multiply: 0.5 inside a group of 0.5 gives 0.25. Visibility is not considered here.
  for (auto p = parent_.lock(); p; p = p->parent_.lock()) a *= p->alpha;
  return a;
}

// ---- Group ----

Group::Group() : DisplayObject(ObjectKind::Group) {
  anchorX = 0;
  anchorY = 0;
}

Group::~Group() {
  // Children held elsewhere outlive the group, so they are marked as removed.
  for (auto& c : children_) {
    c->parent_.reset();
    c->removed_ = true;
  }
}

void Group::insert(const ObjectPtr& child) { insert(children_.size(), child); }

// Moves the child if it already has a parent, so it sits in one list at a time. The index is
// 0-based and refers to the list before the move.
void Group::insert(size_t index, const ObjectPtr& child) {
  if (!child || child.get() == this) return;
  if (auto old = child->parent_.lock()) {
    auto& v = old->children_;
    auto it = std::find(v.begin(), v.end(), child);
    if (it != v.end()) {
      // Taking the child out shifts later entries down by one. In A, B, C, inserting A at 2
      // becomes index 1 and gives B, A, C, so A still lands just before C.
      if (old.get() == this && static_cast<size_t>(it - v.begin()) < index && index > 0) --index;
      v.erase(it);
    }
  }
  // An index past the end appends.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<long>(index), child);
  // The group itself must be owned by a shared_ptr, so insert cannot be called from a constructor.
  child->parent_ = std::static_pointer_cast<Group>(shared_from_this());
  child->removed_ = false;
}

void Group::remove(const ObjectPtr& child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  (*it)->parent_.reset();
  (*it)->removed_ = true;
  // Erased last: this may free the child, whose fields are written just above.
  children_.erase(it);
}

void Group::removeAll() {
  // The list is emptied before any child can be freed; the local copy releases them on return.
  auto kids = std::move(children_);
  children_.clear();
  for (auto& c : kids) {
    c->parent_.reset();
    c->removed_ = true;
  }
}

// The end of the list is the front. A child of another group is moved into this one.
void Group::toFront(const ObjectPtr& child) { insert(children_.size(), child); }
void Group::toBack(const ObjectPtr& child) { insert(0, child); }

namespace {
// Extent of a group's children along one axis of the group's own space.
double childExtent(const std::vector<ObjectPtr>& children, bool horizontal) {
  if (children.empty()) return 0;
  // The result is the span between the outermost corners, not the distance from the group's
  // origin: one unrotated child 50 wide at x = 100 gives 50. The group's own scale is not
  // included.
  double mn = 1e300, mx = -1e300;
  for (auto& c : children) {
    Affine m = c->localTransform();
    double w = c->width(), h = c->height();
    for (Point p : {m.apply({0, 0}), m.apply({w, 0}), m.apply({0, h}), m.apply({w, h})}) {
      double v = horizontal ? p.x : p.y;
      mn = std::min(mn, v);
      mx = std::max(mx, v);
    }
  }
  return mx - mn;
}
}  // namespace

double Group::width() const { return childExtent(children_, true); }
double Group::height() const { return childExtent(children_, false); }

// ---- Image, Rect, Text ----

Image::Image(std::string path, double w, double h)
    : DisplayObject(ObjectKind::Image), path_(std::move(path)) {
  setSize(w, h);
}

Rect::Rect(double w, double h) : DisplayObject(ObjectKind::Rect) { setSize(w, h); }

Text::Text(std::string text, std::string font, double size)
    : DisplayObject(ObjectKind::Text), text_(std::move(text)), font_(std::move(font)), size_(size) {
  remeasure();
}

void Text::setText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  remeasure();
}

void Text::setFontSize(double s) {
  size_ = s;
  remeasure();
}

// Has to follow any change of text or font size, or the stored size goes stale.
void Text::remeasure() {
  auto m = measureText(text_, font_, size_);
  setSize(m.first, m.second);
}

double measureTextWidth(const std::string& text, const std::string& font, double size) {
  return measureText(text, font, size).first;
}

// ---- Sprites ----

std::optional<int> SpriteSheet::getFrameIndex(const std::string& name) const {
  for (auto& [n, i] : frameIndex)
    if (n == name) return i;
  return std::nullopt;
}

Sprite::Sprite(SheetPtr sheet, std::vector<SpriteSequence> sequences)
    : DisplayObject(ObjectKind::Sprite), sheet_(std::move(sheet)), sequences_(std::move(sequences)) {
  if (!sequences_.empty()) {
    current_ = sequences_.front();
  } else {
    // Without sequences the whole sheet loops endlessly, one pass a second: 10 frames show for 100
    // ms each.
    current_ = SpriteSequence{"default", 1, sheet_ ? static_cast<int>(sheet_->frames.size()) : 1,
                              1000, 0, "forward"};
  }
  showFrame(current_.start);
}

void Sprite::showFrame(int f) {
  shownSheetFrame_ = f;
  // Sheet frames count from 1. A number outside the sheet is remembered but leaves the size
  // unchanged.
  if (sheet_ && f >= 1 && f <= static_cast<int>(sheet_->frames.size())) {
    auto& fr = sheet_->frames[static_cast<size_t>(f - 1)];
    setSize(fr.frameWidth(), fr.frameHeight());
  }
}

void Sprite::setSequence(const std::string& name) {
  for (auto& s : sequences_) {
    if (s.name == name) {
      // Switching stops and rewinds, so play must follow. This also rewinds a finished sequence;
      // play alone keeps the old elapsed time. An unknown name changes nothing.
      current_ = s;
      playing_ = false;
      pausedElapsed_ = 0;
      seqFrame_ = 1;
      showFrame(s.start);
      return;
    }
  }
  logError("sprite::setSequence unknown sequence " + name);
}

void Sprite::play() {
  // A second call while playing does not restart the sequence.
  if (playing_) return;
  playing_ = true;
  startedAt_ = -1;  // set on the next advance from the clock
}

void Sprite::pause() {
  playing_ = false;
}

int Sprite::frame() const { return seqFrame_; }
int Sprite::sheetFrame() const { return shownSheetFrame_; }

void Sprite::advance(double now) {
  if (!playing_) return;
  // Resuming back-dates the start: paused at 300 ms and resumed at 5000, it becomes 4700, so
  // elapsed goes on from 300.
  if (startedAt_ < 0) startedAt_ = now - pausedElapsed_;
  double elapsed = now - startedAt_;
  pausedElapsed_ = elapsed;
  int n = std::max(1, current_.count);
  // The sequence's time covers one whole pass; without one, frames run at 30 a second.
  double per = current_.time > 0 ? current_.time / n : 1000.0 / 30.0;
  // A single frame cannot bounce, and n - 1 is a divisor below.
  bool bounce = current_.loopDirection == "bounce" && n > 1;
  // A pass is one sweep over the frames; in bounce mode every second pass runs backwards
  // and skips the frame it turned on.
  long step = static_cast<long>(std::floor(elapsed / per + 1e-9));
  int pos;  // 0-based position in the sequence
  bool finished = false;
  if (!bounce) {
    long pass = step / n;
    // With 4 frames and 2 loops, step 7 is the last frame of the second pass and step 8 ends
    // there. A loop count of 0 never ends.
    if (current_.loopCount > 0 && pass >= current_.loopCount) {
      pos = n - 1;
      finished = true;
    } else {
      pos = static_cast<int>(step % n);
    }
  } else {
    // First pass: n frames forward; later passes: n-1 frames each, alternating direction.
    long passes = 0;
    long s = step;
    bool forward = true;
    if (s < n) {
      pos = static_cast<int>(s);
    } else {
      // With 4 frames, steps 0 to 3 show positions 0 to 3, steps 4 to 6 show 2, 1, 0, and step 7
      // turns forward again at 1.
      s -= n;
      passes = 1 + s / (n - 1);
      long within = s % (n - 1);
      forward = (passes % 2) == 0;
      pos = forward ? static_cast<int>(within + 1) : static_cast<int>(n - 2 - within);
    }
    if (current_.loopCount > 0) {
      // Only the first pass has n steps: 4 frames and 2 loops make 4 + 3 = 7. An even loop count
      // ends on the first frame, an odd one on the last.
      long total = n + static_cast<long>(current_.loopCount - 1) * (n - 1);
      if (step >= total) {
        finished = true;
        bool lastForward = ((current_.loopCount - 1) % 2) == 0;
        pos = lastForward ? n - 1 : 0;
      }
    }
  }
  seqFrame_ = pos + 1;
  // The sequence frame and the sheet frame both count from 1: start 5 and position 2 give sequence
  // frame 3 and sheet frame 7.
  showFrame(current_.start + pos);
  if (finished) playing_ = false;
}

// ---- factories ----

void setDefaultAnchor(double ax, double ay) { g_defaultAnchor = {ax, ay}; }
Point defaultAnchor() { return g_defaultAnchor; }

GroupPtr newGroup(const GroupPtr& parent) {
  auto g = std::make_shared<Group>();
  // Without a parent the returned pointer is the only owner, so the caller must keep it.
  if (parent) parent->insert(g);
  return g;
}

std::shared_ptr<Image> newImage(const GroupPtr& parent, const std::string& path, double w, double h) {
  auto o = std::make_shared<Image>(path, w, h);
  if (parent) parent->insert(o);
  return o;
}

std::shared_ptr<Rect> newRect(const GroupPtr& parent, double x, double y, double w, double h) {
  auto o = std::make_shared<Rect>(w, h);
  o->x = x;
  o->y = y;
  if (parent) parent->insert(o);
  return o;
}

std::shared_ptr<Text> newText(const GroupPtr& parent, const std::string& text, double x, double y,
                              const std::string& font, double size) {
  auto o = std::make_shared<Text>(text, font, size);
  o->x = x;
  o->y = y;
  if (parent) parent->insert(o);
  return o;
}

std::shared_ptr<Text> newEmbossedText(const GroupPtr& parent, const std::string& text, double x,
                                      double y, const std::string& font, double size) {
  auto o = newText(parent, text, x, y, font, size);
  // Embossing plays no part in the measured size, so it can be set after the text is measured.
  o->embossed = true;
  return o;
}

std::shared_ptr<Sprite> newSprite(const GroupPtr& parent, const SheetPtr& sheet,
                                  std::vector<SpriteSequence> sequences) {
  // The first sequence's start frame is shown, and sets the size, before the sprite joins its
  // parent.
  auto o = std::make_shared<Sprite>(sheet, std::move(sequences));
  if (parent) parent->insert(o);
  return o;
}

}  // namespace eng
