/*
 * Checks the learning record: questions become fact keys, and showings of a fact move it between
 * boxes that decide when it is due again. A test usually starts from an empty JSON value, lets
 * facts::record fill it with dated showings, and then asks for due facts, the next step or a CSV
 * from that same value. Dates are passed in, so nothing here depends on the real clock. Records
 * edited by hand go through mend, which returns an empty text when there was nothing to repair.
 * Stars are kept in the same stats record, with a fallback for older ones.
 */
#include "libs/facts.hpp"

#include <gtest/gtest.h>

#include "libs/playStats.hpp"

using nlohmann::json;
namespace facts = tf::facts;
namespace stats = tf::stats;

namespace {

// Dereferences without a check, so it is only for dates known to be valid.
facts::Day day(const char* text) { return *facts::parseDate(text); }

TEST(Facts, DatesAreRealCalendarDaysOnly) {
  struct Case {
    const char* text;
    // 2028 is a leap year and 2026 is not, so only one of the two 29 Februaries passes. 1970-01-01
    // is the earliest day accepted, and the day before it is refused. Month and day need two plain
    // ASCII digits, with nothing after them.
    bool ok;
  } cases[] = {{"2026-12-26", true}, {"2028-02-29", true},  {"1970-01-01", true},  {"2026-02-29", false},
               {"2026-13-01", false}, {"2026-1-01", false}, {"2026-12-26 ", false}, {"1969-12-31", false},
               {"", false},          {"2026/12/26", false}, {"２０２６-12-26", false}};
  for (const auto& c : cases) {
    auto d = facts::parseDate(c.text);
    EXPECT_EQ(d.has_value(), c.ok) << c.text;
    if (d) {
      EXPECT_EQ(facts::dateText(*d), c.text);
    }
  }
  // Days subtract to a plain count, across the end of a year as well.
  EXPECT_EQ(day("2027-01-01") - day("2026-12-26"), 6);
  EXPECT_EQ(day("2026-03-01") - day("2026-02-28"), 1);
}

TEST(Facts, EveryScreensQuestionIsAFactOfItsKindAndTopic) {
  // The key must tell apart questions that look alike: a cloud showing 13 or 12 becomes before or
  // after only through its voiceOver. Topics depend on the numbers: 3+4 stays within ten, 8+5
  // crosses it, 23+41 is big. An empty key means the payload holds no fact, and its kind and topic
  // are then empty too.
  struct Case {
    json values;
    const char* key;
    const char* kind;
    const char* topic;
  } cases[] = {
      {{{"target", "level1ScreenA"}, {"practice", {{"picture", "bee.png"}, {"count", 7}, {"voiceOver", "level1_bees"}}}},
       "count 7", "counting", "counting"},
      {{{"target", "level1ScreenB"}, {"practice", {{"cloud", "13"}, {"voiceOver", "level1_whatnumberbefore"}}}},
       "before 13", "number before", "before"},
      {{{"target", "level1ScreenB"}, {"practice", {{"cloud", "12"}, {"voiceOver", "level1_whatnumberafter"}}}},
       "after 12", "number after", "after"},
      {{{"target", "level1ScreenC"}, {"practice", {{"text", "5, ?, 9, 11, 13"}}}}, "5, ?, 9, 11, 13", "missing number",
       "steps"},
      {{{"target", "level2ScreenA"}, {"practice", {{"cloud", "3+4"}}}}, "3+4", "addition", "addWithin10"},
      {{{"target", "level2ScreenA"}, {"practice", {{"cloud", "8+5"}}}}, "8+5", "addition", "addAcross10"},
      {{{"target", "level3ScreenB"}, {"practice", {{"cloud", "23+41"}}}}, "23+41", "addition", "addBig"},
      {{{"target", "level4ScreenA"}, {"practice", {{"cloud", "9-4"}}}}, "9-4", "subtraction", "subWithin10"},
      {{{"target", "level5ScreenA"}, {"practice", {{"cloud", "13-4"}}}}, "13-4", "subtraction", "subAcross10"},
      {{{"target", "level4ScreenC"}, {"practice", {{"cloud", "15-10"}}}}, "15-10", "subtraction", "subBig"},
      {{{"target", "level7ScreenA"}, {"practice", {{"cloud", "3+4-2"}}}}, "3+4-2", "mixed", "threeNumbers"},
      {{{"target", "level3ScreenC"}, {"practice", {{"text", "12 + ? = 30"}}}}, "12 + ? = 30", "missing number",
       "missing"},
      {{{"target", "practice"}, {"fact", "7+6"}}, "7+6", "addition", "addAcross10"},
      // Not facts: nothing a screen shows, or a damaged payload.
      {{{"target", "level2ScreenA"}, {"practice", {{"cloud", "7+"}}}}, "", "", ""},
      {{{"target", "level2ScreenA"}, {"practice", {{"cloud", 7}}}}, "", "", ""},
      {{{"target", "practice"}, {"fact", "hello"}}, "", "", ""},
      {json::array(), "", "", ""},
  };
  for (const auto& c : cases) {
    std::string key = facts::keyOf(c.values);
    EXPECT_EQ(key, c.key) << c.values.dump();
    EXPECT_EQ(facts::kindOf(key), c.kind) << key;
    EXPECT_EQ(facts::topicOf(key), c.topic) << key;
  }
}

TEST(Facts, BoxesGoUpOnARightFirstTapWhenDueAndDownOnAMiss) {
  // Each step: days after the first showing, right first time, then the box and the days
  // from the first showing to the next due day.
  struct Step {
    int at;
    bool right;
    int box, dueAt;
  };
  // A new fact counts as being in box 1, so a right first showing puts it in box 2. Boxes 1 to 4
  // wait 1, 2, 4 and 8 days, counted from the showing that moved the fact. In the first run, right
  // on day 2 gives box 3 and due day 2 + 4 = 6, then right on day 6 gives box 4 and day 6 + 8 =
  // 14. A miss counts even before the due day: in the last run, day 3 gives box 2, due 3 + 2 = 5,
  // then box 1, due 3 + 1 = 4.
  const std::vector<std::vector<Step>> runs = {
      {{0, true, 2, 2}, {2, true, 3, 6}, {6, true, 4, 14}, {14, true, 4, 22}},  // up to the top box, and it stays
      {{0, false, 1, 1}, {1, true, 2, 3}, {3, false, 1, 4}},                   // a miss goes one down
      {{0, true, 2, 2}, {0, true, 2, 2}, {1, true, 2, 2}},                     // right before it is due: no move
      {{0, true, 2, 2}, {2, true, 3, 6}, {3, false, 2, 5}, {3, false, 1, 4}},  // two misses, two boxes down
  };
  const facts::Day start = day("2026-12-20");
  for (size_t r = 0; r < runs.size(); ++r) {
    json s;
    for (const auto& st : runs[r]) {
      ASSERT_TRUE(facts::record(s, "7+5", 2, st.right, start + st.at));
      auto f = facts::find(s, "7+5");
      ASSERT_TRUE(f);
      EXPECT_EQ(f->box, st.box) << "run " << r << " day " << st.at;
      EXPECT_EQ(f->due, start + st.dueAt) << "run " << r << " day " << st.at;
    }
    // Each showing is counted, also the early ones that did not move the box.
    EXPECT_EQ(facts::find(s, "7+5")->shown(), static_cast<long long>(runs[r].size()));
  }
  json s;
  // A refused key must leave no entry behind.
  EXPECT_FALSE(facts::record(s, "not a fact", 2, true, start));
  EXPECT_TRUE(facts::all(s).empty());
}

TEST(Facts, TheOldestEvidenceIsFoldedAwayWithinTheLimits) {
  json s;
  const facts::Day start = day("2026-01-01");
  // One fact shown many times keeps its latest showings and the count of all of them.
  for (int i = 0; i < 20; ++i) facts::record(s, "9-4", 4, i % 4 != 0, start + i);
  auto f = facts::find(s, "9-4");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->tries.size(), facts::kMaxTries);
  EXPECT_EQ(f->shown(), 20);
  EXPECT_EQ(f->right(), 15);
  EXPECT_EQ(f->tries.back().day, start + 19);

