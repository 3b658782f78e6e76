/*
 * Checks a set of small helpers: score formatting, random draws and shuffles, placing of objects,
 * colours, device flags, store links, file copies and the level table. The fixture seeds the
 * shared random generator before each test, so tests that count draws give the same result on each
 * run. Tests that need another device call start() and then read the device record or settings
 * again. Expected positions are worked out for the iPad content of 768 x 1024.
 */
#include <fstream>
#include <map>
#include <set>

#include "data/levelsData.hpp"
#include "libs/colorUtils.hpp"
#include "libs/device.hpp"
#include "libs/fileUtils.hpp"
#include "libs/gameUtils.hpp"
#include "libs/positioning.hpp"
#include "libs/stringUtils.hpp"
#include "libs/tableUtils.hpp"
#include "modules/app/settings.hpp"
#include "spineFixture.hpp"

using nlohmann::json;
using tf::tableUtils;

namespace {

class SpineUtilsTest : public tfspine::SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    tableUtils().seed(12345);
  }
};

TEST_F(SpineUtilsTest, FormatScoreGroupsDigitsInThrees) {
  // Covers one to ten digits, with 999 and 1000 on either side of the first separator. The same
  // numbers go in as text too, and both forms must give the same result.
  const std::pair<long long, const char*> table[] = {
      {0, "0"},           {7, "7"},             {45, "45"},           {123, "123"},
      {999, "999"},       {1000, "1,000"},      {1234, "1,234"},      {12345, "12,345"},
      {100000, "100,000"}, {123456, "123,456"}, {1234567, "1,234,567"}, {12345678, "12,345,678"},
      {123456789, "123,456,789"}, {1234567890, "1,234,567,890"}};
  for (auto& [n, want] : table) {
    EXPECT_EQ(tf::gameUtils().formatScore(n), want);
    EXPECT_EQ(tf::gameUtils().formatScore(std::to_string(n)), want);
    EXPECT_EQ(tf::stringUtils().thousandsSeparate(n), want);
  }
}

TEST_F(SpineUtilsTest, GetRandomRules) {
  auto& t = tableUtils();
  EXPECT_EQ(t.getRandom(5, 5), 5);
  std::map<int, int> seen;
  for (int i = 0; i < 20000; ++i) {
    // Bounds may come in either order. With rounding both ends can be returned, unlike the
    // unrounded draw below, which stays under its upper bound.
    double r = t.getRandom(9, 1, true);
    ASSERT_EQ(r, std::floor(r));
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 9);
    ++seen[static_cast<int>(r)];
  }
  EXPECT_EQ(seen.size(), 9u);
  // The ends come from half-wide bands: about half as often as a middle number.
  double ends = (seen[1] + seen[9]) / 2.0, middle = seen[5];
  // The unrounded range is 8 wide, so 20000 draws give a middle number about 2500 hits. Only 1 to
  // 1.5 rounds to 1 and 8.5 to 9 rounds to 9, so each end gets about 1250.
  EXPECT_NEAR(ends / middle, 0.5, 0.1);
  double last = t.getRandom(0, 4000);
  for (int i = 0; i < 5000; ++i) {
    double r = t.getRandom(0, 4000);
    ASSERT_NE(r, last);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 4000);
    last = r;
  }
}

TEST_F(SpineUtilsTest, GetRandomNeverRepeatsTheUnroundedDraw) {
  // A generator that keeps offering one value must be asked again: feed the same seed
  // twice so the first draw of the second call equals the last return.
  auto& t = tableUtils();
  t.seed(99);
  double first = t.getRandom(0, 10);
  t.generator().seed(99);  // same stream again, lastRandom kept
  double second = t.getRandom(0, 10);
  // From the same point in the stream the second call would draw the first value again; it differs
  // only because the last return is remembered and an equal draw is thrown away.
  EXPECT_NE(first, second);
}

