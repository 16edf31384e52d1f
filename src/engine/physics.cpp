#include "engine/physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/slots.h"

namespace platform {

namespace {

// A collider as it stands in the world, in double precision.
struct WorldBox {
  double cx, cy;  // centre
  double hx, hy;  // half extents along the box's own axes
  double cosA, sinA;
};

WorldBox placeOf(const BoxCollider2D& collider) {
  const GameObject& object = collider.gameObject();
  const float degrees = object.rotation();
  const Vec3 centre = object.position() + rotateZ(collider.offset(), degrees);
  WorldBox box{centre.x, centre.y, 0.5 * collider.size().x, 0.5 * collider.size().y, 1.0, 0.0};
  const double turns = std::fmod(static_cast<double>(degrees), 360.0);
  if (std::fmod(turns, 90.0) != 0.0) {
    const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    box.cosA = std::cos(radians);
    box.sinA = std::sin(radians);
  } else {
    // Quarter turns are exact: swap the extents instead of rotating by a rounded sine.
    const int quarter = static_cast<int>((turns < 0 ? turns + 360.0 : turns) / 90.0) % 4;
    if (quarter % 2 == 1) std::swap(box.hx, box.hy);
  }
  return box;
}

// Projects a box on a unit axis: centre projection and half width.
void project(const WorldBox& box, double ax, double ay, double& centre, double& radius) {
  centre = box.cx * ax + box.cy * ay;
  const double ux = box.cosA, uy = box.sinA;   // box's own x axis
  const double vx = -box.sinA, vy = box.cosA;  // box's own y axis
  radius = box.hx * std::abs(ux * ax + uy * ay) + box.hy * std::abs(vx * ax + vy * ay);
}

// Half extents of a placed box's bounding rectangle.
void boundsOf(const WorldBox& box, double& halfX, double& halfY) {
  halfX = box.hx * std::abs(box.cosA) + box.hy * std::abs(box.sinA);
  halfY = box.hx * std::abs(box.sinA) + box.hy * std::abs(box.cosA);
}

bool boxesOverlap(const WorldBox& boxA, const WorldBox& boxB) {
  const std::array<std::array<double, 2>, 4> axes{{{boxA.cosA, boxA.sinA},
                                                   {-boxA.sinA, boxA.cosA},
                                                   {boxB.cosA, boxB.sinA},
                                                   {-boxB.sinA, boxB.cosA}}};
  for (const auto& axis : axes) {
    double centreA, radiusA, centreB, radiusB;
    project(boxA, axis[0], axis[1], centreA, radiusA);
    project(boxB, axis[0], axis[1], centreB, radiusB);
    const double depth = radiusA + radiusB - std::abs(centreA - centreB);
    if (depth <= kEdgeTolerance) return false;
  }
  return true;
}

// Where a probe from `origin` along the unit direction (dx, dy) for `length` units meets `box`:
// the distance at which it enters the box, or nothing.
std::optional<double> probeMeets(const WorldBox& box, Vec3 origin, double dx, double dy,
                                 double length) {
  // The ray in the box's own frame.
  const double rx = origin.x - box.cx, ry = origin.y - box.cy;
  const double ox = rx * box.cosA + ry * box.sinA;
  const double oy = -rx * box.sinA + ry * box.cosA;
  const double lx = dx * box.cosA + dy * box.sinA;
  const double ly = -dx * box.sinA + dy * box.cosA;
  const double innerX = box.hx - kEdgeTolerance, innerY = box.hy - kEdgeTolerance;
  if (innerX <= 0.0 || innerY <= 0.0) return std::nullopt;
  // An origin inside the collider: the probe starts within it and does not report it.
  if (std::abs(ox) < innerX && std::abs(oy) < innerY) return std::nullopt;
  // The ray must reach into the collider shrunk by the tolerance (slab test).
  double tIn = 0.0, tOut = length;
  double enterOuter = 0.0;
  const std::array<std::array<double, 4>, 2> slabs{
      {{ox, lx, innerX, box.hx}, {oy, ly, innerY, box.hy}}};
  for (const auto& slab : slabs) {
    const double o = slab[0], d = slab[1], inner = slab[2], outer = slab[3];
    if (std::abs(d) < 1e-12) {
      if (std::abs(o) >= inner) return std::nullopt;
      continue;
    }
    double t0 = (-inner - o) / d, t1 = (inner - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    tIn = std::max(tIn, t0);
    tOut = std::min(tOut, t1);
    double e0 = (-outer - o) / d, e1 = (outer - o) / d;
    if (e0 > e1) std::swap(e0, e1);
    enterOuter = std::max(enterOuter, e0);
  }
  if (tIn >= tOut) return std::nullopt;
  return std::max(0.0, enterOuter);
}

// The broad phase works on unit buckets centred on the cells: bucket (i, j) covers
// [i - 0.5, i + 0.5) x [j - 0.5, j + 0.5). A collider is listed in every bucket its bounding
// rectangle reaches into, its far edges excluded, so a collider filling one cell sits in that
// cell's bucket alone. Two colliders that overlap by any area share a point strictly inside
// both, and so a bucket; a probe that passes into a collider passes through such a point too.
// Colliders wider than kMaxBucketSpan buckets (or placed off any sane board) are kept aside
// and tried by every look.
constexpr double kMaxBucketSpan = 64.0;
constexpr double kFarCoordinate = 1e9;

struct BucketRange {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool aside = false;  // too wide, or not on the board: looked at by everyone
  bool operator==(const BucketRange&) const = default;
};

BucketRange bucketsOf(const WorldBox& box, double halfX, double halfY) {
  BucketRange range;
  const double minX = box.cx - halfX + 0.5, maxX = box.cx + halfX + 0.5;
  const double minY = box.cy - halfY + 0.5, maxY = box.cy + halfY + 0.5;
  if (!(std::abs(minX) < kFarCoordinate && std::abs(maxX) < kFarCoordinate &&
        std::abs(minY) < kFarCoordinate && std::abs(maxY) < kFarCoordinate) ||
      maxX - minX > kMaxBucketSpan || maxY - minY > kMaxBucketSpan) {
    range.aside = true;
    return range;
  }
  range.x0 = static_cast<int>(std::floor(minX));
  range.y0 = static_cast<int>(std::floor(minY));
  // The far edge belongs to the next bucket; a box of no width still has its one bucket.
  range.x1 = std::max(range.x0, static_cast<int>(std::ceil(maxX)) - 1);
  range.y1 = std::max(range.y0, static_cast<int>(std::ceil(maxY)) - 1);
  return range;
}

std::uint64_t bucketKey(int x, int y) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
         static_cast<std::uint32_t>(y);
}

}  // namespace

// What the collision layer keeps of one collider: where it stood when last placed, and where it
// is listed in the broad phase.
struct Physics::Entry {
  BoxCollider2D* collider = nullptr;  // null for a free slot
  WorldBox box{};
  double halfX = 0.0, halfY = 0.0;    // its bounding rectangle
  const GameObject* piece = nullptr;  // the piece it belongs to
  BucketRange buckets;
  bool listed = false;          // active and enabled, so in the broad phase
  bool trigger = false;         // listed, and a trigger (counted in listedTriggers_)
  bool dirty = false;           // waits in dirty_ to be placed again
  bool moved = false;           // waits in moved_ for the next step's contact tests
  std::uint32_t contacts = 0;   // contacts it is part of
  std::uint64_t lookStamp = 0;  // the last look that met it, to meet it once per look
};

// The buckets of the broad phase, with the slots of the colliders listed in each: a table of the
// buckets in use (open addressing), each the head of a chain of listings drawn from one pool, so
// that listing, moving and clearing allocate nothing once the pool and the table have grown.
class Physics::Grid {
 public:
  void insert(std::uint32_t slot, const BucketRange& range) {
    if (range.aside) {
      aside_.push_back(slot);
      return;
    }
    for (int x = range.x0; x <= range.x1; ++x) {
      for (int y = range.y0; y <= range.y1; ++y) {
        std::uint32_t& head = bucket(bucketKey(x, y));
        const std::uint32_t listing = takeSlot(listings_, freeListings_);
        listings_[listing] = {slot, head};
        head = listing;
      }
    }
  }
  void erase(std::uint32_t slot, const BucketRange& range) {
    if (range.aside) {
      const auto found = std::find(aside_.begin(), aside_.end(), slot);
      if (found != aside_.end()) {
        *found = aside_.back();
        aside_.pop_back();
      }
      return;
    }
    for (int x = range.x0; x <= range.x1; ++x) {
      for (int y = range.y0; y <= range.y1; ++y) {
        std::uint32_t* link = find(bucketKey(x, y));
        while (link != nullptr && *link != kNone) {
          Listing& listing = listings_[*link];
          if (listing.slot == slot) {
            freeListings_.push_back(*link);
            *link = listing.next;
            break;
          }
          link = &listing.next;
        }
      }
    }
  }
  // Calls `visit` with every slot listed in the range's buckets or kept aside; a slot listed in
  // several of them comes several times.
  template <class Visit>
  void forEachNear(const BucketRange& range, Visit&& visit) const {
    for (std::uint32_t slot : aside_) visit(slot);
    for (int x = range.x0; x <= range.x1; ++x) {
      for (int y = range.y0; y <= range.y1; ++y) {
        const std::uint32_t* head = const_cast<Grid*>(this)->find(bucketKey(x, y));
        for (std::uint32_t at = head ? *head : kNone; at != kNone; at = listings_[at].next) {
          visit(listings_[at].slot);
        }
      }
    }
  }
  void clear() {
    std::fill(table_.begin(), table_.end(), Bucket{});
    used_ = 0;
    listings_.clear();
    freeListings_.clear();
    aside_.clear();
  }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  struct Listing {
    std::uint32_t slot = 0;
    std::uint32_t next = kNone;
  };
  struct Bucket {
    std::uint64_t key = 0;
    std::uint32_t head = kNone;
    bool used = false;
  };
  static std::size_t hash(std::uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<std::size_t>(key);
  }
  // The head of the bucket's chain, or nullptr when no collider was ever listed there. Buckets
  // stay in the table once used (a board has only so many), until the table is cleared.
  std::uint32_t* find(std::uint64_t key) {
    if (table_.empty()) return nullptr;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t at = hash(key) & mask;; at = (at + 1) & mask) {
      Bucket& entry = table_[at];
      if (!entry.used) return nullptr;
      if (entry.key == key) return &entry.head;
    }
  }
  std::uint32_t& bucket(std::uint64_t key) {
    if (std::uint32_t* head = find(key)) return *head;
    if ((used_ + 1) * 2 > table_.size()) grow();
    const std::size_t mask = table_.size() - 1;
    std::size_t at = hash(key) & mask;
    while (table_[at].used) at = (at + 1) & mask;
    table_[at] = {key, kNone, true};
    ++used_;
    return table_[at].head;
  }
  void grow() {
    std::vector<Bucket> old = std::move(table_);
    table_.assign(std::max<std::size_t>(64, old.size() * 2), Bucket{});
    const std::size_t mask = table_.size() - 1;
    for (const Bucket& entry : old) {
      if (!entry.used) continue;
      std::size_t at = hash(entry.key) & mask;
      while (table_[at].used) at = (at + 1) & mask;
      table_[at] = entry;
    }
  }
  std::vector<Bucket> table_;  // a power of two in size, at most half full
  std::size_t used_ = 0;
  std::vector<Listing> listings_;
  std::vector<std::uint32_t> freeListings_;
  std::vector<std::uint32_t> aside_;
};

