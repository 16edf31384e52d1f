/*
 * Builds small scenes of box colliders in a fresh engine and checks what rays meet and which
 * contact events are delivered. Ray tests query the scene straight after it is built, with no step
 * in between. Contact tests call step() to find overlaps, and Recorder components write what they
 * hear into a journal that the test owns and compares in full. Creation order is part of what is
 * checked: it settles ties between equally distant hits and decides which object of a pair hears
 * first.
 */
#include "engine/physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace platform {
namespace {

using testing_support::BareEngine;
using testing_support::Recorder;

// The position is the centre of the box when `offset` is zero: a unit box at x = 2 covers 1.5 to
// 2.5, and the expected distances below are worked out from such edges. The engine keeps the
// object, so the reference serves only while that engine lives.
GameObject& box(Engine& engine, const std::string& name, Vec3 at, float w = 1.0f, float h = 1.0f,
                bool trigger = false, Vec3 offset = {}) {
  GameObject& object = engine.createObject(name);
  object.setPosition(at);
  object.addComponent<BoxCollider2D>(w, h, offset, trigger);
  return object;
}

struct RayCase {
  const char* what;
  Vec3 origin;
  Vec3 direction;
  float length;
  bool hits;
  // Compared only when `hits` is true; in the other rows it is a filler.
  float distance;
};

// Together the rows fix two bounds: a start on the near edge counts, at distance 0, but an edge
// exactly at the end of the ray does not. Lengths and distances are in world units whatever the
// size of the direction: with {4, 0} the edge is still 0.5 away, not 0.125.
TEST(RayProbes, FollowTheEdgeRules) {
  // A wall filling the cell (2, 0): its left edge is x = 1.5.
  const RayCase cases[] = {
      {"from the shared edge, a quarter cell", {1.5f, 0}, {1, 0}, 0.25f, true, 0.0f},
      {"from inside the neighbour", {1.0f, 0}, {1, 0}, 0.25f, false, 0},
      {"ending exactly on the edge", {1.0f, 0}, {1, 0}, 0.5f, false, 0},
      {"ending just beyond the edge", {1.0f, 0}, {1, 0}, 0.51f, true, 0.5f},
      {"starting inside the wall", {2.0f, 0}, {1, 0}, 1.0f, false, 0},
      {"leaving from the far edge", {2.5f, 0}, {1, 0}, 1.0f, false, 0},
      {"along the top edge", {1.0f, 0.5f}, {1, 0}, 2.0f, false, 0},
      {"pointing away", {1.5f, 0}, {-1, 0}, 1.0f, false, 0},
      {"unnormalised direction", {1.0f, 0}, {4, 0}, 0.6f, true, 0.5f},
  };
  for (const RayCase& c : cases) {
    // A new engine for each row, so that walls from earlier rows do not pile up in the same cell.
    BareEngine bare;
    box(bare.engine, "Wall", {2, 0}).setTag("UnMoveable");
    const auto hit = bare.engine.physics().raycast(c.origin, c.direction, c.length, nullptr);
    EXPECT_EQ(hit.has_value(), c.hits) << c.what;
    // A wrong hit or miss is already reported above; this only keeps an empty result from being
    // read.
    if (hit && c.hits) {
      EXPECT_NEAR(hit->distance, c.distance, 1e-5) << c.what;
      EXPECT_EQ(hit->tag(), "UnMoveable");
    }
  }
}

// The ray covers x from 1.5 to 1.75. The first collider is centred on 2.13 and starts at 1.76,
// just out of reach; the second is centred on 2.12 and starts at 1.74, so it is met. The second
// stands in row y = 1 to keep the two probes apart.
TEST(RayProbes, AWallEndingMoreThanAQuarterShortOfTheEdgeIsNotSeen) {
  BareEngine bare;
  // Cell (2, 0), but the collider only covers x from 1.76 to 2.5.
  box(bare.engine, "Short", {2, 0}, 0.74f, 1.0f, false, {0.13f, 0});
  EXPECT_FALSE(bare.engine.physics().raycast({1.5f, 0}, {1, 0}, 0.25f, nullptr));
  box(bare.engine, "Reaching", {2, 1}, 0.76f, 1.0f, false, {0.12f, 0});
  EXPECT_TRUE(bare.engine.physics().raycast({1.5f, 1}, {1, 0}, 0.25f, nullptr));
}

// Passing the piece as caster must skip its child Probe too, whose face at x = 0.925 is the
// closest to the start. That leaves Near at 2.5, a distance of 2.0, then Far once Near is
// inactive. Without a caster the same ray stops at Probe.
TEST(RayProbes, ReportTheNearestColliderTriggersIncludedButNeverTheCaster) {
  BareEngine bare;
  GameObject& piece = box(bare.engine, "Piece", {0, 0});
  piece.setPiece(true);
  GameObject& probe = bare.engine.createObject("Probe", &piece);
  probe.setLocalPosition({1, 0});
  probe.addComponent<BoxCollider2D>(0.15f, 0.15f, Vec3{}, true);
  box(bare.engine, "Far", {4, 0});
  GameObject& near = box(bare.engine, "Near", {3, 0}, 1, 1, true);
  const auto hit = bare.engine.physics().raycast({0.5f, 0}, {1, 0}, 5.0f, &piece);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &near);
  EXPECT_TRUE(hit->isTrigger());
  EXPECT_NEAR(hit->distance, 2.0f, 1e-5);
  near.setActive(false);
  EXPECT_EQ(bare.engine.physics().raycast({0.5f, 0}, {1, 0}, 5.0f, &piece)->object->name(), "Far");
  EXPECT_EQ(bare.engine.physics().raycast({0.5f, 0}, {1, 0}, 5.0f, nullptr)->object, &probe);
}

