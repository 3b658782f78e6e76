#include "modules/menu/sharing.hpp"

#include "engine/engine.hpp"
#include "libs/fileUtils.hpp"
#include "modules/app/settings.hpp"

namespace tf {

Sharing& sharing() {
  static Sharing s;
  return s;
}

void Sharing::init() { prepareSharingImage(); }

std::string Sharing::sharingImageSource() { return "images/android/" + settings().appImageFileName + ".txt"; }

bool Sharing::prepareSharingImage() {
  bool ok = fileUtils().copyFile(sharingImageSource(), Folder::Resource, settings().appImageFileName,
                                 Folder::Documents);
  // Not reported to the player; the mail then goes without its picture.
  if (!ok) eng::logInfo("sharing::prepareSharingImage not copied from " + sharingImageSource());
  return ok;
}

std::string Sharing::appStorePage() { return settings().appStorePagePrefix + settings().iosAppId + "?mt=8"; }

std::string Sharing::googlePlayPage() {
  return "https://play.google.com/store/apps/details?id=" + settings().androidAppId;
}

std::string Sharing::link(const std::string& address, const std::string& text) {
  return "<a href=\"" + address + "\">" + text + "</a>";
}

namespace {
std::string recommendation() {
  std::string text;
  text += "I want to share Tallyfruit, a new free Math app that is more fun than a math workbook - select ";
  text += "the correct answer and the fruit comes alive with cute animation. Features 8 different levels ";
  text += "of adding and subtracting skill sets. Each level has a different background, tree and fruits that turn into little ";
  text += "people. Perfect for preparing preschooler into their first year of elementary school. ";
  return text;
}
}  // namespace

std::string Sharing::plainBody() {
  std::string text = recommendation();
  text += settings().appWebPage + "\n\n";
  text += "Download for free at the Apple iTune Store:\n" + appStorePage() + "\n";
  text += "or Google Play:\n" + googlePlayPage() + "\n";
  return text;
}

std::string Sharing::body() {
  std::string text = recommendation();
  text += settings().appWebPage;
  text += "<br><br>";
  text += "Download for free at the ";
  text += link(appStorePage(), "Apple iTune Store") + " ";
  text += "or ";
  text += link(googlePlayPage(), "Google Play.");
  return "<html><body>" + text + "</body></html>";
}

eng::MailRequest Sharing::mail() {
  eng::MailRequest m;
  m.subject = kSubject;
  m.body = body();
  m.isBodyHtml = true;
  m.plainBody = plainBody();
  m.attachments.push_back(FileUtils::folderPath(Folder::Documents, settings().appImageFileName));
  return m;
}

void Sharing::onShareEmail() {
  auto& native = eng::engine().native();
  eng::MailRequest m = mail();
  if (native.canShowMail()) {
    if (!native.showMail(m))
      native.alert("Cannot send email message.", "Is your email account set up?", {"OK"}, nullptr);
  } else {
    native.alert("Cannot send email message.", "Please setup your email account or check your network connection.",
                 {"OK"}, nullptr);
  }
}

}  // namespace tf