TEST_F(SpineUtilsTest, RandomItemsAndShuffle) {
  auto& t = tableUtils();
  std::vector<int> three{4, 5, 6};
  auto all = t.getRandomItems(3, three);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, three);
  EXPECT_TRUE(t.getRandomItems(0, three).empty());
  // Asking for more items than the list holds throws rather than repeating one.
  EXPECT_THROW(t.getRandomItems(4, three), std::length_error);
  std::vector<int> ten = t.getNumbersArray(10);
  EXPECT_EQ(ten.front(), 1);
  EXPECT_EQ(ten.back(), 10);
  std::set<std::vector<int>> orders;
  for (int i = 0; i < 200; ++i) {
    auto pick = t.getRandomItems(4, ten);
    ASSERT_EQ(std::set<int>(pick.begin(), pick.end()).size(), 4u);
    auto sh = t.shuffleTable(ten);
    auto sorted = sh;
    std::sort(sorted.begin(), sorted.end());
    // shuffleTable hands back a new table: ten is reused in every round and must still be in order
    // for this to hold.
    ASSERT_EQ(sorted, ten);
    orders.insert(sh);
  }
  // Ten items have 3,628,800 orders, so 200 fair shuffles hardly ever repeat one; 150 leaves ample
  // room.
  EXPECT_GT(orders.size(), 150u);
  // Same seed, same draws.
  t.seed(7);
  auto a = t.shuffleTable(ten);
  t.seed(7);
  EXPECT_EQ(t.shuffleTable(ten), a);
}

TEST_F(SpineUtilsTest, InArrayAndInTable) {
  EXPECT_TRUE(tf::TableUtils::inArray(json(2), json{1, 2, 3}));
  // Type counts as well as value, so the text "2" isn't the number 2.
  EXPECT_FALSE(tf::TableUtils::inArray(json("2"), json{1, 2, 3}));
  EXPECT_TRUE(tf::TableUtils::inArray(2, std::vector<int>{1, 2, 3}));
  // Looks for the key, so an entry whose value is false is still found.
  EXPECT_TRUE(tf::TableUtils::inTable("off", json{{"off", false}}));
  EXPECT_FALSE(tf::TableUtils::inTable("on", json{{"off", false}}));
}

TEST_F(SpineUtilsTest, DesignCoordinatesAndCentring) {
  // iPad: 768 x 1024 content, offset (1024 - 1366) / 2 = -171.
  auto obj = eng::newRect(eng::engine().stage(), 0, 0, 100, 50);
  tf::gameUtils().positionGroup(obj, 0);
  EXPECT_DOUBLE_EQ(obj->y, -171);
  obj->setAnchor(0.5, 0.5);
  tf::gameUtils().positionGroup(obj, 0);
  // A centred anchor puts y at the middle of the object, so half its height of 50 is added: -171 +
  // 25 = -146.
  EXPECT_DOUBLE_EQ(obj->y, -146);
  EXPECT_DOUBLE_EQ(tf::gameUtils().getY(500), 329);
  obj->setAnchor(0, 0);
  tf::positioning().centerGroup(obj, "H");
  // (768 - 100) / 2 = 334. Centring on one axis leaves the other as it was; the V case below gives
  // (1024 - 50) / 2 = 487.
  EXPECT_EQ(obj->x, 334);
  EXPECT_EQ(obj->y, -146);
  tf::positioning().centerGroup(obj, "V");
  EXPECT_EQ(obj->y, 487);
  auto odd = eng::newRect(eng::engine().stage(), 0, 0, 101, 51);
  tf::positioning().centerGroup(odd);
  EXPECT_EQ(odd->x, 334);  // 333.5 rounds up
  EXPECT_EQ(odd->y, 487);  // 486.5 rounds up
  // With nothing to centre, null is accepted and a group without content keeps its position.
  tf::positioning().centerGroup(nullptr);
  auto empty = eng::newGroup(eng::engine().stage());
  empty->x = 3;
  tf::positioning().centerGroup(empty);
  EXPECT_EQ(empty->x, 3);
}

TEST_F(SpineUtilsTest, SetRgbColorDividesBy255AndKeepsAlpha) {
  auto r = eng::newRect(eng::engine().stage(), 0, 0, 10, 10);
  r->fill.a = 0.5f;
  tf::colorUtils().setRgbColor(r, tf::Rgb{255, 0, 51});
  EXPECT_FLOAT_EQ(r->fill.r, 1.0f);
  EXPECT_FLOAT_EQ(r->fill.g, 0.0f);
  // 51 / 255 = 0.2. The alpha set above must survive, as the three numbers carry none.
  EXPECT_FLOAT_EQ(r->fill.b, 0.2f);
  EXPECT_FLOAT_EQ(r->fill.a, 0.5f);
  auto t = eng::newText(eng::engine().stage(), "7", 0, 0, "Gothm", 20);
  tf::colorUtils().setRgbColor(t, json{137, 93, 58});
  EXPECT_FLOAT_EQ(t->color.r, 137 / 255.0f);
  tf::colorUtils().setRgbColor(t, json("red"));  // logged, unchanged
  EXPECT_FLOAT_EQ(t->color.r, 137 / 255.0f);
}

