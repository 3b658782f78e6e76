#pragma once
// Recommends the game by e-mail: the system's mail form with a subject, an HTML body with
// the store links and a picture of the game.
#include <string>

#include "engine/native.hpp"

namespace tf {

class Sharing {
 public:
  // Once at start-up.
  void init();
  // Copies the share picture from the resources to the documents folder; false on failure.
  bool prepareSharingImage();
  // Builds the e-mail and offers the mail form (after the parental gate).
  void onShareEmail();

  static std::string appStorePage();
  static std::string googlePlayPage();
  static std::string link(const std::string& address, const std::string& text);
  // The whole HTML body.
  static std::string body();
  // The same words as plain text, each address on a line of its own.
  static std::string plainBody();
  // The mail as offered; the attachment is always our own copy in the documents folder.
  static eng::MailRequest mail();
  static std::string sharingImageSource();

 private:
  int preparedFor_ = -1;  // the language generation the copy was made in
};

Sharing& sharing();

}  // namespace tf
