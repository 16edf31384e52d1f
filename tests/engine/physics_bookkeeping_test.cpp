// The collision layer places a collider again only when something that decides its placement
// changed. These tests change placements in every way the scene allows and check that probes and
// contacts see each change, and that colliders at rest are not tested again.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics.h"
#include "support/engine_fixture.h"

namespace platform {
namespace {

using testing_support::BareEngine;

// Writes the contacts of its object into a shared journal: "label enter Other".
class ContactNotes : public Behaviour {
 public:
  ContactNotes(std::vector<std::string>& journal, std::string label)
      : journal_(journal), label_(std::move(label)) {}
  void onContactEnter(BoxCollider2D& other) override { note("enter", other); }
  void onContactStay(BoxCollider2D& other) override { note("stay", other); }
  void onContactExit(BoxCollider2D& other) override { note("exit", other); }

 private:
  void note(const char* kind, BoxCollider2D& other) {
    journal_.push_back(label_ + " " + kind + " " + other.gameObject().name());
  }
  std::vector<std::string>& journal_;
  std::string label_;
};

GameObject& collider(Engine& engine, const std::string& name, Vec3 at, float w, float h,
                     bool trigger, GameObject* parent = nullptr) {
  GameObject& object = engine.createObject(name, parent);
  // A world position, set after the parent is attached, so for a child the offset from its parent
  // follows from it. A face put at (6, 5) under a hurdle at (5, 5) ends up one cell to its right.
  object.setPosition(at);
  object.addComponent<BoxCollider2D>(w, h, Vec3{}, trigger);
  return object;
}

// A change made between two steps, and what the journal holds after the step that follows.
struct ChangeCase {
  const char* what;
  std::function<void(GameObject& pivot, GameObject& probe, GameObject& water)> change;
  // The complete list in order: the water's collider is the older one, so its object is told
  // first.
  std::vector<std::string> journal;
};

// A solid water cell at (2, 0); a pivot at the origin with a trigger probe one cell to its right
// (so in the cell (1, 0), clear of the water); both record their contacts.
TEST(ChangedPlacements, EachKindOfChangeStartsOrEndsContactsAtTheNextStep) {
  // The water covers x from 1.5 to 2.5 and the probe, half a cell wide, from 0.75 to 1.25. The gap
  // of a quarter cell keeps them apart until a change closes it.
  const ChangeCase cases[] = {
      {"the parent moves the probe onto the water",
       [](GameObject& pivot, GameObject&, GameObject&) {
         pivot.setPosition({1, 0});
       },
       {"water enter Probe", "probe enter Water"}},
      {"the parent's local position moves the probe onto the water",
       [](GameObject& pivot, GameObject&, GameObject&) {
         pivot.setLocalPosition({1, 0});
       },
       {"water enter Probe", "probe enter Water"}},
      {"the probe itself moves onto the water",
       [](GameObject&, GameObject& probe, GameObject&) {
         probe.setLocalPosition({2, 0});
       },
       {"water enter Probe", "probe enter Water"}},
      {"the parent turns half round, the probe swings to the far side",
       [](GameObject& pivot, GameObject&, GameObject& water) {
         // The water moves too, so the probe meets it only if the turn has carried it to (-1, 0);
         // at its old placement it would stay clear.
         water.setPosition({-1, 0});
         pivot.setRotation(180.0f);
       },
       {"water enter Probe", "probe enter Water"}},
      {"the parent turns a quarter, the probe swings up",
       [](GameObject& pivot, GameObject&, GameObject& water) {
         water.setPosition({0, 1});
         // A positive angle turns counterclockwise, so the probe goes from (1, 0) to (0, 1). Its
         // own local values do not change.
         pivot.setLocalRotation(90.0f);
       },
       {"water enter Probe", "probe enter Water"}},
      {"the probe grows until it reaches the water",
       [](GameObject&, GameObject& probe, GameObject&) {
         // Now 0.8 to each side of x = 1, the probe reaches 1.8 and so passes the water's edge at
         // 1.5.
         probe.getComponent<BoxCollider2D>()->setSize(1.6f, 0.5f);
       },
       {"water enter Probe", "probe enter Water"}},
      {"the probe's offset shifts it onto the water",
       [](GameObject&, GameObject& probe, GameObject&) {
         probe.getComponent<BoxCollider2D>()->setOffset({1, 0});
       },
       {"water enter Probe", "probe enter Water"}},
      {"the water grows under the probe",
       [](GameObject&, GameObject&, GameObject& water) {
         // At 2.5 wide the water begins at 0.75, just where the probe begins.
         water.getComponent<BoxCollider2D>()->setSize(2.5f, 1.0f);
       },
       {"water enter Probe", "probe enter Water"}},
      {"the probe stops being a trigger: two solids never touch",
       [](GameObject& pivot, GameObject& probe, GameObject&) {
         // Moved onto the water and made solid between the same two steps, the pair must be judged
         // by its state at the step: there is no enter and no exit.
         pivot.setPosition({1, 0});
         probe.getComponent<BoxCollider2D>()->setTrigger(false);
       },
       {}},
  };
  for (const ChangeCase& c : cases) {
    BareEngine bare;
    std::vector<std::string> journal;
    GameObject& water = collider(bare.engine, "Water", {2, 0}, 1, 1, false);
    water.addComponent<ContactNotes>(journal, "water");
    GameObject& pivot = bare.engine.createObject("Pivot");
    GameObject& probe = collider(bare.engine, "Probe", {1, 0}, 0.5f, 0.5f, true, &pivot);
    probe.addComponent<ContactNotes>(journal, "probe");
    // This step places the colliders once. Without it the next step would place them for the first
    // time anyway, and a change that went unnoticed would not show.
    bare.engine.physics().step();
    journal.clear();
    c.change(pivot, probe, water);
    bare.engine.physics().step();
    EXPECT_EQ(journal, c.journal) << c.what;
  }
}

TEST(ChangedPlacements, MakingAParentAPieceEndsTheContactsWithinIt) {
  BareEngine bare;
  std::vector<std::string> journal;
  GameObject& box = bare.engine.createObject("Box");
  collider(bare.engine, "Body", {0, 0}, 1, 1, false, &box)
      .addComponent<ContactNotes>(journal, "body");
  // The probe sits two levels down, so the change to the box has to reach further than its direct
  // children.
  GameObject& holder = bare.engine.createObject("Holder", &box);
  collider(bare.engine, "Probe", {0, 0}, 0.2f, 0.2f, true, &holder);
  bare.engine.physics().step();
  // Nothing moves here. Two colliders under the same piece root have no contact with each other,
  // so this call alone ends it, and taking the flag away brings it back.
  box.setPiece(true);
  bare.engine.physics().step();
  box.setPiece(false);
  bare.engine.physics().step();
  EXPECT_EQ(journal,
            (std::vector<std::string>{"body enter Probe", "body exit Probe", "body enter Probe"}));
}

TEST(ChangedPlacements, AChildThatMovesOnlyBecauseItsParentTurnedStartsAndEndsContacts) {
  BareEngine bare;
  std::vector<std::string> journal;
  // A hurdle-like piece: the pivot turns, its arm's trigger face sits one cell out.
  GameObject& hurdle = bare.engine.createObject("Hurdle");
  hurdle.setPosition({5, 5});
  GameObject& arm = bare.engine.createObject("Arm", &hurdle);
  // At 0.9 wide the face clears the cells beside the one it is in: at (6, 5) it begins at x 5.55,
  // and the wall at (5, 4) ends at 5.5.
  GameObject& face = collider(bare.engine, "Face", {6, 5}, 0.9f, 0.9f, true, &arm);
  face.addComponent<ContactNotes>(journal, "face");
  collider(bare.engine, "Wall", {5, 4}, 1, 1, false).addComponent<ContactNotes>(journal, "wall");
  bare.engine.physics().step();
  EXPECT_TRUE(journal.empty());
  hurdle.setRotation(-90.0f);  // the face swings from (6, 5) down to (5, 4)
  bare.engine.physics().step();
  EXPECT_EQ(journal, (std::vector<std::string>{"face enter Wall", "wall enter Face"}));
  EXPECT_EQ(face.position(), (Vec3{5, 4}));
  journal.clear();
  // The face's centre is now near (4.29, 4.29). Standing on its corner, it reaches about 0.64 to
  // the right, to 4.93, so its tip is past the wall's left edge at 4.5.
  hurdle.setRotation(-135.0f);  // half way on: still over the wall's cell corner
  bare.engine.physics().step();
  hurdle.setRotation(-180.0f);  // the face is now at (4, 5)
  bare.engine.physics().step();
  EXPECT_EQ(journal, (std::vector<std::string>{"face stay Wall", "wall stay Face", "face exit Wall",
                                               "wall exit Face"}));
}

TEST(ChangedPlacements, ATriggerToggledBetweenStepsChangesWhichPairsCount) {
  BareEngine bare;
  std::vector<std::string> journal;
  // A water cell and a box standing on it, both solid: no contact until the water is covered.
  GameObject& water = collider(bare.engine, "Water", {0, 0}, 1, 1, false);
  water.addComponent<ContactNotes>(journal, "water");
  collider(bare.engine, "Box", {0, 0}, 0.96f, 0.96f, false);
  bare.engine.physics().step();
  EXPECT_TRUE(journal.empty());
  // The probe below starts on the water's left edge at x -0.5, while the box begins at -0.48. The
  // water is therefore the nearer of the two, and its flag is the one read.
  water.getComponent<BoxCollider2D>()->setTrigger(true);
  // A probe sees the new flag before any step.
  EXPECT_TRUE(bare.engine.physics().raycast({-0.5f, 0}, {1, 0}, 0.25f, nullptr)->isTrigger());
  bare.engine.physics().step();
  EXPECT_EQ(journal, (std::vector<std::string>{"water enter Box"}));
  journal.clear();
  water.getComponent<BoxCollider2D>()->setTrigger(false);
  bare.engine.physics().step();
  EXPECT_EQ(journal, (std::vector<std::string>{"water exit Box"}));
}

TEST(ChangedPlacements, ReactivatingAParentOrReenablingAColliderBringsItsContactsBack) {
  BareEngine bare;
  std::vector<std::string> journal;
  GameObject& exit = collider(bare.engine, "Exit", {0, 0}, 1, 1, true);
  exit.addComponent<ContactNotes>(journal, "exit");
  GameObject& group = bare.engine.createObject("Group");
  GameObject& figure = collider(bare.engine, "Figure", {0, 0}, 0.8f, 0.8f, false, &group);
  bare.engine.physics().step();
  group.setActive(false);
  bare.engine.physics().step();
  // The exit is given as the caster so that the probe passes over it; a hit could only be the
  // figure.
  EXPECT_FALSE(bare.engine.physics().raycast({-0.5f, 0}, {1, 0}, 1.5f, &exit));
  group.setActive(true);
  // No step has run since the group came back, so the probe itself has to notice it.
  EXPECT_EQ(bare.engine.physics().raycast({-0.5f, 0}, {1, 0}, 1.5f, &exit)->object, &figure);
  bare.engine.physics().step();
  figure.getComponent<BoxCollider2D>()->setEnabled(false);
  bare.engine.physics().step();
  figure.getComponent<BoxCollider2D>()->setEnabled(true);
  bare.engine.physics().step();
  EXPECT_EQ(journal,
            (std::vector<std::string>{"exit enter Figure", "exit exit Figure", "exit enter Figure",
                                      "exit exit Figure", "exit enter Figure"}));
}

TEST(ChangedPlacements, ObjectsCreatedOnATriggerTouchItAndRemovedOnesLeaveIt) {
  BareEngine bare;
  std::vector<std::string> journal;
  GameObject& exit = collider(bare.engine, "Exit", {0, 0}, 1, 1, true);
  exit.addComponent<ContactNotes>(journal, "exit");
  bare.frames(1);
  GameObject& parent = bare.engine.createObject("Parent");
  parent.setPosition({0, 0});
  collider(bare.engine, "Child", {0, 0}, 0.5f, 0.5f, false, &parent);
  bare.frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"exit enter Child"}));
  journal.clear();
  // The parent is what is removed, and the child goes with it. Removal waits for the end of the
  // frame, so the step of that frame still sends a stay.
  bare.engine.removeObject(parent);
  bare.frames(1);  // the removal at the end of the frame ends the contact
  EXPECT_EQ(journal, (std::vector<std::string>{"exit stay Child", "exit exit Child"}));
  journal.clear();
  bare.frames(1);
  EXPECT_TRUE(journal.empty());
  EXPECT_FALSE(bare.engine.physics().raycast({-0.5f, 0}, {1, 0}, 1.5f, &exit));
}