// --- Colliders ---

void BoxCollider2D::changed() {
  if (serial_ != 0) gameObject().engine().physics().markChanged(*this);
}

void BoxCollider2D::setSize(float width, float height) {
  size_ = {width, height};
  changed();
}

void BoxCollider2D::setOffset(Vec3 offset) {
  offset_ = offset;
  changed();
}

void BoxCollider2D::setTrigger(bool trigger) {
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  changed();
}

void BoxCollider2D::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  changed();
  if (!enabled && serial_ != 0) gameObject().engine().physics().endContactsOf(*this);
}

bool BoxCollider2D::isActiveAndEnabled() const {
  return enabled_ && gameObject().activeInHierarchy();
}

// --- Bookkeeping ---
//
// Placing every collider and testing every trigger against every collider each step would cost
// in proportion to the whole board, walls included, although nearly all of it stands still.
// Instead each collider is placed again only when something that decides its placement changed:
// its object or an ancestor moved, turned, became a piece or was switched on or off (the scene
// objects report it), or its own size, offset, trigger or enabled flag changed (the collider
// reports it), or it was just attached. A step tests only the colliders placed again since the
// last step, each against the colliders that share a bucket with it; every other pair has the
// placements and flags it had at the last step, so its contact state stands as it was. The
// result is the same set of overlapping pairs that testing everything would find, delivered in
// the same order.

