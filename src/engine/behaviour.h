// Behaviours: the game's own components, ticked by the frame loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/object.h"
#include "engine/routine.h"

namespace platform {

class BoxCollider2D;

// A component with game logic. The engine calls, in the frame order written down in Engine:
//   onCreate()  once, when the object is created (before any behaviour of the scene starts);
//   start()     once, at the start phase of the first frame in which the object is active;
//   frameTick() every frame, then, after all frame ticks and the timed routines, lateTick().
// Only the hooks a behaviour needs are overridden; the defaults do nothing.
class Behaviour : public Component {
 public:
  Behaviour() : Component(Role::Behaviour) {}

  virtual void onCreate() {}
  virtual void start() {}
  // The defaults do nothing and say so, so the frame loop stops calling them; an override
  // should not call them.
  virtual void frameTick() { noFrameTick_ = true; }
  virtual void lateTick() { noLateTick_ = true; }

  // The game is being put away and may never run another frame (Engine::putAway).
  virtual void onPutAway() {}

  // Trigger contacts with another collider, from the physics step (or at once, for the exit of a
  // contact ended by a deactivation or a disabled collider).
  virtual void onContactEnter(BoxCollider2D& /*other*/) {}
  virtual void onContactStay(BoxCollider2D& /*other*/) {}
  virtual void onContactExit(BoxCollider2D& /*other*/) {}

  // Runs the routine's first step at once; answers false (and runs nothing) when this behaviour's
  // object is not active, since a routine can only be started on an active object.
  bool startRoutine(Routine routine);
  // Ends every routine of this behaviour; a waiting routine ends without its remaining steps.
  void stopAllRoutines();

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool started() const { return started_; }

 private:
  friend class Engine;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool noFrameTick_ = false;        // found to have no frame tick of its own
  bool noLateTick_ = false;         // found to have no late tick of its own
  std::size_t listIndex_ = 0;       // where it stands in the engine's list of behaviours
  std::size_t waitIndex_ = 0;       // where it stands in the list of those not yet started
  std::uint32_t liveRoutines_ = 0;  // routines started and not yet ended
};

}  // namespace platform
