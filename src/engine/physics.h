// The collision layer: 2D box colliders, ray probes and trigger contacts.
//
// Design note. The game decides everything by short ray probes and by trigger contacts, so both
// follow exact rules instead of a physics engine's tolerances:
//  - A collider is a box of `size` centred at `offset` in its object's frame, placed by the
//    object's world position and rotation.
//  - A ray probe returns the collider nearest to its origin along the segment, triggers included,
//    skipping every collider of the casting piece (the object named by the caller and everything
//    under it); asked for all, it returns every collider it meets, nearest first. A collider whose
//    interior holds the origin is not reported; one that the ray enters from its boundary on is, at
//    distance 0 when the origin lies on that boundary. A ray that runs along an edge, or only
//    touches a corner, does not pass through the interior and meets nothing.
//  - Tolerance: the ray must pass at least kEdgeTolerance (1e-4 units) into a collider to meet it.
//    A ray that ends exactly on a collider's edge therefore does not meet that collider, and an
//    origin within kEdgeTolerance of a boundary counts as lying on it.
//  - Ties: of two colliders met at the same distance, the one created first is reported. Levels
//    rely on it (a hurdle's face and the water under its arm both start at a cell's edge; the
//    hurdle is built first, so a figure meets the face).
//  - Two colliders overlap when they intersect by more than kEdgeTolerance across every separating
//    axis; colliders that only share an edge do not overlap. Colliders of the same piece never
//    contact each other. At least one of the two must be a trigger.
//  - Each physics step compares the overlapping pairs with those of the last step and delivers, in
//    this order, every exit, then every enter, then every stay, each group ordered by the creation
//    order of the two colliders, to the behaviours of both objects. Deactivating an object or
//    disabling a collider ends its contacts at once, with an exit delivered to every object still
//    active.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"

namespace platform {

inline constexpr double kEdgeTolerance = 1e-4;

class Physics;

// An axis-aligned box in its object's frame; turns with the object.
class BoxCollider2D : public Component {
 public:
  BoxCollider2D() : Component(Role::Collider) {}
  BoxCollider2D(float width, float height, Vec3 offset = {}, bool trigger = false)
      : Component(Role::Collider), size_(width, height), offset_(offset), trigger_(trigger) {}

  Vec3 size() const { return size_; }
  void setSize(float width, float height);
  Vec3 offset() const { return offset_; }
  void setOffset(Vec3 offset);

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);  // disabling ends the collider's contacts at once
  bool isTrigger() const { return trigger_; }
  void setTrigger(bool trigger);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  std::uint64_t serial() const { return serial_; }

 private:
  friend class Physics;
  // Tells the collision layer that this collider must be placed again.
  void changed();
  Vec3 size_{1.0f, 1.0f};
  Vec3 offset_;
  bool trigger_ = false;
  bool enabled_ = true;
  std::uint64_t serial_ = 0;
  std::uint32_t slot_ = 0;  // its entry in the collision layer, once attached
};

// What a ray probe met.
struct RayHit {
  BoxCollider2D* collider = nullptr;
  GameObject* object = nullptr;
  float distance = 0.0f;
  const std::string& tag() const { return object->tag(); }
  bool isTrigger() const { return collider->isTrigger(); }
};

// One probe as cast, for tests and for the debug lines of development builds.
struct ProbeRecord {
  Vec3 origin;
  Vec3 direction;
  float length = 0.0f;
  const GameObject* caster = nullptr;
  GameObject* hit = nullptr;
};

