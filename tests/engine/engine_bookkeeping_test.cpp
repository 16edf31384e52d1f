// The engine's lists of objects and behaviours keep their answers while objects are renamed,
// retagged, removed a few at a time or a whole scene at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "support/engine_fixture.h"

namespace platform {
namespace {

using testing_support::BareEngine;
using testing_support::Recorder;

// The names and tags change below, but the order of creation (first, second, third) stays fixed
// and settles the ties.
TEST(Lookups, AnswerTheFirstCreatedActiveObjectAfterRenamesAndRetags) {
  BareEngine bare;
  Engine& engine = bare.engine;
  GameObject& first = engine.createObject("Cell");
  GameObject& second = engine.createObject("Cell");
  GameObject& third = engine.createObject("Other");
  EXPECT_EQ(engine.find("Cell"), &first);
  first.setActive(false);
  EXPECT_EQ(engine.find("Cell"), &second);
  // An older object renamed to "Cell" is found before the younger ones.
  third.setName("Spare");
  first.setActive(true);
  first.setName("Spare");
  EXPECT_EQ(engine.find("Cell"), &second);
  // third took the name "Spare" before first did, yet first answers: age counts, not the order of
  // the renames.
  EXPECT_EQ(engine.find("Spare"), &first);
  second.setName("Spare");
  EXPECT_EQ(engine.find("Spare"), &first);
  EXPECT_EQ(engine.find("Cell"), nullptr);

  third.setTag("Player");
  second.setTag("Player");
  EXPECT_EQ(engine.findWithTag("Player"), &second) << "the first created, not the first tagged";
  second.setTag("Untagged");
  EXPECT_EQ(engine.findWithTag("Player"), &third);
  // first was never given a tag, so objects begin as "Untagged". second went back to that tag just
  // above but is younger.
  EXPECT_EQ(engine.findWithTag("Untagged"), &first);
  EXPECT_EQ(engine.findWithTag("Nobody"), nullptr);
}

TEST(Lookups, ForgetRemovedObjectsAndFindPathsFromRoots) {
  BareEngine bare;
  Engine& engine = bare.engine;
  GameObject& canvas = engine.createObject("Canvas");
  GameObject& home = engine.createObject("Home", &canvas);
  GameObject& title = engine.createObject("Title", &home);
  title.setTag("Heading");
  GameObject& spare = engine.createObject("Home");  // a root of the same name, created later
  EXPECT_EQ(engine.find("/Canvas/Home/Title"), &title);
  EXPECT_EQ(engine.find("/Home"), &spare) << "a path starts at a root";
  engine.removeObject(home);
  bare.frames(1);
  EXPECT_EQ(engine.find("/Canvas/Home/Title"), nullptr);
  EXPECT_EQ(engine.find("Title"), nullptr);
  EXPECT_EQ(engine.findWithTag("Heading"), nullptr);
  EXPECT_EQ(engine.find("Home"), &spare);
  EXPECT_TRUE(canvas.children().empty());
}

TEST(Removal, ManyObjectsRemovedInOneFrameLeaveEveryListConsistent) {
  BareEngine bare;
  Engine& engine = bare.engine;
  std::vector<std::string> journal;
  GameObject& board = engine.createObject("Board");
  std::vector<GameObject*> cells;
  // Cell i sits at x = i, so the ray checks near the end can tell by position which cells are
  // left.
  for (int i = 0; i < 50; ++i) {
    GameObject& cell = engine.createObject("Cell" + std::to_string(i), &board);
    cell.setPosition(Vec3(static_cast<float>(i), 0));
    cell.addComponent<BoxCollider2D>(1.0f, 1.0f);
    cells.push_back(&cell);
  }
  cells[7]->addComponent<Recorder>(journal, "seven");
  cells[9]->addComponent<Recorder>(journal, "nine");
  // This frame gets the start calls out of the way, so the journals compared later hold ticks and
  // late ticks only.
  bare.frames(1);
  // Every other cell, the one with a behaviour among them, and a child with its parent.
  for (int i = 0; i < 50; i += 2) engine.removeObject(*cells[static_cast<std::size_t>(i)]);
  engine.removeObject(*cells[7]);
  // The parent already waits for removal but still stands and can take a child. The child is then
  // due to go both by itself and through cell 7.
  GameObject& child = engine.createObject("Child", cells[7]);
  engine.removeObject(child);
  journal.clear();
  bare.frames(1);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"seven tick", "nine tick", "seven late", "nine late"}))
      << "removal waits for the end of the frame";
  journal.clear();
  bare.frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"nine tick", "nine late"}));
  // Of 50 cells the 25 even ones and cell 7 are gone, which leaves 24: 1, 3, 5, 9, 11 and so on.
  // That puts Cell9 at index 3.
  EXPECT_EQ(board.childCount(), 24u);
  EXPECT_EQ(board.child(0)->name(), "Cell1");
  EXPECT_EQ(board.child(3)->name(), "Cell9");
  EXPECT_EQ(engine.physics().colliderCount(), 24u);
  EXPECT_EQ(engine.find("Cell7"), nullptr);
  EXPECT_EQ(engine.find("Cell9"), board.child(3));
  // 24 cells and the board. The child made under cell 7 must not be left over.
  EXPECT_EQ(engine.objects().size(), 25u);
  // The cells that stay still block probes; the removed ones do not.
  EXPECT_TRUE(engine.physics().raycast({8.5f, 0}, {1, 0}, 0.25f, nullptr));
  // This ray runs from 9.5 to 9.75, where cell 10 stood; the one before runs from 8.5 to 8.75,
  // into cell 9.
  EXPECT_FALSE(engine.physics().raycast({9.5f, 0}, {1, 0}, 0.25f, nullptr));
  // New objects reuse the freed places and are found like any other.
  GameObject& fresh = engine.createObject("Cell9");
  EXPECT_EQ(engine.find("Cell9"), board.child(3)) << "the older one comes first";
  board.child(3)->setActive(false);
  EXPECT_EQ(engine.find("Cell9"), &fresh);
}

