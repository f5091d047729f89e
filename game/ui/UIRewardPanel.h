// The finish multiplier screen: "X n!" counts the segments that have entered the finish, popping
// on each and blending from white to red as the count nears the snake's length, over a frame
// that swings from side to side.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Tween.h"
#include "engine/math/Math.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

class UIRewardPanel : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> multiplyText;
  float multiplyCount = 1;
  engine::TweenPtr textTween;   // the running pop of the text, or none
  engine::TweenPtr frameTween;  // the endless swing of the frame
  engine::Color textColor = engine::Color::White();
  engine::Ref<engine::RectTransform> frame;

  // For the panel's OnCallShow: frame at -20 degrees, white "X 0".
  void PreUpdatePanel();
  // For the panel's OnShow: the frame swings between -20 and +20 degrees, a second each way.
  void UpdatePanel();
  // On OnSnakeFragEnterFinish.
  void UpdateMultiply();

 protected:
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
};
