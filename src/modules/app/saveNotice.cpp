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
  // In a parent's words and readable type; the technical reason stays in the log.
  const double w = e.contentWidth(), h = 60;
  auto band = eng::newRect(g_notice, 0, e.contentHeight() - h, w, h);
  band->setFillColor(0.1f, 0.1f, 0.12f, 0.85f);
  auto text = eng::newText(g_notice, eng::tr("saveNotice"), 0, 0, "Gothm", 26);
  text->setAnchor(0.5, 0.5);
  text->x = w / 2;
  text->y = e.contentHeight() - h / 2;
  text->setFillColor(1, 1, 1);
  if (text->width() > w - 24) text->xScale = text->yScale = (w - 24) / text->width();
}

bool saveNoticeShown() { return g_notice && !g_notice->isRemoved(); }

}  // namespace tf
