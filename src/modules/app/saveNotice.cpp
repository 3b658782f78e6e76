#include "modules/app/saveNotice.hpp"
#include "engine/locale.hpp"

#include "engine/engine.hpp"

namespace tf {

namespace {
eng::GroupPtr g_notice;
}  // namespace

void showSaveNotice(const std::string& why) {
  if (g_notice) {
    g_notice->removeSelf();
    g_notice.reset();
  }
  auto& e = eng::engine();
  if (why.empty() || !e.initialized() || !e.scenes().topLayer()) return;
  // Above every scene and overlay, out of the way of play, and never in the way of a touch.
  g_notice = eng::newGroup(e.scenes().topLayer());
  g_notice->name = "saveNotice";
  const double w = e.contentWidth(), h = 44;
  auto band = eng::newRect(g_notice, 0, e.contentHeight() - h, w, h);
  band->setFillColor(0.1f, 0.1f, 0.12f, 0.78f);
  auto text = eng::newText(g_notice, eng::tr("saveNotice", {{"why", why}}),
                           12, e.contentHeight() - h + 11, "Gothm", 17);
  text->setFillColor(1, 1, 1);
  // A long reason stays inside the band.
  if (text->width() > w - 24) text->xScale = text->yScale = (w - 24) / text->width();
}

bool saveNoticeShown() { return g_notice && !g_notice->isRemoved(); }

}  // namespace tf
