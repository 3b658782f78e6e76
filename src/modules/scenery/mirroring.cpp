#include "modules/scenery/mirroring.hpp"

#include <algorithm>

#include "engine/locale.hpp"

namespace tf {

bool readsFromRight() { return eng::locale().info().rtl; }

double mirroredLeft(double left, double width, double within) {
  return readsFromRight() ? within - left - width : left;
}

double mirroredX(double x, double within) { return readsFromRight() ? within - x : x; }

namespace {

void mirrorOne(eng::DisplayObject& o, double within, const std::vector<eng::ObjectPtr>& whole) {
  const bool asOne = std::any_of(whole.begin(), whole.end(), [&](const eng::ObjectPtr& w) { return w.get() == &o; });
  if (o.kind() == eng::ObjectKind::Group && !asOne) {
    auto& g = static_cast<eng::Group&>(o);
    // The group stays where it is; in its own units the panel's mirror line lies at
    // (within / 2 - x) / xScale from its origin.
    const double inner = (within - 2 * g.x) / (g.xScale != 0 ? g.xScale : 1);
    if (g.hasMask) g.maskX = inner - g.maskX - g.maskWidth;
    for (const auto& c : g.children()) mirrorOne(*c, inner, whole);
    return;
  }
  if (o.kind() == eng::ObjectKind::Group) {
    // Moved as one box: its children's bounds, in the group's units, land mirrored.
    const auto& kids = static_cast<eng::Group&>(o).children();
    if (kids.empty()) return;
    double lo = 1e300, hi = -1e300;
    for (const auto& c : kids) {
      auto b = c->localTransform();
      for (double u : {0.0, c->width()}) {
        for (double v : {0.0, c->height()}) {
          double px = b.apply({u, v}).x;
          lo = std::min(lo, px);
          hi = std::max(hi, px);
        }
      }
    }
    o.x = within - o.x - (lo + hi) * o.xScale;
    return;
  }
  // A leaf: its anchor moves to the other side of its box and the anchor point to its
  // mirror image, so the box lands mirrored whatever its width, now and after a change of
  // its text.
  o.x = within - o.x;
  o.anchorX = 1 - o.anchorX;
}

}  // namespace

void mirrorLayout(const eng::ObjectPtr& object, double within, const std::vector<eng::ObjectPtr>& whole) {
  if (!object || !readsFromRight()) return;
  mirrorOne(*object, within, whole);
}

void mirrorChildren(const eng::GroupPtr& group, double within, const std::vector<eng::ObjectPtr>& whole) {
  if (!group || !readsFromRight()) return;
  for (const auto& c : group->children()) mirrorOne(*c, within, whole);
}

void flipChildren(const eng::GroupPtr& group, double within) {
  if (!group) return;
  for (const auto& c : group->children()) mirrorOne(*c, within, {});
}

}  // namespace tf