Physics::Physics() : grid_(std::make_unique<Grid>()) {}

Physics::~Physics() = default;

void Physics::clear() {
  contacts_.clear();
  entries_.clear();
  dirty_.clear();
  moved_.clear();
  freeSlots_.clear();
  grid_->clear();
  colliderCount_ = 0;
  listedTriggers_ = 0;
}

void Physics::add(BoxCollider2D& collider) {
  collider.serial_ = nextSerial_++;
  const std::uint32_t slot = takeSlot(entries_, freeSlots_);
  Entry& entry = entries_[slot];
  // A reused slot may still wait in dirty_ or moved_; its flags say so and are kept.
  const bool dirty = entry.dirty, moved = entry.moved;
  const std::uint64_t stamp = entry.lookStamp;
  entry = Entry{};
  entry.collider = &collider;
  entry.dirty = dirty;
  entry.moved = moved;
  entry.lookStamp = stamp;
  collider.slot_ = slot;
  ++colliderCount_;
  markChanged(collider);
}

void Physics::remove(BoxCollider2D& collider) {
  if (collider.serial_ == 0) return;
  const std::uint32_t slot = collider.slot_;
  Entry& entry = entries_[slot];
  if (entry.collider != &collider) return;
  if (entry.listed && !bulkRemoval_) grid_->erase(slot, entry.buckets);
  if (entry.contacts > 0) {
    std::erase_if(contacts_, [&](const Contact& c) {
      if (c.a != &collider && c.b != &collider) return false;
      BoxCollider2D* other = c.a == &collider ? c.b : c.a;
      --entries_[other->slot_].contacts;
      return true;
    });
  }
  if (entry.trigger) --listedTriggers_;
  entry.collider = nullptr;
  entry.listed = false;
  entry.trigger = false;
  entry.contacts = 0;
  freeSlots_.push_back(slot);
  --colliderCount_;
}