TEST(ChangedPlacements, ProbesSeeAMoveAtOnceWithoutWaitingForAStep) {
  BareEngine bare;
  GameObject& box = bare.engine.createObject("Box");
  collider(bare.engine, "Cell", {0, 0}, 1, 1, false, &box);
  // No step runs in this test at all; each probe has to work from the current placements by
  // itself.
  EXPECT_TRUE(bare.engine.physics().raycast({-0.5f, 0}, {1, 0}, 0.25f, nullptr));
  box.setPosition({7, 3});
  EXPECT_FALSE(bare.engine.physics().raycast({-0.5f, 0}, {1, 0}, 0.25f, nullptr));
  // The cell now covers x from 6.5 to 7.5, and a probe that starts exactly on its edge meets it at
  // distance 0.
  const auto hit = bare.engine.physics().raycast({6.5f, 3}, {1, 0}, 0.25f, nullptr);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name(), "Cell");
  EXPECT_EQ(hit->distance, 0.0f);
}

TEST(ChangedPlacements, CollidersAtRestAreNotTestedAgainButKeepTheirContacts) {
  BareEngine bare;
  std::vector<std::string> journal;
  // A board of walls with one trigger on a wall.
  for (int x = 0; x < 30; ++x) {
    // Neighbouring walls share edges, but two solids make no contact, so the marker and its wall
    // are the single pair among these 900 walls.
    for (int y = 0; y < 30; ++y) collider(bare.engine, "Wall", Vec3(x, y), 1, 1, false);
  }
  GameObject& marker = collider(bare.engine, "Marker", {4, 4}, 0.5f, 0.5f, true);
  marker.addComponent<ContactNotes>(journal, "marker");
  bare.engine.physics().step();
  EXPECT_EQ(bare.engine.physics().lastStepRetested(), 901u) << "the first step places all";
  EXPECT_EQ(journal, (std::vector<std::string>{"marker enter Wall"}));
  journal.clear();
  // Nothing changed, so no collider is tested, and yet the stay has to come: contacts are kept
  // from step to step.
  bare.engine.physics().step();
  EXPECT_EQ(bare.engine.physics().lastStepRetested(), 0u);
  EXPECT_EQ(journal, (std::vector<std::string>{"marker stay Wall"}));
  marker.setPosition({10, 10});
  bare.engine.physics().step();
  EXPECT_EQ(bare.engine.physics().lastStepRetested(), 1u);
  // The first entry is left from the step before. The move gives an exit from the wall at (4, 4),
  // then an enter for the one at (10, 10).
  EXPECT_EQ(journal, (std::vector<std::string>{"marker stay Wall", "marker exit Wall",
                                               "marker enter Wall"}));
}