// From x = 0.5 the near faces lie at 1.0 (Water), 1.05 (Box), 2.0 (both ties) and 3.0 (Far), while
// Beyond at 8.0 is past the length of 4. Far is created before the others it follows, so distance
// has to outrank creation order.
TEST(RayProbes, AskedForAllReportEveryColliderMetNearestFirstAndTiesInCreationOrder) {
  BareEngine bare;
  GameObject& caster = box(bare.engine, "Caster", {0, 0});
  box(bare.engine, "Far", {4, 0});
  box(bare.engine, "Water", {2, 0}, 1, 1, true);
  box(bare.engine, "Box", {2, 0}, 0.9f, 0.9f);  // on the water, met a little later
  box(bare.engine, "TieA", {3, 0}, 1, 1, true);
  box(bare.engine, "TieB", {3, 0});
  box(bare.engine, "Beyond", {9, 0});
  const std::vector<RayHit> met =
      bare.engine.physics().raycastAll({0.5f, 0}, {1, 0}, 4.0f, &caster);
  std::vector<std::string> names;
  for (const RayHit& hit : met) names.push_back(hit.object->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Water", "Box", "TieA", "TieB", "Far"}));
  // The single and the full query must agree on the nearest hit.
  EXPECT_EQ(met.front().object,
            bare.engine.physics().raycast({0.5f, 0}, {1, 0}, 4.0f, &caster)->object);
  EXPECT_NEAR(met[1].distance, 1.05f, 1e-5);
  EXPECT_TRUE(bare.engine.physics().raycastAll({0.5f, 0}, {-1, 0}, 4.0f, &caster).empty());
}

TEST(RayProbes, MeetRotatedColliders) {
  BareEngine bare;
  GameObject& arm = box(bare.engine, "Arm", {0, 0}, 2.0f, 0.2f);
  arm.setRotation(45.0f);
  // Along the line y = x, from (-0.71, -0.71) to (0.71, 0.71).
  EXPECT_TRUE(bare.engine.physics().raycast({0.5f, -1}, {0, 1}, 2.0f, nullptr));
  // The turned arm reaches only a little past x = 0.71, so a ray at 1.2 passes beside it.
  EXPECT_FALSE(bare.engine.physics().raycast({1.2f, -1}, {0, 1}, 3.0f, nullptr));
  arm.setRotation(90.0f);  // upright now, x within 0.1 of 0
  EXPECT_FALSE(bare.engine.physics().raycast({0.5f, 0.9f}, {0, -1}, 2.0f, nullptr));
  EXPECT_TRUE(bare.engine.physics().raycast({0.0f, 1.5f}, {0, -1}, 1.0f, nullptr));
}

TEST(Contacts, DeliverEnterStayAndExitToBothObjects) {
  BareEngine bare;
  std::vector<std::string> journal;
  GameObject& water = box(bare.engine, "Water", {0, 0});
  GameObject& probe = box(bare.engine, "Probe", {0, 0}, 0.15f, 0.15f, true);
  water.addComponent<Recorder>(journal, "water");
  probe.addComponent<Recorder>(journal, "probe");
  // Drops anything noted during setup, so that the comparison covers the steps alone.
  journal.clear();
  bare.engine.physics().step();
  bare.engine.physics().step();
  probe.setPosition({3, 0});
  bare.engine.physics().step();
  EXPECT_EQ(journal,
            (std::vector<std::string>{"water enter Probe", "probe enter Water", "water stay Probe",
                                      "probe stay Water", "water exit Probe", "probe exit Water"}));
}

// The exit is delivered inside setActive() or setEnabled() itself, without waiting for a step. The
// contact must be forgotten at the same moment, or the next step would report the exit a second
// time. Disabling only the collider leaves both objects active, which is why both hear that exit.
TEST(Contacts, EndAtOnceWhenAnObjectIsDeactivatedOrItsColliderDisabled) {
  BareEngine bare;
  std::vector<std::string> journal;
  GameObject& water = box(bare.engine, "Water", {0, 0});
  GameObject& probe = box(bare.engine, "Probe", {0, 0}, 0.15f, 0.15f, true);
  probe.addComponent<Recorder>(journal, "probe");
  water.addComponent<Recorder>(journal, "water");
  bare.engine.physics().step();
  journal.clear();
  water.setActive(false);
  EXPECT_EQ(journal, (std::vector<std::string>{"probe exit Water"}))
      << "only the object still active hears the exit";
  bare.engine.physics().step();
  EXPECT_EQ(journal.size(), 1u);

  water.setActive(true);
  // Brings the contact back, so that disabling the collider has something to end.
  bare.engine.physics().step();
  journal.clear();
  probe.getComponent<BoxCollider2D>()->setEnabled(false);
  // Both hear it, the older collider first.
  EXPECT_EQ(journal, (std::vector<std::string>{"water exit Probe", "probe exit Water"}));
}

// Touching edges are no overlap: Left ends at x = 0.5, where EdgeNeighbour begins. A trigger that
// is a child of a piece does not meet that piece's own collider either, so a piece never hears
// from its own probes.
TEST(Contacts, NeedATriggerRealOverlapAndTwoPieces) {
  BareEngine bare;
  std::vector<std::string> journal;
  GameObject& left = box(bare.engine, "Left", {0, 0}, 1, 1, true);
  left.addComponent<Recorder>(journal, "left");
  box(bare.engine, "EdgeNeighbour", {1, 0});  // shares an edge only
  box(bare.engine, "SolidOnSolid", {0, 5});   // no trigger in the pair
  box(bare.engine, "AlsoSolid", {0, 5.5f});
  GameObject& piece = box(bare.engine, "Box", {0, 2}, 1, 1, false);
  piece.setPiece(true);
  GameObject& own = bare.engine.createObject("OwnProbe", &piece);
  own.addComponent<BoxCollider2D>(0.2f, 0.2f, Vec3{}, true);
  own.addComponent<Recorder>(journal, "own");
  journal.clear();
  bare.engine.physics().step();
  EXPECT_TRUE(journal.empty());
}

// Exit is older and hears the enter first. Its handler deactivates Figure, which ends the contact
// on the spot, so Exit's exit is noted before the step gets round to Figure. Figure is inactive by
// then and must hear neither event, so the step has to check again before each delivery.
TEST(Contacts, AHandlerThatDeactivatesAnObjectStopsItsFurtherNotifications) {
  BareEngine bare;
  std::vector<std::string> journal;
  GameObject& exit = box(bare.engine, "Exit", {0, 0}, 1, 1, true);
  auto& marker = exit.addComponent<Recorder>(journal, "exit");
  marker.onEnter = [](BoxCollider2D& other) { other.gameObject().setActive(false); };
  GameObject& figure = box(bare.engine, "Figure", {0, 0}, 0.8f, 0.8f);
  figure.addComponent<Recorder>(journal, "figure");
  journal.clear();
  bare.engine.physics().step();
  EXPECT_FALSE(figure.activeSelf());
  EXPECT_EQ(journal, (std::vector<std::string>{"exit enter Figure", "exit exit Figure"}));
}

}  // namespace
}  // namespace platform