TEST_F(SpineUtilsTest, DeviceFlagsForNamedModels) {
  struct Case {
    const char* model;
    int w, h, api;
    double ratio;
    bool apple, ipad, android, older, google, kindle, nook, tall, ipadSized;
  };
  // The rows pin down some limits: 1.5 isn't tall but 1.6 is, and Android before API level 21
  // counts as older than version 5. isGoogle is set just for the Android device that is neither
  // Kindle nor Nook.
  const Case cases[] = {
      {"iPad4,1", 1536, 2048, 0, 1.33, true, true, false, false, false, false, false, false, true},
      {"iPhone10,2", 1242, 2208, 0, 1.77, true, false, false, false, false, false, false, true, false},
      {"iPhone3,1", 640, 960, 0, 1.5, true, false, false, false, false, false, false, false, false},
      {"GenericPhone-1080", 1080, 1920, 28, 1.77, false, false, true, false, true, false, false, true, false},
      {"KFTT", 800, 1280, 15, 1.6, false, false, true, true, false, true, false, true, false},
      {"Kindle Fire", 600, 1024, 10, 1.7, false, false, true, true, false, true, false, true, false},
      {"WFJWI", 600, 1024, 21, 1.7, false, false, true, false, false, true, false, true, false},
      {"BNRV200", 600, 1024, 10, 1.7, false, false, true, true, false, false, true, true, false},
      {"NookColor", 600, 1024, 22, 1.7, false, false, true, false, false, false, true, true, false},
  };
  for (const Case& c : cases) {
    eng::DeviceProfile p;
    p.model = c.model;
    p.pixelWidth = c.w;
    p.pixelHeight = c.h;
    p.apiLevel = c.api;
    tf::Device d = tf::makeDevice(p, true);
    // The ratio is the long side over the short one, cut to two decimals and not rounded: 2208 /
    // 1242 = 1.777 gives 1.77, and 1024 / 600 = 1.706 gives 1.7.
    EXPECT_DOUBLE_EQ(d.screenRatio, c.ratio) << c.model;
    EXPECT_EQ(d.isApple, c.apple) << c.model;
    EXPECT_EQ(d.is_iPad, c.ipad) << c.model;
    EXPECT_EQ(d.isAndroid, c.android) << c.model;
    EXPECT_EQ(d.isAndroidOlderThanV5, c.older) << c.model;
    EXPECT_EQ(d.isGoogle, c.google) << c.model;
    EXPECT_EQ(d.isKindleFire, c.kindle) << c.model;
    EXPECT_EQ(d.isNook, c.nook) << c.model;
    EXPECT_EQ(d.isTall, c.tall) << c.model;
    EXPECT_EQ(d.is_iPad_sized, c.ipadSized) << c.model;
    EXPECT_EQ(d.tallOffset, 0) << c.model;  // letterboxed content fills the screen
  }
  // The running engine's record follows its profile.
  EXPECT_TRUE(tf::device().is_iPad);
  start("Nook");
  EXPECT_TRUE(tf::device().isNook);
  EXPECT_TRUE(tf::device().isSimulator);
}

TEST_F(SpineUtilsTest, MoreGamesLinkFollowsTheDevice) {
  for (const char* dev : {"iPad", "iPhone", "AndroidPhone", "KFTT", "Nook"}) {
    start(dev);
    const auto& s = tf::settings();
    // rfind with position 0 can match only at the start, so this tests for the prefix iP. Kindle
    // and Nook get the Play link as well.
    bool apple = std::string(dev).rfind("iP", 0) == 0;
    EXPECT_EQ(s.urlMoreGames.find("play.google.com/store/apps/dev?id=") != std::string::npos, !apple) << dev;
    EXPECT_EQ(s.urlMoreGames.find("apps.apple.com") != std::string::npos, apple) << dev;
    EXPECT_EQ(s.appImageFileName, "appImage.jpg");
    EXPECT_FALSE(s.iosAppId.empty());
    EXPECT_TRUE(std::all_of(s.iosAppId.begin(), s.iosAppId.end(), ::isdigit));
  }
}