void Physics::endBulkRemoval() {
  bulkRemoval_ = false;
  grid_->clear();
  for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
    if (entries_[slot].listed) grid_->insert(slot, entries_[slot].buckets);
  }
}

void Physics::markChanged(BoxCollider2D& collider) {
  Entry& entry = entries_[collider.slot_];
  if (entry.collider != &collider || entry.dirty) return;
  entry.dirty = true;
  dirty_.push_back(collider.slot_);
}

void Physics::objectChanged(const GameObject& object) {
  for (const auto& component : object.components()) {
    if (component->role_ == Component::Role::Collider) {
      markChanged(static_cast<BoxCollider2D&>(*component));
    }
  }
  for (const GameObject* child : object.children()) objectChanged(*child);
}

void Physics::sync() const {
  for (std::uint32_t slot : dirty_) {
    Entry& entry = entries_[slot];
    entry.dirty = false;
    if (entry.collider == nullptr) continue;
    const BoxCollider2D& collider = *entry.collider;
    const bool active = collider.isActiveAndEnabled();
    const bool trigger = active && collider.isTrigger();
    if (trigger != entry.trigger) {
      entry.trigger = trigger;
      trigger ? ++listedTriggers_ : --listedTriggers_;
    }
    if (active) {
      entry.box = placeOf(collider);
      boundsOf(entry.box, entry.halfX, entry.halfY);
      entry.piece = &collider.gameObject().pieceRoot();
      const BucketRange buckets = bucketsOf(entry.box, entry.halfX, entry.halfY);
      if (!entry.listed || !(buckets == entry.buckets)) {
        if (entry.listed) grid_->erase(slot, entry.buckets);
        grid_->insert(slot, buckets);
        entry.buckets = buckets;
        entry.listed = true;
      }
    } else if (entry.listed) {
      grid_->erase(slot, entry.buckets);
      entry.listed = false;
    }
    if (!entry.moved) {
      entry.moved = true;
      moved_.push_back(slot);
    }
  }
  dirty_.clear();
}