// --- The same answers as testing everything, whatever the scene does ---

// Records every notification with the serials of both colliders, in order.
class PairJournal : public Behaviour {
 public:
  explicit PairJournal(std::vector<std::string>& journal) : journal_(journal) {}
  void onContactEnter(BoxCollider2D& other) override { note("enter", other); }
  void onContactStay(BoxCollider2D& other) override { note("stay", other); }
  void onContactExit(BoxCollider2D& other) override { note("exit", other); }

 private:
  void note(const char* kind, BoxCollider2D& other) {
    // Serials rather than names identify the colliders, because the random scene gives its objects
    // the same name. It adds this component only to objects that already have a collider.
    const auto* own = gameObject().getComponent<BoxCollider2D>();
    journal_.push_back(std::to_string(own->serial()) + " " + kind + " " +
                       std::to_string(other.serial()));
  }
  std::vector<std::string>& journal_;
};

using Pair = std::pair<std::uint64_t, std::uint64_t>;

std::vector<BoxCollider2D*> allColliders(const Engine& engine) {
  std::vector<BoxCollider2D*> colliders;
  for (GameObject* object : engine.objects()) {
    // Empty places in the list are skipped. Disabled and inactive colliders are kept, and callers
    // filter them where it matters.
    if (object == nullptr) continue;
    for (const auto& component : object->components()) {
      if (auto* c = dynamic_cast<BoxCollider2D*>(component.get())) colliders.push_back(c);
    }
  }
  return colliders;
}

