#pragma once
// A question cloud of the level screens: idle until a question lights it, read aloud.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "engine/display.hpp"

namespace tf {

struct CloudStyle {
  std::string path;
  double width = 0, height = 0;
  std::array<int, 3> textColor{0, 0, 0};
  std::optional<double> fontSize;  // 60 when not given
};

struct CloudPosition {
  double x = 0, y = 0;
};

// A question cloud: idle (dim, small, empty) until setValue lights it with a question.
// Its origin is its centre, so it grows and shrinks about the middle.
class QuestionCloud : public eng::Group {
 public:
  // Shows the text, reads it aloud when the read-aloud flag is on, and lights the cloud.
  void setValue(const std::string& text);
  // Empties the text and dims the cloud again.
  void hide();
  void clean();

  bool readAloud = true;
  std::shared_ptr<eng::Image> image;
  std::shared_ptr<eng::Text> text;
};

using QuestionCloudPtr = std::shared_ptr<QuestionCloud>;

// `flag` false turns reading aloud off; left out, the cloud reads each new text.
QuestionCloudPtr createCloudQuestion(const eng::GroupPtr& target, const CloudStyle& style,
                                     const CloudPosition& position,
                                     std::optional<bool> flag = std::nullopt);

}  // namespace tf
