#include "modules/app/eventManager.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace tf {

ListenerId EventManager::addEventListener(const std::string& name, Listener fn) {
  ListenerId id = next_++;
  listeners_[name].push_back(Entry{id, std::move(fn)});
  return id;
}

void EventManager::removeEventListener(const std::string& name, ListenerId id) {
  auto it = listeners_.find(name);
  if (it == listeners_.end()) return;
  auto& v = it->second;
  v.erase(std::remove_if(v.begin(), v.end(), [id](const Entry& e) { return e.id == id; }), v.end());
  if (v.empty()) listeners_.erase(it);
}

void EventManager::dispatchEvent(const Event& e) {
  if (trace_) {
    // Written by hand to keep the keys in the order t, name, data.
    constexpr auto lenient = nlohmann::json::error_handler_t::replace;
    *trace_ << "{\"t\":" << nlohmann::json(eng::engine().now()).dump()
            << ",\"name\":" << nlohmann::json(e.name).dump(-1, ' ', false, lenient)
            << ",\"data\":" << e.data.dump(-1, ' ', false, lenient) << "}\n";
    trace_->flush();
  }
  auto it = listeners_.find(e.name);
  if (it == listeners_.end()) return;
  // Work on a snapshot so listeners may add or remove listeners (or dispatch) while we
  // walk; one removed meanwhile is skipped, because its owner may already be gone.
  std::vector<Entry> snapshot = it->second;
  const Event record = e;  // every listener sees the same, unchanged record
  for (const Entry& entry : snapshot) {
    auto cur = listeners_.find(record.name);
    if (cur == listeners_.end()) break;
    bool live = std::any_of(cur->second.begin(), cur->second.end(),
                            [&](const Entry& x) { return x.id == entry.id; });
    if (!live) continue;
    entry.fn(record);
  }
}

size_t EventManager::listenerCount(const std::string& name) const {
  auto it = listeners_.find(name);
  return it == listeners_.end() ? 0 : it->second.size();
}

size_t EventManager::listenerCount() const {
  size_t n = 0;
  for (auto& [name, v] : listeners_) n += v.size();
  return n;
}

void EventManager::setTrace(std::ostream* out) { trace_ = out; }

void EventManager::clear() { listeners_.clear(); }

EventManager& eventManager() {
  static EventManager bus;
  return bus;
}

}  // namespace tf
