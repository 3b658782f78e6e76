#pragma once
// Where the game points outside itself: store ids, the share picture, the more-games page.
#include <string>

namespace tf {

struct Settings {
  std::string iosAppId;
  std::string androidAppId;
  std::string appImageFileName = "appImage.jpg";
  std::string urlMoreGames;
  std::string appStoreDeveloperPage;
  std::string googlePlayDeveloperId;
  // Pages the share e-mail links to, and the store host of the review address.
  std::string appWebPage;
  std::string appStorePagePrefix;  // + iosAppId + "?mt=8"
  std::string appStoreHost;
  // The developer page in the store of the device the game runs on.
  std::string getUrlMoreGames() const;
};

// `urlMoreGames` follows the running engine's device.
const Settings& settings();

}  // namespace tf
