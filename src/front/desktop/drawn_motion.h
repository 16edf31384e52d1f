// Where the desktop front end draws the pieces that the rules move in jumps: a turnstile's quarter
// turn (two steps of 45 degrees a tenth of a second apart), the figure it carries through (in a
// dash), and the pieces an undo puts back (all at once) are drawn as one eased glide between the
// states the rules set.
//
// Design note. The rules stay exactly as they are; only the drawing glides. The glides are worked
// out from the feedback log alone, report by report in order, so that a picture drawn now and
// then (a screenshot at the end of a script) shows what one drawn every frame shows. A glide
// starts from where the piece is drawn at that moment, so a glide that takes over from another
// does not jump. While a glide lasts, the rules may move the piece on (a figure carried through
// walks on as it arrives, a held arrow steps again): the drawing is moved on by as much, so that
// it meets the rules' place when the glide ends instead of jumping there. Nothing here needs SDL.
#pragma once

#include <algorithm>
#include <map>

#include "engine/feedback.h"
#include "engine/math.h"
#include "engine/object.h"

namespace platform::desktop {

// How long a glide takes: long enough to be seen as motion, short enough never to lag play.
inline constexpr double kGlideSeconds = 0.2;

// Where a piece stands and how it is turned (degrees).
struct Pose {
  Vec3 position;
  float rotation = 0.0f;
};

// Eases in and out: 0 at 0, 1 at 1, and still at both ends.
inline float easeInOut(float t) {
  const float x = std::clamp(t, 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

// The point of the segment from `a` to `b` nearest to `p`.
inline Vec3 nearestOnSegment(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 along = b - a;
  const float length = along.squaredLength();
  if (length <= 0.0f) return a;
  const float t = std::clamp(((p - a).x * along.x + (p - a).y * along.y) / length, 0.0f, 1.0f);
  return a + along * t;
}

// One glide of a piece, from one pose to another, eased over kGlideSeconds from `start`.
struct Glide {
  Pose from, to;
  double start = 0.0;
  // Where the rules had the piece when they set it going again during the glide (a step), if
  // they did.
  bool anchored = false;
  Vec3 anchor;

  bool underWay(double time) const { return time >= start && time - start < kGlideSeconds; }

  // Where the glide draws the piece at `time`, while the rules have it at `rulesPosition`: the
  // eased pose, moved on by as far as the rules have taken the piece beyond the glide's way
  // (from where they set it going again, or else from the nearest point of the way).
  Pose at(double time, Vec3 rulesPosition) const {
    const float eased = easeInOut(static_cast<float>((time - start) / kGlideSeconds));
    const Vec3 beyond = rulesPosition - (anchored ? anchor
                                                  : nearestOnSegment(rulesPosition, from.position,
                                                                     to.position));
    return {from.position + (to.position - from.position) * eased + beyond,
            from.rotation + (to.rotation - from.rotation) * eased};
  }
};

// The glides under way at `now`, by the object they move, from the reports of `feedback`.
inline std::map<const GameObject*, Glide> glidesAt(const Feedback& feedback, double now) {
  std::map<const GameObject*, Glide> glides;
  // A glide for `object` from where it is drawn at `time`, while the rules have it at `rulesPose`.
  const auto begin = [&glides](const GameObject* object, double time, Pose rulesPose, Pose to) {
    if (object == nullptr) return;
    Pose from = rulesPose;
    const auto earlier = glides.find(object);
    if (earlier != glides.end() && earlier->second.underWay(time)) {
      from = earlier->second.at(time, rulesPose.position);
    }
    Glide glide;
    glide.from = from;
    glide.to = to;
    glide.start = time;
    glides[object] = glide;
  };
  for (const FeedbackEvent& event : feedback.recent()) {
    if (event.time > now) continue;
    const GameObject* object = event.object.get();
    const Pose stood{event.position, event.rotation};
    switch (event.cue) {
      case Cue::Turn: {
        begin(object, event.time, stood,
              {event.position, event.rotation + event.direction.z});
        const GameObject* figure = event.carried.get();
        if (figure != nullptr) {
          const float turned = figure->rotation();
          begin(figure, event.time, {event.carriedFrom, turned}, {event.carriedTo, turned});
        }
        break;
      }
      case Cue::Undo:
        begin(object, event.time, stood,
              {event.position + Vec3{event.direction.x, event.direction.y},
               event.rotation + event.direction.z});
        break;
      case Cue::Step:
      case Cue::Push: {
        // The rules set the piece going again from where it stands.
        const auto gliding = glides.find(object);
        if (gliding != glides.end() && gliding->second.underWay(event.time)) {
          gliding->second.anchored = true;
          gliding->second.anchor = event.position;
        }
        break;
      }
      case Cue::Exit:
        glides.erase(object);  // it left the board; its walk into the doorway is drawn apart
        break;
      default:
        break;
    }
  }
  for (auto it = glides.begin(); it != glides.end();) {
    it = it->second.underWay(now) ? std::next(it) : glides.erase(it);
  }
  return glides;
}

// Where `object` is drawn while `glide` moves `mover` (the object itself, or the piece it is part
// of, such as a turnstile's arm on its hurdle): carried along with the mover's drawn pose.
inline Pose drawnPose(const GameObject& object, const GameObject& mover, const Glide& glide,
                      double now) {
  const Pose moved = glide.at(now, mover.position());
  const float turn = moved.rotation - mover.rotation();
  return {moved.position + rotateZ(object.position() - mover.position(), turn),
          object.rotation() + turn};
}

}  // namespace platform::desktop
