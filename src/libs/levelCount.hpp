#pragma once
// How many levels the game has. The record's schema, the facts and the figures below the game
// need it as a constant; the game's tables (the question screens' rows, the levels' layout
// and scenery) hold one entry per level from 1 to this, and say so at start-up when not.
namespace tf {

inline constexpr int kLevelCount = 8;

}  // namespace tf
