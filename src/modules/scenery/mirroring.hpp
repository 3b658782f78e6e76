#pragma once
// Panels for a language read from the right. Each panel is laid out from the left, as an
// English reader expects it; in a language read from the right (languages.json's `dir`) the
// same layout is mirrored across its panel: rows and tabs start at the right, a text that
// began at the left margin ends at the right one, bars and sliders fill from the right and
// the close button moves to the other corner. Pictures keep facing as they were drawn (the
// fruits and characters are never mirrored) and texts still read as their language reads.
#include <vector>

#include "engine/display.hpp"

namespace tf {

// Whether the language shown now reads from the right.
bool readsFromRight();

// The left edge of a box `width` wide whose left edge is `left` in a left-to-right layout
// of a panel `within` wide: the same edge, or its mirror image in a language read from the
// right.
double mirroredLeft(double left, double width, double within);
// The same for a point (a knob's middle, a finger's place along a slider).
double mirroredX(double x, double within);

// Mirrors `object` (laid out from the left just now, inside a panel `within` wide whose left
// edge is at 0 in the object's parent) when the language reads from the right; nothing
// otherwise. Groups keep their place and their children are mirrored in turn; each leaf
// takes the mirrored place of its box. The objects in `whole` (a text field, whose own
// picture places its text) are moved as one box and not looked into. Mirroring twice gives
// the layout back, so a panel kept while the language changes is mirrored once more.
void mirrorLayout(const eng::ObjectPtr& object, double within, const std::vector<eng::ObjectPtr>& whole = {});
// Every child of `group`, as above.
void mirrorChildren(const eng::GroupPtr& group, double within, const std::vector<eng::ObjectPtr>& whole = {});
// Every child of `group` mirrored whatever the language: for a layout kept while the
// language changes to one that reads the other way.
void flipChildren(const eng::GroupPtr& group, double within);

}  // namespace tf