  // More facts than kept: the ones shown longest ago go, into their kinds' totals.
  for (int i = 0; i < static_cast<int>(facts::kMaxFacts) + 50; ++i)
    facts::record(s, std::to_string(100 + i) + "+1", 8, true, start + 20 + i / 100);
  EXPECT_EQ(s["facts"].size(), facts::kMaxFacts);
  EXPECT_FALSE(facts::find(s, "9-4")) << "the fact shown longest ago";
  EXPECT_TRUE(facts::find(s, std::to_string(100 + facts::kMaxFacts + 49) + "+1")) << "the latest one";
  // Each pair is times shown, then times right. 9-4 brings its full 20 and 15, including showings
  // already cut from its list; the fifty additions were shown once each, all right.
  EXPECT_EQ(s["foldedFacts"]["subtraction"], json::array({20, 15}));
  EXPECT_EQ(s["foldedFacts"]["addition"], json::array({50, 50}));
  EXPECT_EQ(facts::mend(s), "") << "what the game writes needs no mending";
  EXPECT_LT(s.dump().size(), 400000u);
}

TEST(Facts, AClockSetBackKeepsShowingsInDateOrder) {
  // A device's clock put back, or a seeded run that starts its clock again, shows a fact on a day
  // before its latest showing: what is written must still read back as written.
  json s;
  facts::record(s, "7+5", 2, true, day("2026-05-10"));
  facts::record(s, "7+5", 2, false, day("2026-05-03"));
  auto f = facts::find(s, "7+5");
  ASSERT_TRUE(f);
  ASSERT_EQ(f->tries.size(), 2u);
  // The showing of 3 May was recorded second but has to stand first.
  EXPECT_LE(f->tries[0].day, f->tries[1].day);
  EXPECT_EQ(facts::mend(s), "") << s.dump();
}

