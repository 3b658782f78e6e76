/*
 * Builds a picture with a text centred on it and moves the pair between two looks, dim and small
 * or full and lit. createCloudQuestion sets the dim look at once, setValue fades to the lit one
 * and hide fades back. clean takes the parts down for good; after it setValue and hide do nothing,
 * since both test the text first.
 */
#include "levelScreens/questionCloud.hpp"

#include "engine/engine.hpp"
#include "libs/colorUtils.hpp"
#include "libs/device.hpp"
#include "modules/app/sound.hpp"

namespace tf {

namespace {

void lookTo(eng::DisplayObject& o, double alpha, double scale) {
  o.alpha = alpha;
  o.xScale = o.yScale = scale;
}

void tweenLook(const eng::ObjectPtr& o, double alpha, double scale, double ms) {
  // Ends a fade still running on the object, so that a hide soon after a setValue does not leave
  // two tweens pulling at the same alpha and scale.
  eng::engine().scheduler().cancelObject(o.get());
  eng::TweenParams p;
  p.to = {{eng::Prop::Alpha, alpha}, {eng::Prop::XScale, scale}, {eng::Prop::YScale, scale}};
  p.time = ms;
  eng::engine().scheduler().tweenTo(o, std::move(p));
}

}  // namespace

QuestionCloudPtr createCloudQuestion(const eng::GroupPtr& target, const CloudStyle& style,
                                     const CloudPosition& position, std::optional<bool> flag) {
  auto cloud = std::make_shared<QuestionCloud>();
  cloud->name = "questionCloud";
  cloud->readAloud = !(flag && *flag == false);

  cloud->image = std::make_shared<eng::Image>(style.path, style.width, style.height);
  cloud->image->setAnchor(0, 0);
  // Half the size back from the origin: a 190 x 128 picture starts at -95, -64 and so has its
  // middle at 0, 0.
  cloud->image->x = -style.width / 2;
  cloud->image->y = -style.height / 2;
  cloud->insert(cloud->image);

  cloud->text = std::make_shared<eng::Text>("", "Chalkboard", style.fontSize ? *style.fontSize : 60);
  cloud->text->setAnchor(0.5, 0.5);
  cloud->text->x = 0;
  cloud->text->y = -5;
  colorUtils().setRgbColor(*cloud->text, style.textColor);
  // Level colours are light beside the white cloud; a rim keeps each of them readable.
  colorUtils().outlineToRead(*cloud->text, 4.5);
  cloud->insert(cloud->text);

  // The group's origin is the cloud's centre; `x` names its left edge.
  cloud->x = position.x + style.width / 2;
  cloud->y = position.y - (device().isTall ? 20 : 100);
  // The same look hide() fades to, so a new cloud matches an emptied one.
  lookTo(*cloud, 0.5, 0.8);
  if (target) target->insert(cloud);
  return cloud;
}

void QuestionCloud::setValue(const std::string& t) {
  if (!text) return;
  text->setText(t);
  if (readAloud) sound().voiceOverCloudContent(t);
  tweenLook(shared_from_this(), 1, 1, 500);
}

void QuestionCloud::hide() {
  if (!text) return;
  text->setText("");
  tweenLook(shared_from_this(), 0.5, 0.8, 500);
}

void QuestionCloud::clean() {
  // Comes first, so that no tween goes on changing a cloud while it is taken apart.
  eng::engine().scheduler().cancelObject(this);
  removeTouchListener();
  if (image) image->removeSelf();
  if (text) text->removeSelf();
  image.reset();
  text.reset();
  removeSelf();
}

}  // namespace tf
