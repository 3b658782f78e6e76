#include "modules/menu/sharing.hpp"
#include "engine/locale.hpp"

#include "engine/engine.hpp"
#include "engine/web.hpp"
#include "libs/fileUtils.hpp"
#include "modules/app/settings.hpp"

namespace tf {

Sharing& sharing() {
  static Sharing s;
  return s;
}

// A page has the picture only once its background files are in, and its mail cannot attach
// it: there it is copied at the first share rather than fetched before the start screen.
void Sharing::init() {
  if (!eng::web::inBrowser()) prepareSharingImage();
}

// The language's own share picture (its words are the language's), else the English one.
std::string Sharing::sharingImageSource() {
  return eng::locale().resolve("images/android/" + settings().appImageFileName + ".txt");
}

bool Sharing::prepareSharingImage() {
  bool ok = fileUtils().copyFile(sharingImageSource(), Folder::Resource, settings().appImageFileName,
                                 Folder::Documents);
  // Not reported to the player; the mail then goes without its picture, and the next share
  // tries again.
  if (ok)
    preparedFor_ = eng::locale().generation();
  else
    eng::logInfo("sharing::prepareSharingImage not copied from " + sharingImageSource());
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
std::string recommendation() { return eng::tr("mail.recommendation"); }

// The words of a language table go into HTML as text, never as markup.
std::string html(const std::string& words) {
  std::string out;
  for (char c : words) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}
}  // namespace

std::string Sharing::plainBody() {
  std::string text = recommendation();
  text += settings().appWebPage + "\n\n";
  text += eng::tr("mail.downloadPlain") + "\n" + appStorePage() + "\n";
  text += eng::tr("mail.orGooglePlay") + "\n" + googlePlayPage() + "\n";
  return text;
}

std::string Sharing::body() {
  std::string text = html(recommendation());
  text += settings().appWebPage;
  text += "<br><br>";
  text += html(eng::tr("mail.downloadHtml"));
  text += link(appStorePage(), html(eng::tr("mail.appStore"))) + " ";
  text += html(eng::tr("mail.or"));
  text += link(googlePlayPage(), html(eng::tr("mail.googlePlay")));
  return "<html><body>" + text + "</body></html>";
}

eng::MailRequest Sharing::mail() {
  eng::MailRequest m;
  m.subject = eng::tr("mail.subject");
  m.body = body();
  m.isBodyHtml = true;
  m.plainBody = plainBody();
  m.attachments.push_back(FileUtils::folderPath(Folder::Documents, settings().appImageFileName));
  return m;
}

void Sharing::onShareEmail() {
  // The language changed since the copy was made: the picture follows it.
  if (preparedFor_ != eng::locale().generation()) prepareSharingImage();
  auto& native = eng::engine().native();
  eng::MailRequest m = mail();
  if (native.canShowMail()) {
    if (!native.showMail(m))
      native.alert(eng::tr("mail.cannotSend"), eng::tr("mail.noAccount"), {eng::tr("alert.ok")}, nullptr);
  } else {
    native.alert(eng::tr("mail.cannotSend"), eng::tr("mail.noNetwork"), {eng::tr("alert.ok")}, nullptr);
  }
}

}  // namespace tf
