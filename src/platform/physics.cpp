/*
 * Works out which rotated boxes overlap in the x-y plane, tells their behaviours when contact
 * begins, lasts and ends, and finds the nearest box along a ray. Both step() and raycast() first
 * turn colliders into WorldBox values; step() then gathers overlapping pairs and compares them
 * with contacts_, the list left by the previous step, to choose the callbacks. contacts_ must stay
 * sorted by serial pair, lower serial first, because inContact() searches it by halving. Handlers
 * run in the middle of step() and may change contacts_ through setEnabled().
 */
#include "platform/physics.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/behaviour.h"
#include "platform/engine.h"

namespace platform {

namespace {

// A collider as it stands in the world, in double precision.
struct WorldBox {
  double cx, cy;  // centre
  double hx, hy;  // half extents along the box's own axes
  // Direction of the box's own x axis in the world; it stays (1, 0) for quarter turns, whose
  // rotation is held in hx and hy instead.
  double cosA, sinA;
};

WorldBox placeOf(const BoxCollider2D& collider) {
  const GameObject& object = collider.gameObject();
  const float degrees = object.rotation();
  const Vec3 centre = object.position() + rotateZ(collider.offset(), degrees);
  WorldBox box{centre.x, centre.y, 0.5 * collider.size().x, 0.5 * collider.size().y, 1.0, 0.0};
  // fmod keeps the sign, so -90 stays -90 here and becomes 270 below, which is quarter 3.
  const double turns = std::fmod(static_cast<double>(degrees), 360.0);
  if (std::fmod(turns, 90.0) != 0.0) {
    const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    box.cosA = std::cos(radians);
    box.sinA = std::sin(radians);
  } else {
    // Quarter turns are exact: swap the extents instead of rotating by a rounded sine.
    const int quarter = static_cast<int>((turns < 0 ? turns + 360.0 : turns) / 90.0) % 4;
    // A box with half extents 2 and 1 turned by 90 degrees becomes 1 and 2 with unrotated axes.
    if (quarter % 2 == 1) std::swap(box.hx, box.hy);
  }
  return box;
}

// Projects a box on a unit axis: centre projection and half width.
void project(const WorldBox& box, double ax, double ay, double& centre, double& radius) {
  centre = box.cx * ax + box.cy * ay;
  const double ux = box.cosA, uy = box.sinA;   // box's own x axis
  const double vx = -box.sinA, vy = box.cosA;  // box's own y axis
  // Each half extent counts by how far its axis leans along the given one: a box with half extents
  // 1 and 1 at 45 degrees has radius 0.707 + 0.707 = 1.414 on the world x axis.
  radius = box.hx * std::abs(ux * ax + uy * ay) + box.hy * std::abs(vx * ax + vy * ay);
}

// Calls the behaviours on self's object only, so deliver() calls it once for each side. Kind 0 is
// an exit, 1 an enter and other values a stay.
void deliverTo(BoxCollider2D& self, BoxCollider2D& other, int kind) {
  GameObject& object = self.gameObject();
  if (!object.activeInHierarchy()) return;
  // Copy the list: a handler may add components.
  std::vector<Behaviour*> behaviours;
  for (const auto& component : object.components()) {
    if (auto* behaviour = dynamic_cast<Behaviour*>(component.get()))
      behaviours.push_back(behaviour);
  }
  for (Behaviour* behaviour : behaviours) {
    // Checked again before each call, since an earlier handler may have disabled this behaviour or
    // deactivated the object.
    if (!behaviour->enabled() || !object.activeInHierarchy()) continue;
    switch (kind) {
      case 0:
        behaviour->onContactExit(other);
        break;
      case 1:
        behaviour->onContactEnter(other);
        break;
      default:
        behaviour->onContactStay(other);
        break;
    }
  }
}

}  // namespace

void BoxCollider2D::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Contacts end now rather than at the next step, with enabled_ already false when the exit
  // handlers run. A zero serial means add() has not registered the collider, so there is nothing
  // to end.
  if (!enabled && serial_ != 0) gameObject().engine().physics().endContactsOf(*this);
}

bool BoxCollider2D::isActiveAndEnabled() const {
  return enabled_ && gameObject().activeInHierarchy();
}

void Physics::add(BoxCollider2D& collider) {
  // Serials rise in order of registration; they order contact pairs and settle ties between ray
  // hits.
  collider.serial_ = nextSerial_++;
  colliders_.push_back(&collider);
}

// Drops the collider's contacts without calling exit handlers, unlike endContactsOf().
void Physics::remove(BoxCollider2D& collider) {
  std::erase(colliders_, &collider);
  std::erase_if(contacts_, [&](const Contact& c) { return c.a == &collider || c.b == &collider; });
}

