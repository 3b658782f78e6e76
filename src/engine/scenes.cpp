/*
 * Switches between full-screen scenes and lays at most one modal overlay above them, building each
 * scene the first time it is needed. A request is checked against the registered names, then
 * either runs at once or waits in held_ until its files are in; retryHeld runs the waiting ones in
 * order. Scene changes and overlays each have a serial number, which lets a late timer see that
 * its fade has been superseded. attach must come before the first change, because the layers are
 * used without a check.
 */
#include "scenes.hpp"

#include <algorithm>

#include "engine.hpp"
#include "log.hpp"

namespace eng {

// The groups are created bottom to top, so the order of these calls sets the stacking: scenes,
// then overlay, then top.
void SceneManager::attach(const GroupPtr& stage) {
  scenesLayer_ = newGroup(stage);
  scenesLayer_->name = "scenes";
  overlayLayer_ = newGroup(stage);
  overlayLayer_->name = "overlay";
  topLayer_ = newGroup(stage);
  topLayer_->name = "top";
  current_.clear();
  overlay_.clear();
  transitioning_ = false;
  pending_ = Pending{};
}

// Registering a name again replaces the factory, but a scene already built from the old one stays
// in use until it is removed.
void SceneManager::registerScene(const std::string& name, SceneFactory factory) {
  factories_[name] = std::move(factory);
}

bool SceneManager::hasScene(const std::string& name) const { return factories_.count(name) > 0; }

// Gives null for a name that is registered but not yet built.
Scene* SceneManager::scene(const std::string& name) {
  auto it = scenes_.find(name);
  return it == scenes_.end() ? nullptr : it->second.get();
}

Scene& SceneManager::ensure(const std::string& name) {
  auto it = scenes_.find(name);
  if (it != scenes_.end()) return *it->second;
  auto s = std::make_unique<Scene>();
  s->name = name;
  s->view = newGroup();
  s->view->name = name;
  auto f = factories_.find(name);
  // The factory fills in the callbacks before the scene is stored, so scene(name) still gives null
  // while it runs. The create callback comes later, on first showing.
  if (f != factories_.end()) f->second(*s);
  auto& ref = *s;
  scenes_[name] = std::move(s);
  return ref;
}

bool SceneManager::filesIn(const std::string& name, const nlohmann::json& params) const {
  // Without both hooks nothing is ever held back.
  if (!assetsIn || !assetsOf) return true;
  return assetsIn(assetsOf(name, params));
}

void SceneManager::lookAhead(const std::string& name) {
  if (fetchAhead && assetsAhead) fetchAhead(assetsAhead(name));
}

bool SceneManager::goesAhead(bool overlay, const std::string& name, double fadeMs, const nlohmann::json& params) {
  // A request whose own files are in still queues behind earlier ones, so requests keep their
  // order. With scene A and overlay O waiting, asking for scene B leaves O, then B.
  if (held_.empty() && filesIn(name, params)) return true;
  if (!overlay) {
    // The latest change asked for wins over one still waiting.
    held_.erase(std::remove_if(held_.begin(), held_.end(), [](const Held& h) { return !h.overlay; }), held_.end());
  }
  held_.push_back(Held{overlay, name, fadeMs, params});
  logInfo(std::string("scenes::") + (overlay ? "showOverlay " : "gotoScene ") + name + " waits for its files");
  engine().scheduler().stopStep();
  return false;
}

void SceneManager::retryHeld() {
  while (!held_.empty() && filesIn(held_.front().name, held_.front().params)) {
    // The entry leaves the queue before it runs, because the callbacks it triggers may themselves
    // change held_.
    Held h = std::move(held_.front());
    held_.erase(held_.begin());
    if (h.overlay)
      overlayNow(h.name, h.fadeMs, h.params);
    else
      changeNow(h.name, h.fadeMs, h.params);
  }
}

void SceneManager::gotoScene(const std::string& name, double fadeMs, const nlohmann::json& params) {
  if (!hasScene(name)) {
    logError("scenes::gotoScene unknown scene " + name);
    return;
  }
  if (goesAhead(false, name, fadeMs, params)) changeNow(name, fadeMs, params);
}

void SceneManager::changeNow(const std::string& name, double fadeMs, const nlohmann::json& params) {
  // A change still fading is completed at once, so the scene it leaves gets its hide(did)
  // and the one it brings its show(did) before the next change starts.
  finishTransition();
  // current_ is set when a fade begins, so asking again for the scene fading in completes that
  // fade and stops here.
  if (name == current_) return;
  auto& sch = engine().scheduler();
  unsigned serial = ++transitionSerial_;
  Scene* old = current_.empty() ? nullptr : scene(current_);
  if (old && old->name == name) old = nullptr;
  if (old && old->hide) old->hide(*old, Phase::Will);
  Scene& next = ensure(name);
  next.params = params;
  // The flag is set before the call, so create runs once per built scene, however often it is
  // shown.
  if (!next.created) {
    next.created = true;
    if (next.create) next.create(next);
  }
  current_ = name;
  transitioning_ = true;
  // Called on every change, also for a scene that was created earlier.
  if (onSceneMade) onSceneMade(name);
  scenesLayer_->insert(next.view);
  next.view->isVisible = true;
  next.view->alpha = fadeMs > 0 ? 0.0 : 1.0;
  if (next.show) next.show(next, Phase::Will);
  engine().preloadPictures(next.view);
  // Scenes are captured by name and looked up again at the end, since either may have been removed
  // during the fade.
  auto finish = [this, serial, oldName = old ? old->name : std::string(), name]() {
    if (serial != transitionSerial_) return;  // a newer transition took over
    transitioning_ = false;
    if (!oldName.empty()) {
      if (Scene* o = scene(oldName)) {
        // A hidden scene stays in the layer, out of sight: what it keeps for its next
        // showing (clouds, swaying flowers) must not count as removed.
        o->view->isVisible = false;
        o->view->alpha = 1.0;
        if (o->hide) o->hide(*o, Phase::Did);
      }
    }
    if (Scene* n = scene(name)) {
      n->view->alpha = 1.0;
      if (n->show) n->show(*n, Phase::Did);
    }
  };
  lookAhead(name);
  if (fadeMs <= 0) {
    finish();
    return;
  }
  // Fade: the old scene fades out during the first half, the new one in during the second.
  double half = fadeMs / 2;
  // Kept so that finishTransition can end the fade early. With fadeMs 400, the old view fades from
  // 0 to 200 ms, the new one from 200 to 400, and finish runs at 400.
  pending_ = Pending{finish, {}, 0};
  if (old) pending_.tweens.push_back(sch.tweenTo(old->view, {{{Prop::Alpha, 0.0}}, half, 0, Easing::Linear, "", nullptr, nullptr}));
  pending_.tweens.push_back(sch.tweenTo(next.view, {{{Prop::Alpha, 1.0}}, half, half, Easing::Linear, "", nullptr, nullptr}));
  pending_.timer = sch.timer(fadeMs, finish);
}

void SceneManager::finishTransition() {
  if (!transitioning_) return;
  // Moved to a local first: a callback inside finish may start another change and overwrite
  // pending_ while this one is still running.
  Pending p = std::move(pending_);
  pending_ = Pending{};
  auto& sch = engine().scheduler();
  for (TweenId id : p.tweens) sch.cancelTween(id);
  if (p.timer) sch.cancelTimer(p.timer);
  if (p.finish) {
    p.finish();
  } else {
    transitioning_ = false;
  }
}

void SceneManager::showOverlay(const std::string& name, double fadeMs, const nlohmann::json& params) {
  if (!hasScene(name)) {
    logError("scenes::showOverlay unknown overlay " + name);
    return;
  }
  if (goesAhead(true, name, fadeMs, params)) overlayNow(name, fadeMs, params);
}

void SceneManager::overlayNow(const std::string& name, double fadeMs, const nlohmann::json& params) {
  hideOverlay();
  Scene& ov = ensure(name);
  ov.params = params;
  if (!ov.created) {
    ov.created = true;
    if (ov.create) ov.create(ov);
  }
  overlay_ = name;
  // Modal: a screen-wide catcher under the overlay keeps touches from the scene below.
  overlayBlocker_ = newGroup(overlayLayer_);
  auto catcher = newRect(overlayBlocker_, -2000, -2000, 6000, 6000);
  catcher->isVisible = false;
  catcher->isHitTestable = true;
  catcher->addTouchListener([](const TouchEvent&) { return true; });
  overlayLayer_->insert(ov.view);
  ov.view->isVisible = true;
  ov.view->alpha = fadeMs > 0 ? 0.0 : 1.0;
  if (ov.show) ov.show(ov, Phase::Will);
  engine().preloadPictures(ov.view);
  unsigned serial = ++overlaySerial_;
  auto did = [this, name, serial]() {
    // The name alone is not enough. If an overlay with a 300 ms fade is closed and reopened after
    // 100 ms, the first timer fires at 300 while the second fade lasts until 400; the serial
    // rejects the first.
    if (overlay_ != name || serial != overlaySerial_) return;
    if (Scene* o = scene(name)) {
      o->view->alpha = 1.0;
      if (o->show) o->show(*o, Phase::Did);
    }
  };
  if (fadeMs <= 0) {
    did();
    return;
  }
  engine().scheduler().tweenTo(ov.view, {{{Prop::Alpha, 1.0}}, fadeMs, 0, Easing::Linear, "", nullptr, nullptr});
  engine().scheduler().timer(fadeMs, did);
}

void SceneManager::hideOverlay() {
  // An overlay still waiting for its files is not opened after all.
  held_.erase(std::remove_if(held_.begin(), held_.end(), [](const Held& h) { return h.overlay; }), held_.end());
  if (overlay_.empty()) return;
  std::string name = overlay_;
  // Cleared before the callbacks, so a nested hideOverlay returns early; the new serial disarms
  // the timer of a fade still running.
  overlay_.clear();
  ++overlaySerial_;
  Scene* ov = scene(name);
  if (ov && ov->hide) ov->hide(*ov, Phase::Will);
  if (ov) {
    // The fade-in tween's id is not kept, so it is cancelled through its view.
    engine().scheduler().cancelObject(ov->view.get());
    ov->view->isVisible = false;
  }
  if (overlayBlocker_) {
    overlayBlocker_->removeSelf();
    overlayBlocker_.reset();
  }
  if (ov && ov->hide) ov->hide(*ov, Phase::Did);
}

void SceneManager::removeScene(const std::string& name) {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) return;
  // Hiding first lets an open overlay get both hide phases before destroy.
  if (name == overlay_) hideOverlay();
  if (it->second->destroy && it->second->created) it->second->destroy(*it->second);
  it->second->view->removeSelf();
  scenes_.erase(it);
}

// Drops scenes without calling hide or destroy. Factories and hooks go too, so both must be set
// again before further use.
void SceneManager::reset() {
  scenes_.clear();
  factories_.clear();
  current_.clear();
  overlay_.clear();
  overlayBlocker_.reset();
  transitioning_ = false;
  pending_ = Pending{};
  held_.clear();
  assetsOf = nullptr;
  assetsAhead = nullptr;
  assetsIn = nullptr;
  fetchAhead = nullptr;
  onSceneMade = nullptr;
}

}  // namespace eng