class Physics {
 public:
  Physics();
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // Casts a probe from `origin` along `direction` (need not be unit length) for `length` units.
  // `caster` names the casting piece: it and everything under it are ignored. May be null.
  std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float length,
                                const GameObject* caster) const;
  // Every collider the same probe meets, nearest first (ties in creation order): the first is
  // the one raycast() answers. Records one probe, with that first collider.
  std::vector<RayHit> raycastAll(Vec3 origin, Vec3 direction, float length,
                                 const GameObject* caster) const;

  // Compares this step's overlapping pairs with the last step's and delivers the notifications.
  void step();

  // Whether two colliders overlap now (placement and flags as they stand).
  static bool overlaps(const BoxCollider2D& a, const BoxCollider2D& b);
  // How far along a probe meets this one collider as it stands now (enabled or not, whoever
  // casts), or nothing; raycast() answers the nearest of these.
  static std::optional<float> probeDistance(const BoxCollider2D& collider, Vec3 origin,
                                            Vec3 direction, float length);

  // Keeps the probes cast from now on (for tests and debug drawing); `recordProbes(false)` stops.
  void recordProbes(bool on) {
    recording_ = on;
    probes_.clear();
  }
  const std::vector<ProbeRecord>& probes() const { return probes_; }
  void clearProbes() { probes_.clear(); }

  std::size_t colliderCount() const { return colliderCount_; }
  // How many colliders the last step placed again and tested for contacts (the rest kept theirs).
  std::size_t lastStepRetested() const { return lastStepRetested_; }

  // Called by scene objects: the object (and so everything under it) moved, turned, became a
  // piece or was switched on or off, so every collider under it must be placed again.
  void objectChanged(const GameObject& object);

 private:
  friend class Engine;
  friend class BoxCollider2D;
  struct Contact {
    BoxCollider2D* a;  // lower serial
    BoxCollider2D* b;
    bool operator==(const Contact&) const = default;
  };
  // A step's lists: this step's contacts, and those that end, begin and stay.
  struct StepLists {
    std::vector<Contact> now, exits, enters, stays;
  };
  struct Entry;
  class Grid;

  void add(BoxCollider2D& collider);
  void remove(BoxCollider2D& collider);
  // Between these, removals leave the broad phase as it is; the end rebuilds it from what is
  // left. For unloading a whole scene, which would otherwise take each collider out one by one.
  void beginBulkRemoval() { bulkRemoval_ = true; }
  void endBulkRemoval();
  void markChanged(BoxCollider2D& collider);
  // Places every changed collider again and updates the broad phase (also before each probe).
  void sync() const;
  // Calls visit(collider, distance) for every collider the probe meets, in no order.
  template <class Visit>
  void forEachMet(Vec3 origin, Vec3 direction, float length, const GameObject* caster,
                  Visit visit) const;
  void endContactsOf(const BoxCollider2D& collider);
  void deliver(const Contact& contact, int kind);
  static void deliverTo(BoxCollider2D& self, BoxCollider2D& other, int kind);
  bool inContact(const Contact& contact) const;
  void countContact(const Contact& contact, int change);
  // The parts of step(), in its order.
  // Nothing was placed again since the last step: every contact stands and gets its stay.
  void deliverStays();
  // The contacts whose colliders both stayed where they were keep their state.
  void keepStillPairs(std::vector<Contact>& now) const;
  // Tests every pair with a collider placed again once; empties the list of those placed again.
  void retestPlacedAgain(std::vector<Contact>& now);
  // Adds the pairs of the collider in `slot`, placed again, that overlap and are its to test.
  void findOverlapsOf(std::uint32_t slot, std::vector<Contact>& now);
  // This step's contacts against the last step's: the exits, enters and stays, counted.
  void compareWithLastStep(StepLists& lists);
  // The exits, then the enters, then the stays to their handlers.
  void deliverStep(const StepLists& lists);
  void clear();

  // Mutable: a probe brings the placements up to date before it looks.
  mutable std::vector<Entry> entries_;        // by slot; free slots have no collider
  mutable std::vector<std::uint32_t> dirty_;  // slots to place again before the next look
  mutable std::vector<std::uint32_t> moved_;  // slots placed again since the last step
  mutable std::unique_ptr<Grid> grid_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<Contact> contacts_;  // sorted by (a, b) serials
  std::vector<Contact> scratch_;   // kept for its capacity
  StepLists spare_;                // kept for their capacity
  std::size_t colliderCount_ = 0;
  mutable std::size_t listedTriggers_ = 0;  // triggers in the broad phase
  std::size_t lastStepRetested_ = 0;
  mutable std::uint64_t lookStamp_ = 0;  // counts the looks into the broad phase
  std::uint64_t nextSerial_ = 1;
  bool recording_ = false;
  bool bulkRemoval_ = false;
  mutable std::vector<ProbeRecord> probes_;
};

}  // namespace platform
