// What the game tells the player's senses: plain reports of what has just happened in play (a
// figure's step, a refused step, a push a box took, a turnstile's turn, a box sinking, a figure
// leaving, a level or a series ending, a piece put back by an undo, a tapped cell the figure
// cannot walk to), which front ends turn into sounds and drawn effects.
//
// Design note. The behaviours report a happening at the moment it happens, where the game
// decides it (the accepted step, the box that takes a push), instead of the front end guessing
// it afterwards from positions. Reports are output only: nothing in the game reads them, so
// play goes exactly as without them, and the headless game simply lets them age away. A report
// is kept for a short while, so that a front end that draws only now and then (a screenshot at
// the end of a script) still sees the effects that are under way.
#pragma once

#include <cstdint>
#include <deque>

#include "engine/object.h"

namespace platform {

// The kinds of happening a player may hear or see.
enum class Cue {
  Step,         // a figure set off into a free cell
  Blocked,      // a figure's step was refused and nothing moved
  Push,         // a box took a figure's push and sets off
  Turn,         // a turnstile starts a quarter turn
  Sink,         // a box has come to rest over water and sinks into it
  Exit,         // a figure stepped into the exit and leaves the board
  LevelWon,     // the level is complete
  SeriesWon,    // a versus series ended with a new record
  SeriesLost,   // a versus series ended without one
  Undo,         // an undo puts a piece back where it stood (seen, not heard)
  CannotReach,  // a tapped cell the steered figure cannot walk to; its position is that cell
  WalkTo,       // a tapped cell the steered figure sets off walking to; its position is that cell
};

// One report: what happened, to which object, where it stood and how it was turned, which way it
// went, and when. A turn's direction has the turn in degrees as its z (positive anticlockwise);
// an undo's the way back to where the piece is put, its z the turn back.
struct FeedbackEvent {
  Cue cue = Cue::Step;
  ObjectRef object;
  Vec3 position;
  float rotation = 0.0f;  // degrees
  Vec3 direction;
  // The figure a turnstile's turn carries through, from where it stood to where it is taken.
  ObjectRef carried;
  Vec3 carriedFrom;
  Vec3 carriedTo;
  double time = 0.0;         // game time of the frame it happened in
  std::uint64_t serial = 0;  // counts up from 1 over the game's life
};

// The recent reports, oldest first.
class Feedback {
 public:
  // How long a report is kept, in seconds of game time, and how many at most.
  static constexpr double kKeepSeconds = 2.0;
  static constexpr std::size_t kKeepCount = 256;

  // Reports a happening to `object` (where it stands now, as it is turned) going `direction`;
  // answers the report, for what only some happenings tell (the carried figure).
  FeedbackEvent& report(Cue cue, const GameObject& object, Vec3 direction = {}) {
    FeedbackEvent event;
    event.cue = cue;
    event.object = object.ref();
    event.position = object.position();
    event.rotation = object.rotation();
    event.direction = direction;
    return add(event);
  }
  // Reports a happening of the whole level (a win), with no object.
  void report(Cue cue) {
    FeedbackEvent event;
    event.cue = cue;
    add(event);
  }

  // While muted (the engine catching up), reports are answered but not kept.
  void setMuted(bool muted) { muted_ = muted; }

  const std::deque<FeedbackEvent>& recent() const { return events_; }
  // The serial of the newest report ever made (0 before the first).
  std::uint64_t lastSerial() const { return nextSerial_ - 1; }

  // The engine's clock, set at the start of every frame; drops what has aged.
  void setTime(double now) {
    now_ = now;
    while (!events_.empty() && events_.front().time < now_ - kKeepSeconds) events_.pop_front();
  }
  double time() const { return now_; }

 private:
  FeedbackEvent& add(FeedbackEvent event) {
    if (muted_) {
      discarded_ = event;
      return discarded_;
    }
    event.time = now_;
    event.serial = nextSerial_++;
    while (events_.size() >= kKeepCount) events_.pop_front();
    events_.push_back(event);
    return events_.back();
  }

  std::deque<FeedbackEvent> events_;
  double now_ = 0.0;
  std::uint64_t nextSerial_ = 1;
  bool muted_ = false;
  FeedbackEvent discarded_;  // what a muted report answers
};

}  // namespace platform