// --- Probes and contacts ---

bool Physics::overlaps(const BoxCollider2D& a, const BoxCollider2D& b) {
  return boxesOverlap(placeOf(a), placeOf(b));
}

std::optional<float> Physics::probeDistance(const BoxCollider2D& collider, Vec3 origin,
                                            Vec3 direction, float length) {
  const double dirLength = std::hypot(static_cast<double>(direction.x), direction.y);
  if (!(dirLength > 0.0) || !(length > 0.0f)) return std::nullopt;
  const std::optional<double> distance = probeMeets(
      placeOf(collider), origin, direction.x / dirLength, direction.y / dirLength, length);
  if (!distance) return std::nullopt;
  return static_cast<float>(*distance);
}

template <class Visit>
void Physics::forEachMet(Vec3 origin, Vec3 direction, float length, const GameObject* caster,
                         Visit visit) const {
  sync();
  const double dirLength = std::hypot(static_cast<double>(direction.x), direction.y);
  if (!(dirLength > 0.0) || !(length > 0.0f)) return;
  const double dx = direction.x / dirLength, dy = direction.y / dirLength;
  const std::uint64_t stamp = ++lookStamp_;
  const auto consider = [&](std::uint32_t slot) {
    Entry& entry = entries_[slot];
    if (entry.lookStamp == stamp) return;
    entry.lookStamp = stamp;
    BoxCollider2D* collider = entry.collider;
    if (caster != nullptr && collider->gameObject().isSelfOrDescendantOf(*caster)) return;
    const std::optional<double> met = probeMeets(entry.box, origin, dx, dy, length);
    if (met) visit(*collider, static_cast<float>(*met));
  };
  // The stretch of a probe inside a collider it meets holds points inside both bounding
  // rectangles, so the buckets of the segment's rectangle hold every collider it can meet.
  const double endX = origin.x + dx * length, endY = origin.y + dy * length;
  const WorldBox segment{0.5 * (origin.x + endX), 0.5 * (origin.y + endY), 0, 0, 1, 0};
  const double halfX = 0.5 * std::abs(endX - origin.x), halfY = 0.5 * std::abs(endY - origin.y);
  const BucketRange range = bucketsOf(segment, halfX, halfY);
  if (range.aside) {
    for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
      if (entries_[slot].listed) consider(slot);
    }
  } else {
    grid_->forEachNear(range, consider);
  }
}

std::optional<RayHit> Physics::raycast(Vec3 origin, Vec3 direction, float length,
                                       const GameObject* caster) const {
  std::optional<RayHit> best;
  forEachMet(origin, direction, length, caster, [&](BoxCollider2D& collider, float distance) {
    if (!best || distance < best->distance ||
        (distance == best->distance && collider.serial() < best->collider->serial())) {
      best = RayHit{&collider, &collider.gameObject(), distance};
    }
  });
  if (recording_) {
    probes_.push_back(
        ProbeRecord{origin, direction, length, caster, best ? best->object : nullptr});
  }
  return best;
}