TEST(Facts, HandEditedOrDamagedFactsAreMendedOrDropped) {
  // A list of showings, each [day, right first time].
  auto tries = [](std::vector<std::pair<json, json>> list) {
    // Built step by step, because a braced list of pairs that begin with a text would become a
    // JSON object instead of a list.
    json out = json::array();
    for (auto& [d, r] : list) out.push_back(json::array({d, r}));
    return out;
  };
  // An unusable level becomes 8. The box is rounded and kept within 1 to 4, so 9 gives 4, -3 gives
  // 1 and 2.6 gives 3. An unusable due date is worked out again: last good showing 26 December,
  // box 1, one day later, the 27th. Showings with a bad date or a result that is not true or false
  // go, and the rest are sorted by day. In older, right cannot exceed shown, so 5 and 9 become 5
  // and 5.
  struct Case {
    json entry;
    json mended;  // null: dropped
  } cases[] = {
      {{{"level", 2}, {"box", 9}, {"due", "2026-12-28"}, {"tries", tries({{"2026-12-26", true}})}},
       {{"level", 2}, {"box", 4}, {"due", "2026-12-28"}, {"tries", tries({{"2026-12-26", true}})}}},
      {{{"level", "two"}, {"box", -3}, {"due", "soon"},
        {"tries", tries({{"2026-12-26", false}, {"2026-02-30", true}, {7, true}, {"2026-12-25", "yes"}})}},
       {{"level", 8}, {"box", 1}, {"due", "2026-12-27"}, {"tries", tries({{"2026-12-26", false}})}}},
      {{{"level", 1e300}, {"box", 2.6}, {"due", "2026-12-30"},
        {"tries", tries({{"2026-12-27", true}, {"2026-12-26", false}})}, {"older", {5, 9}}},
       {{"level", 8}, {"box", 3}, {"due", "2026-12-30"}, {"tries", tries({{"2026-12-26", false}, {"2026-12-27", true}})},
        {"older", {5, 5}}}},
      {{{"level", 2}, {"box", 2}, {"tries", json::array()}}, nullptr},  // never shown
      {"7+5", nullptr},
      {json::array(), nullptr},
  };
  for (const auto& c : cases) {
    // a+b is not a fact and must go in each case, whatever becomes of the entry beside it.
    json s = {{"levels", json::object()}, {"facts", {{"7+5", c.entry}, {"a+b", {{"box", 1}}}}}};
    std::string what = facts::mend(s);
    EXPECT_NE(what, "") << c.entry.dump();
    EXPECT_FALSE(s["facts"].contains("a+b"));
    if (c.mended.is_null()) EXPECT_FALSE(s["facts"].contains("7+5")) << c.entry.dump();
    else EXPECT_EQ(s["facts"]["7+5"], c.mended) << c.entry.dump();
    // The mended record must itself count as sound, or each load would repair it again.
    EXPECT_EQ(facts::mend(s), "") << "mended once";
  }
  // Totals by kind are dropped, not corrected: addition claims 9 right out of 3, and tea is no
  // kind. Only subtraction makes sense and stays.
  json notFacts = {{"facts", "many"}, {"foldedFacts", {{"addition", {3, 9}}, {"tea", {1, 1}}, {"subtraction", {4, 2}}}}};
  EXPECT_NE(facts::mend(notFacts), "");
  EXPECT_FALSE(notFacts.contains("facts"));
  EXPECT_EQ(notFacts["foldedFacts"], json({{"subtraction", {4, 2}}}));
  json old = {{"levels", {{"2", {{"right", 3}}}}}};  // a record from before the facts
  // Having no facts is not damage, and mend must not add empty ones.
  EXPECT_EQ(facts::mend(old), "");
  EXPECT_EQ(old, json({{"levels", {{"2", {{"right", 3}}}}}}));
}

