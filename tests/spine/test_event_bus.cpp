/*
 * Checks the event bus: who is called, in what order, and what the trace records. Listeners append
 * to a local log while dispatchEvent runs them, so the log can be compared as soon as the call
 * returns. Adding a listener gives back a handle, and removal needs that handle together with the
 * event name.
 */
#include <sstream>

#include "modules/app/events.hpp"
#include "spineFixture.hpp"

using tf::Event;
using tf::eventManager;

namespace {

class SpineBusTest : public tfspine::SpineTest {};

TEST_F(SpineBusTest, ListenersRunInOrderAddedAndNestedDispatchFinishesFirst) {
  std::vector<std::string> log;
  auto& bus = eventManager();
  bus.addEventListener("outer", [&](const Event&) {
    log.push_back("A");
    bus.dispatchEvent("inner", "x");
    log.push_back("A-after");
  });
  // Logged after A-after, because the inner event is dispatched from within the first listener and
  // runs to its end there.
  bus.addEventListener("outer", [&](const Event& e) { log.push_back("B:" + e.data["k"].dump()); });
  bus.addEventListener("inner", [&](const Event& e) { log.push_back("i1:" + e.data.get<std::string>()); });
  bus.addEventListener("inner", [&](const Event&) { log.push_back("i2"); });
  bus.dispatchEvent("outer", {{"k", 1}});
  bus.dispatchEvent("outer", {{"k", 2}});
  std::vector<std::string> want{"A", "i1:x", "i2", "A-after", "B:1", "A", "i1:x", "i2", "A-after", "B:2"};
  EXPECT_EQ(log, want);
}

TEST_F(SpineBusTest, RemovedListenerIsNotCalledOthersStillAre) {
  std::vector<std::string> log;
  auto& bus = eventManager();
  // Registered through the constant and dispatched by its text, so the test also pins the
  // constant's value.
  auto a = bus.addEventListener(tf::events::SLIDEOUT_MENU_TOGGLE, [&](const Event&) { log.push_back("A"); });
  bus.addEventListener("slideout menu toggle", [&](const Event&) { log.push_back("B"); });
  bus.dispatchEvent("slideout menu toggle", nlohmann::json::object());
  bus.dispatchEvent("slideout_menu_toggle");  // names match exactly, spaces included
  bus.removeEventListener("slideout menu toggle", a);
  bus.removeEventListener("slideout menu toggle", 9999);  // unknown handle: nothing happens
  // A handle counts only together with its event name, and a name without listeners is no error.
  bus.removeEventListener("nobody", a);
  bus.dispatchEvent("slideout menu toggle");
  bus.dispatchEvent("no listeners at all");
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "B"}));
}

TEST_F(SpineBusTest, ListenerRemovedDuringDispatchIsSkippedAndNewOneWaits) {
  // A listener whose owner is cleaned up by an earlier listener of the same event must not
  // be called on a dead owner.
  std::vector<std::string> log;
  auto& bus = eventManager();
  // Declared before the first listener, which captures it by reference, and filled in afterwards.
  // The listener reads it only during the dispatch, when it holds the real handle.
  tf::ListenerId second = 0;
  bus.addEventListener("level_completed", [&](const Event&) {
    log.push_back("first");
    bus.removeEventListener("level_completed", second);
    bus.addEventListener("level_completed", [&](const Event&) { log.push_back("late"); });
  });
  second = bus.addEventListener("level_completed", [&](const Event&) { log.push_back("second"); });
  bus.dispatchEvent("level_completed");
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  log.clear();
  bus.dispatchEvent("level_completed");
  // The first listener runs again and adds another late one, which waits in its turn, so late
  // appears only once here.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}

TEST_F(SpineBusTest, TraceWritesOneJsonLinePerEventWithGameTime) {
  std::ostringstream out;
  eventManager().setTrace(&out);
  eng::engine().advance(1000);
  // Read before the dispatches; the clock is not advanced in between, so the traced time must
  // equal it.
  double t = eng::engine().now();
  eventManager().dispatchEvent("question_setvalues",
                               {{"target", "level4ScreenB"}, {"answers", {1, 2, 3}}, {"correctValue", 2}});
  eventManager().dispatchEvent("answer_wrong");
  std::istringstream in(out.str());
  std::string l1, l2, l3;
  std::getline(in, l1);
  std::getline(in, l2);
  EXPECT_FALSE(std::getline(in, l3));
  // Checked on the raw text, since the parsed object sorts its keys and no longer shows that t was
  // written first.
  EXPECT_EQ(l1.rfind("{\"t\":", 0), 0u) << l1;
  auto j1 = nlohmann::json::parse(l1);
  EXPECT_DOUBLE_EQ(j1["t"].get<double>(), t);
  EXPECT_EQ(j1["name"], "question_setvalues");
  EXPECT_EQ(j1["data"]["target"], "level4ScreenB");
  auto j2 = nlohmann::json::parse(l2);
  EXPECT_EQ(j2["name"], "answer_wrong");
  EXPECT_TRUE(j2["data"].is_null());
}

}  // namespace