// Every pair that overlaps now, found by testing every pair.
std::map<Pair, std::pair<BoxCollider2D*, BoxCollider2D*>> overlappingPairs(const Engine& engine) {
  std::map<Pair, std::pair<BoxCollider2D*, BoxCollider2D*>> pairs;
  const std::vector<BoxCollider2D*> colliders = allColliders(engine);
  for (BoxCollider2D* a : colliders) {
    for (BoxCollider2D* b : colliders) {
      // Takes each pair once, with the older collider first, and leaves out a collider with
      // itself. The map then runs in serial order, as the notifications do.
      if (a->serial() >= b->serial()) continue;
      if (!a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
      if (!a->isTrigger() && !b->isTrigger()) continue;
      if (&a->gameObject().pieceRoot() == &b->gameObject().pieceRoot()) continue;
      if (Physics::overlaps(*a, *b)) pairs[{a->serial(), b->serial()}] = {a, b};
    }
  }
  return pairs;
}

// The nearest collider a probe meets, found by trying every collider.
std::optional<std::pair<GameObject*, float>> nearestByTryingAll(const Engine& engine, Vec3 origin,
                                                                Vec3 direction, float length,
                                                                const GameObject* caster) {
  std::optional<std::pair<GameObject*, float>> best;
  std::uint64_t bestSerial = 0;
  for (BoxCollider2D* c : allColliders(engine)) {
    if (!c->isActiveAndEnabled()) continue;
    // The caster's own colliders and those of its descendants are passed over, as a figure would
    // otherwise meet itself.
    if (caster && c->gameObject().isSelfOrDescendantOf(*caster)) continue;
    const std::optional<float> d = Physics::probeDistance(*c, origin, direction, length);
    if (!d) continue;
    // At exactly equal distance the older collider wins. Edges on quarter cells make such ties
    // likely, and without the rule the answer would hang on the order of the list.
    if (!best || *d < best->second || (*d == best->second && c->serial() < bestSerial)) {
      best = std::pair(&c->gameObject(), *d);
      bestSerial = c->serial();
    }
  }
  return best;
}

// What the journal of one step must read: exits, enters, stays, each in serial order, each
// delivered to the older collider's object first.
std::vector<std::string> expectedJournal(const std::set<Pair>& before, const std::set<Pair>& now) {
  std::vector<std::string> journal;
  const auto both = [&](const Pair& p, const char* kind) {
    journal.push_back(std::to_string(p.first) + " " + kind + " " + std::to_string(p.second));
    journal.push_back(std::to_string(p.second) + " " + kind + " " + std::to_string(p.first));
  };
  // A pair in both sets gets a stay and nothing else. With (1, 2) before and (1, 3) now, the
  // journal reads 1 exit 2, 2 exit 1, 1 enter 3, 3 enter 1.
  for (const Pair& p : before) {
    if (!now.count(p)) both(p, "exit");
  }
  for (const Pair& p : now) {
    if (!before.count(p)) both(p, "enter");
  }
  for (const Pair& p : now) {
    if (before.count(p)) both(p, "stay");
  }
  return journal;
}

// Builds a scene and changes it from a stream of random numbers fixed by the seed, so a failing
// seed can be run again. The same stream also picks the probes, so adding a draw anywhere changes
// what follows.
class RandomScene {
 public:
  RandomScene(Engine& engine, std::vector<std::string>& journal, unsigned seed)
      : engine_(engine), journal_(journal), random_(seed) {}

  float pick(std::initializer_list<float> values) {
    // The list must not be empty, or the upper bound wraps round. A value written twice is picked
    // twice as often: 0 comes up in half the draws from {0, 0, 0.12, 0.5}.
    std::uniform_int_distribution<std::size_t> index(0, values.size() - 1);
    return *(values.begin() + index(random_));
  }
  // Gives 0 to n - 1, so n has to be at least 1; `below(3) == 0` is a chance of one in three.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  // Coordinates on half and quarter cells, so that edges often meet exactly.
  Vec3 spot() { return {pick({0, 0.5f, 1, 1.25f, 1.5f, 2, 2.5f, 3, 4}), pick({0, 0.5f, 1, 2, 3})}; }

  GameObject* anyObject() {
    std::vector<GameObject*> live;
    for (GameObject* object : engine_.objects()) {
      // Removal waits for the end of the frame, so an object already asked to go is still in the
      // list and is passed over here.
      if (object && !object->isRemovalRequested()) live.push_back(object);
    }
    return live.empty() ? nullptr : live[static_cast<std::size_t>(below(int(live.size())))];
  }

  void create() {
    GameObject* parent = below(3) == 0 ? anyObject() : nullptr;
    GameObject& object = engine_.createObject("O", parent);
    object.setLocalPosition(spot());
    if (below(4) == 0) object.setLocalRotation(pick({90, 45, -90, 180, 30}));
    if (below(5) == 0) object.setPiece(true);
    // About one object in six has no collider and serves as a bare parent, whose moves must still
    // reach the colliders below it.
    if (below(6) != 0) {
      object.addComponent<BoxCollider2D>(pick({1, 0.5f, 0.15f, 2, 0.96f}), pick({1, 0.5f, 2, 0.2f}),
                                         Vec3{pick({0, 0, 0.12f, 0.5f}), pick({0, 0, 0.5f})},
                                         below(2) == 0);
      object.addComponent<PairJournal>(journal_);
    }
  }

  // One change of the kinds the game makes.
  void change() {
    GameObject* object = anyObject();
    if (object == nullptr) return create();
    // May be null; the cases that need a collider then do nothing.
    BoxCollider2D* c = object->getComponent<BoxCollider2D>();
    switch (below(12)) {
      case 0:
        object->setPosition(spot());
        break;
      case 1:
        object->setLocalPosition(object->localPosition() + Vec3{pick({0.25f, -0.25f, 1}), 0});
        break;
      case 2:
        object->setRotation(pick({0, 90, 45, -90, 180, 22.5f}));
        break;
      case 3:
        object->setLocalRotation(object->localRotation() + pick({-45, 90}));
        break;
      case 4:
        object->setActive(!object->activeSelf());
        break;
      case 5:
        if (c) c->setTrigger(!c->isTrigger());
        break;
      case 6:
        if (c) c->setEnabled(!c->enabled());
        break;
      case 7:
        if (c) c->setSize(pick({1, 0.5f, 2, 0.15f}), pick({1, 0.5f, 3}));
        break;
      case 8:
        if (c) c->setOffset({pick({0, 0.5f, -1}), pick({0, 0.25f})});
        break;
      case 9:
        object->setPiece(!object->isPiece());
        break;
      case 10:
        engine_.removeObject(*object);
        break;
      // Of the draws 0 to 11 this takes 11, so creating gets one draw in twelve, the same as
      // removing.
      default:
        create();
        break;
    }
  }

  void probeAndCompare(int count) {
    for (int i = 0; i < count; ++i) {
      const Vec3 origin = spot() + Vec3{pick({0, 0.5f, -0.5f}), pick({0, 0.5f, 0.25f})};
      // Can be (0, 0), slanted or not of unit length. Both sides get the same values, so they must
      // agree there too.
      const Vec3 direction{pick({1, 0, -1, 0.6f}), pick({0, 1, -1})};
      const float length = pick({0.25f, 0.5f, 1, 3, 7});
      GameObject* caster = below(3) == 0 ? anyObject() : nullptr;
      const auto hit = engine_.physics().raycast(origin, direction, length, caster);
      const auto expected = nearestByTryingAll(engine_, origin, direction, length, caster);
      ASSERT_EQ(hit.has_value(), expected.has_value());
      if (hit) {
        ASSERT_EQ(hit->object, expected->first);
        // Compared without a tolerance, so the engine has to arrive at the very same float.
        ASSERT_EQ(hit->distance, expected->second);
      }
    }
  }

 private:
  Engine& engine_;
  std::vector<std::string>& journal_;
  std::mt19937 random_;
};

TEST(ChangedPlacements, ContactsAndProbesMatchTestingEveryPairAfterRandomChanges) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    BareEngine bare;
    std::vector<std::string> journal;
    RandomScene scene(bare.engine, journal, seed);
    for (int i = 0; i < 25; ++i) scene.create();
    // The pairs that were in contact after the last frame, which the next step must turn into
    // stays or exits.
    std::set<Pair> inContact;
    for (int round = 0; round < 150; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      // 0 to 3, so some rounds change nothing and check the scene at rest.
      const int changes = scene.below(4);
      for (int i = 0; i < changes; ++i) scene.change();
      // Deactivations and disabled colliders have ended their contacts already, with an exit
      // to each object still active (none, when both were switched off together).
      std::set<std::uint64_t> switchedOn;
      for (BoxCollider2D* c : allColliders(bare.engine)) {
        if (c->isActiveAndEnabled()) switchedOn.insert(c->serial());
      }
      for (auto it = inContact.begin(); it != inContact.end();) {
        const bool bothOn = switchedOn.count(it->first) && switchedOn.count(it->second);
        it = bothOn ? std::next(it) : inContact.erase(it);
      }
      // A collider switched off and on again within the round passes the check above, though its
      // contact has ended. The exit in the journal gives it away, in either direction, and the
      // pair then has to enter anew.
      for (auto it = inContact.begin(); it != inContact.end();) {
        const std::string a = std::to_string(it->first), b = std::to_string(it->second);
        const bool ended =
            std::find(journal.begin(), journal.end(), a + " exit " + b) != journal.end() ||
            std::find(journal.begin(), journal.end(), b + " exit " + a) != journal.end();
        it = ended ? inContact.erase(it) : std::next(it);
      }
      journal.clear();
      // Before the frame, so the probes have to take in this round's changes without a step.
      scene.probeAndCompare(6);
      std::set<Pair> now;
      // Worked out before the frame, because its step sees the scene as it is now, with the
      // objects whose removal has been asked for still in it.
      for (const auto& [pair, colliders] : overlappingPairs(bare.engine)) now.insert(pair);
      // One frame: its physics step, then the removals asked for, whose contacts end with exits.
      bare.frames(1);
      const std::vector<std::string> step = expectedJournal(inContact, now);
      // The step's notifications come first and must match one for one; what follows may only be
      // exits, sent as removed objects leave at the end of the frame.
      ASSERT_GE(journal.size(), step.size());
      ASSERT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + step.size()), step);
      for (std::size_t i = step.size(); i < journal.size(); ++i) {
        ASSERT_NE(journal[i].find(" exit "), std::string::npos) << journal[i];
      }
      std::set<std::uint64_t> live;
      for (BoxCollider2D* c : allColliders(bare.engine)) live.insert(c->serial());
      // Pairs with a removed collider have had their exits, so only those with both sides left
      // carry over to the next round.
      inContact.clear();
      for (const Pair& pair : now) {
        if (live.count(pair.first) && live.count(pair.second)) inContact.insert(pair);
      }
      journal.clear();
      scene.probeAndCompare(3);
    }
  }
}

}  // namespace
}  // namespace platform