TEST(Facts, DueFactsOfALevelsKindsComeWeakestFirst) {
  json s;
  const facts::Day d0 = day("2026-12-20");
  facts::record(s, "8+5", 2, false, d0);      // box 1, due d0+1
  facts::record(s, "7+6", 2, true, d0);       // box 2, due d0+2
  facts::record(s, "3+4", 2, false, d0);      // box 1, due d0+1
  facts::record(s, "3+4", 2, true, d0 + 1);   // right when due: box 2, due d0+3
  facts::record(s, "13-4", 5, false, d0);     // a kind level 2 does not teach
  facts::record(s, "55+60", 8, false, d0);    // shown on a later level
  facts::record(s, "9+9", 2, false, d0 + 5);  // not due yet on d0+5
  auto keys = [](const std::vector<facts::Fact>& list) {
    std::vector<std::string> k;
    for (const auto& f : list) k.push_back(f.key);
    return k;
  };
  // The lowest box comes first, so 8+5 leads. 3+4 and 7+6 are both in box 2, and 3+4, which has a
  // miss, goes ahead although 7+6 fell due a day earlier. 13-4 is left out for its kind and 55+60
  // for its level.
  EXPECT_EQ(keys(facts::due(s, {"addition"}, 2, d0 + 5)), (std::vector<std::string>{"8+5", "3+4", "7+6"}));
  EXPECT_EQ(keys(facts::due(s, {"addition"}, 2, d0)), (std::vector<std::string>{}));
  // The level is an upper limit, so level 8 brings in the facts of levels 2 and 5 as well. All
  // three are in box 1 after a single miss.
  EXPECT_EQ(keys(facts::due(s, {"addition", "subtraction"}, 8, d0 + 1)),
            (std::vector<std::string>{"13-4", "55+60", "8+5"}));
}