TEST_F(SpineUtilsTest, CopyFileAndScreenshotName) {
  auto& files = eng::engine().files();
  // The length is given because a plain literal would end at its NUL; the copy must carry all
  // three bytes. The unnamed stream closes at the end of the statement, so the file is complete
  // before it is copied.
  std::ofstream(files.documentsPath("src.bin"), std::ios::binary) << std::string("a\0b", 3);
  EXPECT_TRUE(tf::fileUtils().copyFile("src.bin", tf::Folder::Documents, "dst.bin", tf::Folder::Documents));
  EXPECT_EQ(*eng::readTextFile(files.documentsPath("dst.bin")), std::string("a\0b", 3));
  // A target that holds the same bytes is not written again (same file, not a renamed copy);
  // one that differs is replaced.
  struct stat before {}, after {};
  ASSERT_EQ(stat(files.documentsPath("dst.bin").c_str(), &before), 0);
  EXPECT_TRUE(tf::fileUtils().copyFile("src.bin", tf::Folder::Documents, "dst.bin", tf::Folder::Documents));
  ASSERT_EQ(stat(files.documentsPath("dst.bin").c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  std::ofstream(files.documentsPath("src.bin"), std::ios::binary) << "changed";
  EXPECT_TRUE(tf::fileUtils().copyFile("src.bin", tf::Folder::Documents, "dst.bin", tf::Folder::Documents));
  EXPECT_EQ(*eng::readTextFile(files.documentsPath("dst.bin")), "changed");
  EXPECT_FALSE(tf::fileUtils().copyFile("missing.bin", tf::Folder::Documents, "x.bin", tf::Folder::Documents));
  EXPECT_FALSE(tf::fileUtils().copyFile("src.bin", tf::Folder::Documents, "no/such/dir/x.bin", tf::Folder::Documents));
  std::ofstream(files.documentsPath("empty.bin"));
  EXPECT_FALSE(tf::fileUtils().copyFile("empty.bin", tf::Folder::Documents, "y.bin", tf::Folder::Documents));
  // Date parts are joined without leading zeros: 2024, 3, 15, 9, 3, 0 becomes 2024315930.
  EXPECT_EQ(tf::FileUtils::screenShotName(1536, 2048, {2024, 3, 15, 9, 3, 0}), "1536x2048_2024315930.png");
}

TEST_F(SpineUtilsTest, LevelTableShape) {
  const auto& d = tf::levelsData();
  for (int id = 1; id <= 8; ++id) {
    const auto& l = d.level(id);
    EXPECT_EQ(l.answerImage.path, "images/levels/level" + std::to_string(id) + "/fruit.png");
    // The three answers stand from left to right with the middle one highest, as y grows
    // downwards.
    EXPECT_LT(l.answerObjects[0].x, l.answerObjects[1].x) << id;
    EXPECT_LT(l.answerObjects[1].x, l.answerObjects[2].x) << id;
    EXPECT_LT(l.answerObjects[1].y, l.answerObjects[0].y) << id;
    EXPECT_LT(l.answerObjects[1].y, l.answerObjects[2].y) << id;
    EXPECT_EQ(l.answerImageFull.has_value(), id == 3 || id == 5) << id;
    EXPECT_EQ(l.sprite.bottomY, id == 1 ? 1040 : 1030) << id;
    EXPECT_EQ(l.cloudsOptions.yMin, 500);
    if (l.answerImageFull) {
      EXPECT_EQ(l.answerImageFull->width, l.answerImage.width);
      EXPECT_EQ(l.answerImageFull->height, l.answerImage.height);
    }
  }
  EXPECT_EQ(d.level(2).answerImage.textColor, (tf::Rgb{137, 93, 58}));
  EXPECT_EQ(d.level(7).sprite.bottomYwalking, 1110);
  EXPECT_EQ(d.level(4).answerObjectTextCorrectionY, -5);
  // Compares addresses: level 0 gives back the very entry of level 1, not a copy.
  EXPECT_EQ(&d.level(0), &d.level(1));  // out of range: logged, level 1
}

}  // namespace
