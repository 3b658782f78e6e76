/*
 * Shifts design positions into the content area by centring the 1366-high design, and passes score
 * text to StringUtils.
 */
#include "libs/gameUtils.hpp"

#include "engine/engine.hpp"
#include "libs/stringUtils.hpp"

namespace tf {

double GameUtils::offset() const { return (eng::engine().contentHeight() - kDesignHeight) / 2; }

void GameUtils::positionGroup(eng::DisplayObject& obj, double designY) const {
  // The anchor term cancels the object's own anchoring: height 100 with anchor 0.5 adds 50.
  obj.y = designY + obj.height() * obj.anchorY + offset();
}

std::string GameUtils::formatScore(long long n) const { return StringUtils::thousandsSeparate(n); }

std::string GameUtils::formatScore(const std::string& digits) const {
  return StringUtils::thousandsSeparate(digits);
}

GameUtils& gameUtils() {
  static GameUtils g;
  return g;
}

}  // namespace tf
