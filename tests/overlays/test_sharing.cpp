// The share e-mail: the picture copied at start-up, the text piece by piece, the alerts.
#include "overlaysFixture.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/locale.hpp"
#include "modules/app/settings.hpp"
#include "modules/menu/sharing.hpp"

namespace tfoverlays {
namespace {

// Reads the whole file in binary mode, so the comparisons below are byte for byte. A file that
// can't be opened gives an empty string, so the originals are asserted non-empty before they are
// compared; otherwise two missing files would count as equal.
std::string bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShareEmail : public OverlaysTest {
 protected:
  // Leaves the test with the gate solved, the first mail requested and no overlay on screen. The
  // ASSERT returns only from this helper, so after a failure here the calling test still runs on.
  void passGate() {
    dispatch("share_email_request");
    ASSERT_EQ(sm().overlayName(), "scenes.scene_overlay_parental");
    dispatch("on_parental_gate_solved", "pg_email_sharing");
    sm().hideOverlay();
  }
};

TEST_F(ShareEmail, ShareImageIsCopiedToTheDocumentsFolderAtStartUp) {
  boot();
  std::string copy = dir + "/" + tf::settings().appImageFileName;
  std::string original = bytes(TALLYFRUIT_SOURCE_ASSETS "/images/android/appImage.jpg.txt");
  ASSERT_FALSE(original.empty());
  EXPECT_EQ(bytes(copy), original);
  // An older copy is replaced.
  { std::ofstream(copy, std::ios::binary) << "old"; }
  // The stream above is a temporary, flushed and closed at the end of its statement, so the old
  // bytes are on disk before the new copy is made.
  EXPECT_TRUE(tf::sharing().prepareSharingImage());
  EXPECT_EQ(bytes(copy), original);
  // After a change of language the mail carries that language's picture.
  std::string french = bytes(TALLYFRUIT_SOURCE_ASSETS "/lang/fr/images/android/appImage.jpg.txt");
  ASSERT_FALSE(french.empty());
  // If both languages had the same picture, the last check would pass even with a stale copy.
  ASSERT_NE(french, original);
  ASSERT_TRUE(eng::locale().set("fr"));
  // Called directly, without the gate: asking for the mail must itself refresh the copy, since
  // nothing else here does so after the language changes.
  tf::sharing().onShareEmail();
  EXPECT_EQ(bytes(copy), french);
}

TEST_F(ShareEmail, MailForKnownSettings) {
  boot();
  passGate();
  // Stops the test when no mail went out, so the checks on the last mail below are never made
  // against an unused record.
  ASSERT_TRUE(journalHas("mail:Make math fun for kids with Tallyfruit"));
  const auto& m = native().lastMail;
  const auto& s = tf::settings();
  std::string expected =
      "<html><body>"
      "I want to share Tallyfruit, a new free Math app that is more fun than a math workbook - select "
      "the correct answer and the fruit comes alive with cute animation. Features 8 different levels "
      "of adding and subtracting skill sets. Each level has a different background, tree and fruits that turn into "
      "little people. Perfect for preparing preschooler into their first year of elementary school. "
      "https://www.example.com/tallyfruit-addition-and-subtraction"
      "<br><br>"
      "Download for free at the "
      "<a href=\"https://itunes.apple.com/us/app/tallyfruit-addition-subtraction/id" + s.iosAppId +
      "?mt=8\">Apple iTune Store</a> "
      "or "
      "<a href=\"https://play.google.com/store/apps/details?id=" + s.androidAppId + "\">Google Play.</a>"
      "</body></html>";
  EXPECT_EQ(m.body, expected);
  EXPECT_TRUE(m.isBodyHtml);
  EXPECT_EQ(m.subject, "Make math fun for kids with Tallyfruit");
  EXPECT_TRUE(m.to.empty());
  ASSERT_EQ(m.attachments.size(), 1u);
  // The attachment is the copy in the documents folder, not the packaged asset.
  EXPECT_EQ(m.attachments[0], e().files().documentsPath(s.appImageFileName));
  // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
  // test: no alert of any wording may be in the journal.
  EXPECT_TRUE(native().journal.end() == std::find_if(native().journal.begin(), native().journal.end(),
                                                     [](const std::string& j) { return j.rfind("alert:", 0) == 0; }));

  // Solved once: the next request opens the form at once.
  native().journal.clear();
  // The journal was emptied first, otherwise the entry from the first mail would satisfy the check
  // below.
  dispatch("share_email_request");
  EXPECT_TRUE(sm().overlayName().empty());
  EXPECT_TRUE(journalHas("mail:Make math fun for kids with Tallyfruit"));
}

TEST_F(ShareEmail, DesktopMailGetsTheSameWordsAsPlainTextWithTheLinksOnTheirOwnLines) {
  boot();
  passGate();
  const auto& m = native().lastMail;
  const auto& s = tf::settings();
  std::string expected =
      "I want to share Tallyfruit, a new free Math app that is more fun than a math workbook - select "
      "the correct answer and the fruit comes alive with cute animation. Features 8 different levels "
      "of adding and subtracting skill sets. Each level has a different background, tree and fruits that turn into "
      "little people. Perfect for preparing preschooler into their first year of elementary school. "
      "https://www.example.com/tallyfruit-addition-and-subtraction\n"
      "\n"
      "Download for free at the Apple iTune Store:\n"
      "https://itunes.apple.com/us/app/tallyfruit-addition-subtraction/id" + s.iosAppId + "?mt=8\n"
      "or Google Play:\n"
      "https://play.google.com/store/apps/details?id=" + s.androidAppId + "\n";
  // Compared as a whole: the break tags have become line ends, and each store address is written
  // out below its label instead of hiding in a link.
  EXPECT_EQ(m.plainBody, expected);
  EXPECT_EQ(m.plainBody.find_first_of("<>"), std::string::npos) << "no markup at all";
}

TEST_F(ShareEmail, AlertsWhenTheMailFormIsMissingOrRefuses) {
  boot();
  passGate();
  // Drops the mail that passGate caused, so the checks below see only what the later requests log.
  native().journal.clear();
  native().mailShows = false;
  dispatch("share_email_request");
  // Journal entries for alerts read "alert:", title, colon, message. This is the case where mail
  // is available but the form doesn't show.
  EXPECT_TRUE(journalHas("alert:Cannot send email message.:Is your email account set up?"));

  native().journal.clear();
  // mailShows is still false here, so the different message also proves that availability is what
  // decides the alert.
  native().mailAvailable = false;
  dispatch("share_email_request");
  EXPECT_FALSE(journalHas("mail:Make math fun for kids with Tallyfruit"));
  EXPECT_TRUE(journalHas(
      "alert:Cannot send email message.:Please setup your email account or check your network connection."));
}

}  // namespace
}  // namespace tfoverlays