std::vector<RayHit> Physics::raycastAll(Vec3 origin, Vec3 direction, float length,
                                        const GameObject* caster) const {
  std::vector<RayHit> met;
  forEachMet(origin, direction, length, caster, [&](BoxCollider2D& collider, float distance) {
    met.push_back(RayHit{&collider, &collider.gameObject(), distance});
  });
  std::sort(met.begin(), met.end(), [](const RayHit& a, const RayHit& b) {
    return a.distance != b.distance ? a.distance < b.distance
                                    : a.collider->serial() < b.collider->serial();
  });
  if (recording_) {
    probes_.push_back(
        ProbeRecord{origin, direction, length, caster, met.empty() ? nullptr : met.front().object});
  }
  return met;
}

bool Physics::inContact(const Contact& contact) const {
  return std::binary_search(
      contacts_.begin(), contacts_.end(), contact, [](const Contact& l, const Contact& r) {
        return std::pair(l.a->serial(), l.b->serial()) < std::pair(r.a->serial(), r.b->serial());
      });
}

void Physics::countContact(const Contact& contact, int change) {
  entries_[contact.a->slot_].contacts += static_cast<std::uint32_t>(change);
  entries_[contact.b->slot_].contacts += static_cast<std::uint32_t>(change);
}

void Physics::step() {
  sync();
  if (moved_.empty()) {
    deliverStays();
    return;
  }
  // Pairs whose colliders both stayed as they were keep their state; every pair with a collider
  // placed again is tested once. A trigger placed again tests everything near it (of two such
  // triggers, the older one tests the pair); a solid collider placed again tests only the
  // triggers near it that stayed, since a trigger placed again tests it, and so needs no look at
  // all when every trigger was placed again (a level just built).
  // The lists of a step keep their room from step to step (a handler's nested step makes its own).
  StepLists lists = std::move(spare_);
  lists.now.clear();
  keepStillPairs(lists.now);
  retestPlacedAgain(lists.now);
  compareWithLastStep(lists);
  deliverStep(lists);
  spare_ = std::move(lists);
}

void Physics::deliverStays() {
  lastStepRetested_ = 0;
  if (contacts_.empty()) return;
  std::vector<Contact> stays = std::move(scratch_);
  stays.assign(contacts_.begin(), contacts_.end());
  for (const Contact& contact : stays) {
    if (inContact(contact)) deliver(contact, 2);
  }
  scratch_ = std::move(stays);
}

void Physics::keepStillPairs(std::vector<Contact>& now) const {
  for (const Contact& contact : contacts_) {
    if (!entries_[contact.a->slot_].moved && !entries_[contact.b->slot_].moved) {
      now.push_back(contact);
    }
  }
}

void Physics::retestPlacedAgain(std::vector<Contact>& now) {
  std::size_t retested = 0, movedTriggers = 0;
  for (std::uint32_t slot : moved_) {
    const Entry& entry = entries_[slot];
    if (entry.collider != nullptr && entry.listed && entry.trigger) ++movedTriggers;
  }
  const bool stillTriggers = listedTriggers_ > movedTriggers;
  for (std::uint32_t slot : moved_) {
    const Entry& self = entries_[slot];
    if (self.collider == nullptr || !self.listed) continue;
    ++retested;
    if (!self.trigger && !stillTriggers) continue;
    findOverlapsOf(slot, now);
  }
  for (std::uint32_t slot : moved_) entries_[slot].moved = false;
  moved_.clear();
  lastStepRetested_ = retested;
}

