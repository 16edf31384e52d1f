// The record-break notice's animation: a banner that waits above the top edge of the screen and
// slides down into view once the "Break" parameter of its animator is set.
#pragma once

#include <vector>

#include "engine/behaviour.h"
#include "engine/graphics.h"
#include "engine/ui.h"

namespace game {

class NoticeAnimation : public platform::Behaviour {
 public:
  platform::Animator* animator = nullptr;  // the notice's animation controller
  float hiddenOffset = -140.0f;            // canvas pixels the banner waits above its place
  float slideSeconds = 0.45f;

  void start() override;
  void frameTick() override;

  // How far the banner stands from its place now: hiddenOffset before "Break", 0 once slid in.
  float offset() const { return offset_; }

 private:
  void placeAt(float offset);
  struct Placed {
    platform::UiRect* rect;
    float y;  // where it sits when the banner is in view
  };
  std::vector<Placed> placed_;
  float offset_ = 0.0f;
};

}  // namespace game