// The next step for a grown-up, by the documented rule, for a table of played histories.
TEST(Facts, TheNextStepFollowsItsRule) {
  struct Showing {
    const char* key;
    int daysAgo;
    bool right;
  };
  struct Case {
    // Names the case in failure messages.
    const char* name;
    std::vector<Showing> shown;
    // False when no showing is recent enough to count; one from 30 days ago no longer is.
    bool any;
    const char* goesWell;  // "" none
    const char* practise;
    std::vector<std::string> examples;  // of the topic to practise
  };
  // Topics are judged by their share of right showings. In the fourth case within ten has 6 of 6
  // and across ten 2 of 5, so the first goes well and the second needs practice, its examples
  // running from the never right 8+5 to the always right 7+6. In the fifth, subtraction with 1 of
  // 3 comes before addition with 2 of 3, and neither is good enough to praise. Two showings of
  // different topics are too few for either.
  const std::vector<Case> cases = {
      {"nothing played", {}, false, "", "", {}},
      {"only long ago", {{"8+5", 40, false}, {"7+6", 35, false}, {"9+4", 30, false}}, false, "", "", {}},
      {"too little to say", {{"8+5", 1, false}, {"3+4", 1, true}}, true, "", "", {}},
      {"adding across ten is weak, within ten goes well",
       {{"3+4", 3, true}, {"2+5", 3, true}, {"1+6", 3, true}, {"4+4", 3, true}, {"3+4", 1, true}, {"2+5", 1, true},
        {"8+5", 3, false}, {"7+6", 3, true}, {"8+5", 1, false}, {"9+4", 1, false}, {"7+6", 1, true}},
       true, "addWithin10", "addAcross10", {"8+5", "9+4", "7+6"}},
      {"the lower share first",
       {{"13-4", 2, false}, {"12-5", 2, false}, {"14-6", 2, true}, {"8+5", 2, false}, {"7+6", 2, true}, {"9+4", 2, true}},
       true, "", "subAcross10", {"12-5", "13-4", "14-6"}},
      {"everything goes well",
       {{"count 7", 2, true}, {"count 8", 2, true}, {"count 9", 1, true}, {"count 7", 0, true}, {"count 8", 0, true}},
       true, "counting", "", {}},
  };
  const facts::Day today = day("2026-12-26");
  for (const auto& c : cases) {
    json s;
    // The tables list each fact's showings oldest first, so they are recorded in date order.
    for (const auto& sh : c.shown) facts::record(s, sh.key, 2, sh.right, today - sh.daysAgo);
    auto step = facts::nextStep(s, today);
    EXPECT_EQ(step.anyFacts, c.any) << c.name;
    // goesWell and practise can each be unset, which the table writes as an empty text.
    EXPECT_EQ(step.goesWell ? step.goesWell->topic : "", c.goesWell) << c.name;
    EXPECT_EQ(step.practise ? step.practise->topic : "", c.practise) << c.name;
    if (step.practise) {
      EXPECT_EQ(step.practise->examples, c.examples) << c.name;
    }
  }
}

TEST(Facts, StarsAreTheBestResultAndOlderRecordsShowACompletedLevel) {
  EXPECT_EQ(stats::starsFor(0), 3);
  EXPECT_EQ(stats::starsFor(3), 2);
  EXPECT_EQ(stats::starsFor(4), 1);
  // Neither level has stars stored. Level 1 has an earlier score, which proves it was completed
  // and earns one star; a score of 0 proves nothing.
  json rec = {{"levels", {{"1", {{"scorePrevious", 900}}}, {"2", {{"scorePrevious", 0}}}}}};
  EXPECT_EQ(stats::bestStars(rec, 1), 1) << "completed before stars were kept";
  EXPECT_EQ(stats::bestStars(rec, 2), 0);
  EXPECT_EQ(stats::bestStars(rec, 3), 0);
  stats::recordStars(rec["stats"], 2, 3);
  stats::recordStars(rec["stats"], 2, 1);  // a worse replay keeps the best
  EXPECT_EQ(stats::bestStars(rec, 2), 3);
  // Stored values are checked again when read: 99 is held to the top of 3, and a text counts as no
  // stars.
  rec["stats"]["levels"]["2"]["stars"] = 99;  // hand-edited
  EXPECT_EQ(stats::bestStars(rec, 2), 3);
  rec["stats"]["levels"]["2"]["stars"] = "three";
  EXPECT_EQ(stats::bestStars(rec, 2), 0);
}

TEST(Facts, CsvHasARowPerPlayerAndFact) {
  // Ann's miss on the 20th leaves 8+5 in box 1, due on the 21st. She is right on that day, so it
  // moves to box 2 and is due two days later, on the 23rd, with 2 shown and 1 right.
  json a, b;
  facts::record(a, "8+5", 2, false, day("2026-12-20"));
  facts::record(a, "8+5", 2, true, day("2026-12-21"));
  facts::record(b, "count 7", 1, true, day("2026-12-22"));
  // A name that begins with an equals sign gets an apostrophe in front, so a spreadsheet shows it
  // as text and does not run it as a formula. The player without facts gets no row.
  std::string csv = facts::csv({{1, "Ann", a}, {2, "=cmd", b}, {3, "Empty", json()}});
  EXPECT_EQ(csv,
            "player,name,fact,kind,level,box,due,shown,right_first_time,last_shown\n"
            "1,Ann,8+5,addition,2,2,2026-12-23,2,1,2026-12-21\n"
            "2,'=cmd,count 7,counting,1,2,2026-12-24,1,1,2026-12-22\n");
}

}  // namespace
