#pragma once
// The app-wide event bus: named events with a JSON payload, listeners called synchronously
// in the order they were added. Dispatch is re-entrant.
#include <cstdint>
#include <functional>
#include <ostream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tf {

struct Event {
  std::string name;
  nlohmann::json data;  // null when the event has no payload
};

using Listener = std::function<void(const Event&)>;
using ListenerId = std::uint64_t;

class EventManager {
 public:
  // Returns a handle for removeEventListener.
  ListenerId addEventListener(const std::string& name, Listener fn);
  // Removing a handle that is not (or no longer) registered does nothing.
  void removeEventListener(const std::string& name, ListenerId id);
  void dispatchEvent(const Event& e);
  void dispatchEvent(const std::string& name, const nlohmann::json& data = nullptr) {
    dispatchEvent(Event{name, data});
  }
  size_t listenerCount(const std::string& name) const;
  size_t listenerCount() const;  // all names
  // Every dispatched event is written to the trace as {"t": ms, "name": ..., "data": ...}.
  void setTrace(std::ostream* out);
  void clear();  // tests only

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
  };
  std::map<std::string, std::vector<Entry>> listeners_;
  ListenerId next_ = 1;
  std::ostream* trace_ = nullptr;
};

EventManager& eventManager();

}  // namespace tf