// All three boxes sit at the origin and overlap, so the exit is in contact with both the box and
// its probe after the first frame.
TEST(Removal, ARemovedTreeEndsItsContactsWhileItStillStands) {
  BareEngine bare;
  Engine& engine = bare.engine;
  std::vector<std::string> journal;
  GameObject& exit = engine.createObject("Exit");
  exit.addComponent<BoxCollider2D>(1.0f, 1.0f, Vec3{}, true);
  exit.addComponent<Recorder>(journal, "exit");
  GameObject& box = engine.createObject("Box");
  box.addComponent<BoxCollider2D>(1.0f, 1.0f);
  GameObject& probe = engine.createObject("Probe", &box);
  probe.addComponent<BoxCollider2D>(0.2f, 0.2f);
  bare.frames(1);
  // Each exit is heard while the box and its probe both still exist.
  std::vector<std::size_t> childrenSeen;
  struct Checker : Behaviour {
    std::vector<std::size_t>* seen = nullptr;
    GameObject* box = nullptr;
    void onContactExit(BoxCollider2D&) override { seen->push_back(box->childCount()); }
  };
  auto& checker = exit.addComponent<Checker>();
  checker.seen = &childrenSeen;
  checker.box = &box;
  journal.clear();
  engine.removeObject(box);
  bare.frames(1);
  // The stays come before the tick, and the exits after the late tick, when the removal is carried
  // out. The child's contact ends before its parent's.
  EXPECT_EQ(journal, (std::vector<std::string>{"exit stay Box", "exit stay Probe", "exit tick",
                                               "exit late", "exit exit Probe", "exit exit Box"}));
  EXPECT_EQ(childrenSeen, (std::vector<std::size_t>{1, 1}));
}

TEST(Scenes, AReloadKeepsThePersistentObjectsFindableAndDropsTheRest) {
  BareEngine bare;
  Engine& engine = bare.engine;
  int builds = 0;
  engine.registerScene("Level", [&](Engine& e) {
    ++builds;
    GameObject& root = e.createObject("Level");
    for (int i = 0; i < 20; ++i) {
      GameObject& wall = e.createObject("Wall", &root);
      wall.setTag("UnMoveable");
      wall.setPosition(Vec3(static_cast<float>(i), 0));
      wall.addComponent<BoxCollider2D>(1.0f, 1.0f);
    }
  });
  GameObject& keeper = engine.createObject("Keeper");
  keeper.setTag("GameController");
  engine.keepAcrossLoads(keeper);
  // The level is built once here and once more by the load that the next line asks for, so the
  // reload has to clear away the first build.
  engine.loadSceneNow("Level");
  engine.loadScene("Level");
  bare.frames(1);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(engine.find("Keeper"), &keeper);
  EXPECT_EQ(engine.findWithTag("GameController"), &keeper);
  // One keeper, one root and 20 walls. Had the first build stayed, there would be 43.
  EXPECT_EQ(engine.objects().size(), 22u);
  EXPECT_EQ(engine.physics().colliderCount(), 20u);
  EXPECT_EQ(engine.findWithTag("UnMoveable")->name(), "Wall");
  // The ray reaches from -0.5 to -0.25, so it can meet only the wall at x = 0, the first child of
  // the rebuilt root.
  EXPECT_EQ(engine.physics().raycast({-0.5f, 0}, {1, 0}, 0.25f, nullptr)->object,
            engine.find("Level")->child(0));
}

// A behaviour with only a late tick of its own.
class LateOnly : public Behaviour {
 public:
  void lateTick() override { ++lateTicks; }
  int lateTicks = 0;
};

TEST(FrameLoop, BehavioursStartOnceActiveAndKeepTheTicksTheyHave) {
  BareEngine bare;
  Engine& engine = bare.engine;
  std::vector<std::string> journal;
  GameObject& waiting = engine.createObject("Waiting");
  waiting.setActive(false);
  waiting.addComponent<Recorder>(journal, "waiting");
  GameObject& doomed = engine.createObject("Doomed");
  doomed.setActive(false);
  doomed.addComponent<Recorder>(journal, "doomed");
  auto& late = engine.createObject("Late").addComponent<LateOnly>();
  bare.frames(3);
  EXPECT_EQ(late.lateTicks, 3);
  // doomed goes without ever having been active, and no entry of its own may turn up in the
  // journal afterwards.
  engine.removeObject(doomed);
  bare.frames(1);
  journal.clear();
  waiting.setActive(true);
  bare.frames(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"waiting start", "waiting tick", "waiting late",
                                               "waiting tick", "waiting late"}));
  // 3 + 1 + 2 frames: neither the removal nor the late activation cost this behaviour a tick or
  // gave it a second one.
  EXPECT_EQ(late.lateTicks, 6);
}

}  // namespace
}  // namespace platform