namespace {

// Half extents of a placed box's bounding rectangle.
void boundsOf(const WorldBox& box, double& halfX, double& halfY) {
  halfX = box.hx * std::abs(box.cosA) + box.hy * std::abs(box.sinA);
  halfY = box.hx * std::abs(box.sinA) + box.hy * std::abs(box.cosA);
}

// Separating axis test: two boxes are apart if their projections are apart on at least one of
// their four side directions, so the first such axis settles it.
bool boxesOverlap(const WorldBox& boxA, const WorldBox& boxB) {
  const std::array<std::array<double, 2>, 4> axes{{{boxA.cosA, boxA.sinA},
                                                   {-boxA.sinA, boxA.cosA},
                                                   {boxB.cosA, boxB.sinA},
                                                   {-boxB.sinA, boxB.cosA}}};
  for (const auto& axis : axes) {
    double centreA, radiusA, centreB, radiusB;
    project(boxA, axis[0], axis[1], centreA, radiusA);
    project(boxB, axis[0], axis[1], centreB, radiusB);
    // Half widths 1 and 1 with centres 1.5 apart overlap by 0.5; with centres 2 apart the depth is
    // 0, so boxes that merely touch do not count.
    const double depth = radiusA + radiusB - std::abs(centreA - centreB);
    if (depth <= kEdgeTolerance) return false;
  }
  return true;
}

}  // namespace

// Compares shapes alone: enabled state, trigger flags and pieces, which step() takes into account,
// play no part.
bool Physics::overlaps(const BoxCollider2D& a, const BoxCollider2D& b) {
  return boxesOverlap(placeOf(a), placeOf(b));
}

