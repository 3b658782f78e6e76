#include "modules/app/settings.hpp"

#include "libs/device.hpp"

namespace tf {

namespace {

// The game's own store identities and the maker's pages. Placeholders of the right form,
// kept here only, to be replaced by the real ones at release.
Settings make() {
  Settings s;
  s.iosAppId = "1000000001";
  s.androidAppId = "com.example.tallyfruit";
  s.appImageFileName = "appImage.jpg";
  s.appStoreDeveloperPage = "https://apps.apple.com/developer/id1000000000";
  s.googlePlayDeveloperId = "1000000000000000001";
  s.appWebPage = "https://www.example.com/tallyfruit-addition-and-subtraction";
  s.appStorePagePrefix = "https://itunes.apple.com/us/app/tallyfruit-addition-subtraction/id";
  s.appStoreHost = "itunes.apple.com";
  s.urlMoreGames = s.getUrlMoreGames();
  return s;
}

}  // namespace

std::string Settings::getUrlMoreGames() const {
  if (device().isApple) return appStoreDeveloperPage;
  return "https://play.google.com/store/apps/dev?id=" + googlePlayDeveloperId;
}

const Settings& settings() {
  static Settings s = make();
  // Worked out for the device the engine runs as (a fresh engine in tests may differ).
  s.urlMoreGames = s.getUrlMoreGames();
  return s;
}

}  // namespace tf
