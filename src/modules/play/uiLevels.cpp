#include "modules/play/uiLevels.hpp"

#include "engine/engine.hpp"
#include "libs/colorUtils.hpp"
#include "libs/device.hpp"
#include "libs/gameUtils.hpp"
#include "data/levelsData.hpp"
#include "modules/app/sound.hpp"
#include "modules/play/uiAnswerObject.hpp"

namespace tf {

namespace {

void lookTo(eng::DisplayObject& o, double alpha, double scale) {
  o.alpha = alpha;
  o.xScale = o.yScale = scale;
}

void tweenLook(const eng::ObjectPtr& o, double alpha, double scale, double ms) {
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
  eng::engine().scheduler().cancelObject(this);
  removeTouchListener();
  if (image) image->removeSelf();
  if (text) text->removeSelf();
  image.reset();
  text.reset();
  removeSelf();
}

std::vector<AnswerObjectPtr> addAnswerObjects(int levelId, const eng::GroupPtr& target) {
  std::vector<AnswerObjectPtr> out;
  if (levelId < 1 || levelId > LevelsData::kLevelCount) {
    eng::logError("uiLevels::addAnswerObjects no level " + std::to_string(levelId));
    return out;
  }
  const LevelData& level = levelsData().level(levelId);
  int index = 1;
  for (const AnswerPosition& pos : level.answerObjects) {
    auto fruit = generateAnswerObject(level.answerImage, level.answerImageFull, pos, index++,
                                      level.answerObjectTextCorrectionY);
    if (target) target->insert(fruit);
    out.push_back(fruit);
  }
  return out;
}

std::shared_ptr<Flower> addFlower(const eng::GroupPtr& target, const FlowerRecord& record) {
  auto flower = std::make_shared<Flower>(record.path, record.width, record.height);
  flower->setAnchor(0.5, 0.9);
  flower->x = record.x;
  // Top edge at the design y, whatever the anchor.
  flower->y = gameUtils().getY(record.offsetTop) + record.height * 0.9;
  flower->rotation = 0;
  if (target) target->insert(flower);
  flower->animate();
  return flower;
}

void Flower::animate() {
  if (isRemoved()) return;
  eng::TweenParams p;
  p.to = {{eng::Prop::Rotation, rotation != 20 ? 20.0 : 0.0}};
  p.time = 3000;
  std::weak_ptr<DisplayObject> self = shared_from_this();
  p.onComplete = [self] {
    if (auto f = std::static_pointer_cast<Flower>(self.lock())) f->animate();
  };
  eng::engine().scheduler().tweenTo(shared_from_this(), std::move(p));
}

void Flower::clean() {
  eng::engine().scheduler().cancelObject(this);
  removeSelf();
}

}  // namespace tf