void Physics::findOverlapsOf(std::uint32_t slot, std::vector<Contact>& now) {
  const Entry& self = entries_[slot];
  BoxCollider2D* collider = self.collider;
  const std::uint64_t stamp = ++lookStamp_;
  const auto test = [&](std::uint32_t otherSlot) {
    Entry& other = entries_[otherSlot];
    if (other.lookStamp == stamp || otherSlot == slot) return;
    other.lookStamp = stamp;
    BoxCollider2D* otherCollider = other.collider;
    if (self.trigger) {
      if (other.trigger && other.moved && otherCollider->serial() < collider->serial()) return;
    } else if (other.moved || !other.trigger) {
      return;
    }
    if (other.piece == self.piece) return;
    if (std::abs(other.box.cx - self.box.cx) >= other.halfX + self.halfX ||
        std::abs(other.box.cy - self.box.cy) >= other.halfY + self.halfY) {
      return;
    }
    if (!boxesOverlap(self.box, other.box)) return;
    if (collider->serial() < otherCollider->serial()) {
      now.push_back({collider, otherCollider});
    } else {
      now.push_back({otherCollider, collider});
    }
  };
  if (self.buckets.aside) {
    for (std::uint32_t other = 0; other < entries_.size(); ++other) {
      if (entries_[other].listed) test(other);
    }
  } else {
    grid_->forEachNear(self.buckets, test);
  }
}

void Physics::compareWithLastStep(StepLists& lists) {
  const auto bySerial = [](const Contact& l, const Contact& r) {
    return std::pair(l.a->serial(), l.b->serial()) < std::pair(r.a->serial(), r.b->serial());
  };
  std::vector<Contact>& now = lists.now;
  std::sort(now.begin(), now.end(), bySerial);

  std::vector<Contact>& exits = lists.exits;
  std::vector<Contact>& enters = lists.enters;
  std::vector<Contact>& stays = lists.stays;
  exits.clear();
  enters.clear();
  stays.clear();
  std::set_difference(contacts_.begin(), contacts_.end(), now.begin(), now.end(),
                      std::back_inserter(exits), bySerial);
  std::set_difference(now.begin(), now.end(), contacts_.begin(), contacts_.end(),
                      std::back_inserter(enters), bySerial);
  std::set_intersection(now.begin(), now.end(), contacts_.begin(), contacts_.end(),
                        std::back_inserter(stays), bySerial);
  std::swap(contacts_, now);
  for (const Contact& contact : exits) countContact(contact, -1);
  for (const Contact& contact : enters) countContact(contact, +1);
}

void Physics::deliverStep(const StepLists& lists) {
  // A handler may deactivate an object; its contacts then end at once (with their exits) and
  // are skipped here.
  for (const Contact& contact : lists.exits) deliver(contact, 0);
  for (const Contact& contact : lists.enters) {
    if (inContact(contact)) deliver(contact, 1);
  }
  for (const Contact& contact : lists.stays) {
    if (inContact(contact)) deliver(contact, 2);
  }
}

void Physics::deliverTo(BoxCollider2D& self, BoxCollider2D& other, int kind) {
  GameObject& object = self.gameObject();
  if (!object.activeInHierarchy()) return;
  // Components that a handler adds are not called this time (the list may grow meanwhile).
  const std::size_t count = object.components().size();
  for (std::size_t i = 0; i < count; ++i) {
    Component& component = *object.components()[i];
    if (component.role_ != Component::Role::Behaviour) continue;
    auto& behaviour = static_cast<Behaviour&>(component);
    if (!behaviour.enabled() || !object.activeInHierarchy()) continue;
    switch (kind) {
      case 0:
        behaviour.onContactExit(other);
        break;
      case 1:
        behaviour.onContactEnter(other);
        break;
      default:
        behaviour.onContactStay(other);
        break;
    }
  }
}

void Physics::deliver(const Contact& contact, int kind) {
  deliverTo(*contact.a, *contact.b, kind);
  if (kind != 0 && !inContact(contact)) return;
  deliverTo(*contact.b, *contact.a, kind);
}

void Physics::endContactsOf(const BoxCollider2D& collider) {
  if (collider.serial_ == 0 || entries_[collider.slot_].contacts == 0) return;
  std::vector<Contact> ending;
  std::erase_if(contacts_, [&](const Contact& c) {
    if (c.a != &collider && c.b != &collider) return false;
    ending.push_back(c);
    return true;
  });
  for (const Contact& contact : ending) countContact(contact, -1);
  for (const Contact& contact : ending) deliver(contact, 0);
}

}  // namespace platform