std::optional<RayHit> Physics::raycast(Vec3 origin, Vec3 direction, float length,
                                       const GameObject* caster) const {
  // Only x and y set the direction, so distances are measured in the plane. A zero direction or a
  // length that is not positive hits nothing, but the probe is still recorded.
  const double dirLength = std::hypot(static_cast<double>(direction.x), direction.y);
  std::optional<RayHit> best;
  std::uint64_t bestSerial = 0;
  if (dirLength > 0.0 && length > 0.0f) {
    const double dx = direction.x / dirLength, dy = direction.y / dirLength;
    for (BoxCollider2D* collider : colliders_) {
      if (!collider->isActiveAndEnabled()) continue;
      if (caster != nullptr && collider->gameObject().isSelfOrDescendantOf(*caster)) continue;
      const WorldBox box = placeOf(*collider);
      // The ray in the box's own frame.
      const double rx = origin.x - box.cx, ry = origin.y - box.cy;
      // Turning the ray into the box's frame keeps lengths, so the distances found below are also
      // world distances.
      const double ox = rx * box.cosA + ry * box.sinA;
      const double oy = -rx * box.sinA + ry * box.cosA;
      const double lx = dx * box.cosA + dy * box.sinA;
      const double ly = -dx * box.sinA + dy * box.cosA;
      const double innerX = box.hx - kEdgeTolerance, innerY = box.hy - kEdgeTolerance;
      if (innerX <= 0.0 || innerY <= 0.0) continue;
      // An origin inside the collider: the probe starts within it and does not report it.
      if (std::abs(ox) < innerX && std::abs(oy) < innerY) continue;
      // The ray must reach into the collider shrunk by the tolerance (slab test).
      double tIn = 0.0, tOut = length;
      // The shrunken box decides whether the ray hits, while the full box gives the reported
      // distance, so the tolerance does not lengthen it.
      double enterOuter = 0.0;
      bool meets = true;
      const std::array<std::array<double, 4>, 2> slabs{
          {{ox, lx, innerX, box.hx}, {oy, ly, innerY, box.hy}}};
      for (const auto& slab : slabs) {
        const double o = slab[0], d = slab[1], inner = slab[2], outer = slab[3];
        if (std::abs(d) < 1e-12) {
          // A ray parallel to this pair of sides never crosses them, so it misses unless it
          // already runs between them.
          if (std::abs(o) >= inner) meets = false;
          continue;
        }
        // From -5 heading +1 towards sides at -1 and 1, the crossings are 4 and 6; from 5 heading
        // -1 they come out as 6 and 4, hence the swap.
        double t0 = (-inner - o) / d, t1 = (inner - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        tIn = std::max(tIn, t0);
        tOut = std::min(tOut, t1);
        double e0 = (-outer - o) / d, e1 = (outer - o) / d;
        if (e0 > e1) std::swap(e0, e1);
        enterOuter = std::max(enterOuter, e0);
      }
      // The ray must be between both pairs of sides at once. As tOut starts at length, a box first
      // reached exactly at the ray's end is not hit.
      if (!meets || tIn >= tOut) continue;
      const float distance = static_cast<float>(std::max(0.0, enterOuter));
      if (!best || distance < best->distance ||
          (distance == best->distance && collider->serial() < bestSerial)) {
        best = RayHit{collider, &collider->gameObject(), distance};
        bestSerial = collider->serial();
      }
    }
  }
  if (recording_) {
    probes_.push_back(
        ProbeRecord{origin, direction, length, caster, best ? best->object : nullptr});
  }
  return best;
}

// Needs the pair with its lower serial first, and the same ordering that step() sorts by.
bool Physics::inContact(const Contact& contact) const {
  return std::binary_search(
      contacts_.begin(), contacts_.end(), contact, [](const Contact& l, const Contact& r) {
        return std::pair(l.a->serial(), l.b->serial()) < std::pair(r.a->serial(), r.b->serial());
      });
}

void Physics::step() {
  // Only pairs with a trigger can touch, so each trigger is tested against every collider.
  // Every collider is placed once per step, and bounding rectangles rule out most pairs.
  struct Placed {
    BoxCollider2D* collider;
    const GameObject* piece;
    WorldBox box;
    double halfX, halfY;
  };
  std::vector<Placed> active;
  std::vector<std::size_t> triggers;
  active.reserve(colliders_.size());
  for (BoxCollider2D* collider : colliders_) {
    if (!collider->isActiveAndEnabled()) continue;
    Placed placed{collider, &collider->gameObject().pieceRoot(), placeOf(*collider), 0, 0};
    boundsOf(placed.box, placed.halfX, placed.halfY);
    if (collider->isTrigger()) triggers.push_back(active.size());
    active.push_back(placed);
  }
  std::vector<Contact> now;
  for (std::size_t t : triggers) {
    const Placed& trigger = active[t];
    for (const Placed& other : active) {
      if (other.collider == trigger.collider) continue;
      // A pair of two triggers is tested once, from the lower serial.
      if (other.collider->isTrigger() && other.collider->serial() < trigger.collider->serial()) {
        continue;
      }
      // Colliders under the same piece root never make contact with each other.
      if (other.piece == trigger.piece) continue;
      if (std::abs(other.box.cx - trigger.box.cx) >= other.halfX + trigger.halfX ||
          std::abs(other.box.cy - trigger.box.cy) >= other.halfY + trigger.halfY) {
        continue;
      }
      if (!boxesOverlap(trigger.box, other.box)) continue;
      // A fixed order within the pair lets the same contact compare equal from one step to the
      // next, whichever side is the trigger.
      if (trigger.collider->serial() < other.collider->serial()) {
        now.push_back({trigger.collider, other.collider});
      } else {
        now.push_back({other.collider, trigger.collider});
      }
    }
  }
  const auto bySerial = [](const Contact& l, const Contact& r) {
    return std::pair(l.a->serial(), l.b->serial()) < std::pair(r.a->serial(), r.b->serial());
  };
  std::sort(now.begin(), now.end(), bySerial);

  std::vector<Contact> exits, enters, stays;
  // If the old list holds 1-2 and 1-3 and the new one 1-3 and 2-4, then 1-2 exits, 2-4 enters and
  // 1-3 stays. Both lists must be sorted for this.
  std::set_difference(contacts_.begin(), contacts_.end(), now.begin(), now.end(),
                      std::back_inserter(exits), bySerial);
  std::set_difference(now.begin(), now.end(), contacts_.begin(), contacts_.end(),
                      std::back_inserter(enters), bySerial);
  std::set_intersection(now.begin(), now.end(), contacts_.begin(), contacts_.end(),
                        std::back_inserter(stays), bySerial);
  // Stored before handlers run, so that contacts they end are removed from the new list and
  // inContact() notices.
  contacts_ = std::move(now);

  // A handler may deactivate an object; its contacts then end at once (with their exits) and
  // are skipped here.
  for (const Contact& contact : exits) deliver(contact, 0);
  for (const Contact& contact : enters) {
    if (inContact(contact)) deliver(contact, 1);
  }
  for (const Contact& contact : stays) {
    if (inContact(contact)) deliver(contact, 2);
  }
}

void Physics::deliver(const Contact& contact, int kind) {
  deliverTo(*contact.a, *contact.b, kind);
  // The first side's handlers may have ended the contact, in which case the second side is not
  // told of an enter or stay. Exits skip this check because their pair has already left contacts_.
  if (kind != 0 && !inContact(contact)) return;
  deliverTo(*contact.b, *contact.a, kind);
}

// Removes the pairs first and delivers afterwards, so handlers cannot change contacts_ during the
// erase, and a nested call does not find the same pairs and report them twice.
void Physics::endContactsOf(const BoxCollider2D& collider) {
  std::vector<Contact> ending;
  std::erase_if(contacts_, [&](const Contact& c) {
    if (c.a != &collider && c.b != &collider) return false;
    ending.push_back(c);
    return true;
  });
  for (const Contact& contact : ending) deliver(contact, 0);
}

}  // namespace platform
