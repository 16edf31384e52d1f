/*
 * Drives an engine frame by frame and checks when behaviours are called and what they can see at
 * that moment. The tests build objects, ask for a change and then advance frames, because starts,
 * routine resumes, removals and loads asked for with loadScene take effect inside a frame, not at
 * the call. Waiter and CatchingUp count their own calls, while Recorder writes its calls into a
 * journal the test owns, so their order can be compared as a list.
 */
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "support/engine_fixture.h"

namespace platform {
namespace {

using testing_support::BareEngine;
using testing_support::Recorder;

// A behaviour whose routine counts the frames until a wait ends.
class Waiter : public Behaviour {
 public:
  explicit Waiter(float seconds) : seconds_(seconds) {}
  // steps tells how far the routine got: 1 up to the first wait, 2 up to the second, 3 at the end.
  // The second wait is measured from the moment the first one ended.
  Routine wait() {
    ++steps;
    co_await waitSeconds(seconds_);
    resumedAtFrame = engine().frameCount();
    ++steps;
    co_await waitSeconds(seconds_);
    ++steps;
  }
  int steps = 0;
  std::uint64_t resumedAtFrame = 0;

 private:
  float seconds_;
};

TEST(Routines, ThirtyFramesOfASixtiethCompleteAHalfSecondWait) {
  BareEngine bare;
  bare.frames(7);  // game time no longer a round number
  auto& waiter = bare.engine.createObject("W").addComponent<Waiter>(0.5f);
  const std::uint64_t startFrame = bare.engine.frameCount();
  ASSERT_TRUE(waiter.startRoutine(waiter.wait()));
  EXPECT_EQ(waiter.steps, 1) << "the first step runs at once";
  // 29 frames make about 0.483 of the 0.5 seconds, so the wait must still hold; the 30th completes
  // it. A rounding error in adding up frame times could move the resume by a frame.
  bare.frames(29);
  EXPECT_EQ(waiter.steps, 1);
  bare.frames(1);
  EXPECT_EQ(waiter.steps, 2);
  EXPECT_EQ(waiter.resumedAtFrame, startFrame + 30);
  bare.frames(30);
  EXPECT_EQ(waiter.steps, 3);
  EXPECT_EQ(bare.engine.runningRoutineCount(), 0u);
}

TEST(Routines, WaitDoesNotEndInTheFrameItStarted) {
  BareEngine bare;
  auto& waiter = bare.engine.createObject("W").addComponent<Waiter>(0.0f);
  waiter.startRoutine(waiter.wait());
  EXPECT_EQ(waiter.steps, 1);
  bare.frames(1);
  // Only 2: the second wait of zero seconds begins in this frame and so cannot end in it either.
  EXPECT_EQ(waiter.steps, 2);
}

TEST(Routines, EndWhenTheirObjectIsDeactivatedOrStopped) {
  BareEngine bare;
  GameObject& object = bare.engine.createObject("W");
  auto& waiter = object.addComponent<Waiter>(0.1f);
  waiter.startRoutine(waiter.wait());
  object.setActive(false);
  object.setActive(true);
  // 0.1 seconds is six frames, so 20 frames would be enough for both waits if the routine were
  // still alive.
  bare.frames(20);
  EXPECT_EQ(waiter.steps, 1) << "a deactivated object's routine never resumes";

  waiter.startRoutine(waiter.wait());
  waiter.stopAllRoutines();
  bare.frames(20);
  EXPECT_EQ(waiter.steps, 2);
  EXPECT_EQ(bare.engine.runningRoutineCount(), 0u);
}

TEST(Routines, CannotStartOnAnInactiveObject) {
  BareEngine bare;
  GameObject& parent = bare.engine.createObject("Parent");
  GameObject& child = bare.engine.createObject("Child", &parent);
  auto& waiter = child.addComponent<Waiter>(0.1f);
  parent.setActive(false);
  EXPECT_FALSE(waiter.startRoutine(waiter.wait()));
  // Calling wait() only makes the routine; its body does not run until startRoutine takes it. A
  // refused routine therefore leaves no step behind.
  EXPECT_EQ(waiter.steps, 0);
}

TEST(FrameLoop, RunsThePhasesInTheirFixedOrderAndCreationOrder) {
  BareEngine bare;
  std::vector<std::string> journal;
  {
    Engine::CreationScope scope(bare.engine);
    bare.engine.createObject("A").addComponent<Recorder>(journal, "A");
    bare.engine.createObject("B").addComponent<Recorder>(journal, "B");
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"A create", "B create"}));
  journal.clear();
  bare.frames(2);
  // Each phase goes through both behaviours before the next phase begins, and start is missing
  // from the second frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"A start", "B start", "A tick", "B tick", "A late",
                                               "B late", "A tick", "B tick", "A late", "B late"}));
}

// Catches up for a given number of frames, reporting a cue in each, then lets the frames go at
// the front end's pace again.
class CatchingUp : public Behaviour {
 public:
  explicit CatchingUp(int frames) : left_(frames) {}
  void start() override { engine().setCatchingUp(true); }
  void frameTick() override {
    ++ticks;
    engine().feedback().report(Cue::Step, gameObject());
    // Reporting comes before this switch, so the cue of the last frame still falls within the
    // catching up. If left_ is 0 from the outset, the switch is never thrown.
    if (left_ > 0 && --left_ == 0) engine().setCatchingUp(false);
  }
  void onPutAway() override { ++putAways; }
  int ticks = 0;
  int putAways = 0;

 private:
  int left_;
};

TEST(FrameLoop, CatchingUpPlaysFramesBackToBackInOneCallUnheard) {
  BareEngine bare;
  auto& catching = bare.engine.createObject("Replay").addComponent<CatchingUp>(500);
  const double before = bare.engine.time();
  bare.engine.runFrame(0.25f);
  // The front end's frame, then the rest of the 500 at a sixtieth each, all in one call.
  EXPECT_EQ(catching.ticks, 500);
  EXPECT_FALSE(bare.engine.catchingUp());
  // 0.25 + 8.317 is about 8.57 seconds; 500 frames of 0.25 would have made 125.
  EXPECT_NEAR(bare.engine.time() - before, 0.25 + 499.0 / 60.0, 1e-6);
  EXPECT_TRUE(bare.engine.feedback().recent().empty());
  // Afterwards one call is one frame again, and heard.
  bare.engine.runFrame(0.25f);
  EXPECT_EQ(catching.ticks, 501);
  EXPECT_EQ(bare.engine.feedback().recent().size(), 1u);
}

TEST(FrameLoop, CatchingUpThatNeverEndsStillHandsTheFrontEndItsFrameBack) {
  BareEngine bare;
  auto& catching = bare.engine.createObject("Replay").addComponent<CatchingUp>(0);
  bare.engine.runFrame(0.25f);
  // The 1 is the front end's own frame; the constant caps the extra ones, so the call returns
  // although setCatchingUp(false) never comes.
  EXPECT_EQ(catching.ticks, 1 + Engine::kCatchUpFramesPerCall);
  EXPECT_TRUE(bare.engine.catchingUp());
  EXPECT_TRUE(bare.engine.hasPendingWork());
}

TEST(FrameLoop, PuttingAwayTellsEveryStartedBehaviourAtOnce) {
  BareEngine bare;
  // A count of 1 ends the catching up in the first tick, so frames(1) plays a single frame.
  auto& started = bare.engine.createObject("Started").addComponent<CatchingUp>(1);
  bare.frames(1);
  auto& unstarted = bare.engine.createObject("Unstarted").addComponent<CatchingUp>(1);
  bare.engine.putAway();
  EXPECT_EQ(started.putAways, 1);
  EXPECT_EQ(unstarted.putAways, 0);
}

TEST(FrameLoop, AFigurePlacedAndActivatedInAStartStartsFromWhereItWasPlaced) {
  BareEngine bare;
  std::vector<std::string> journal;
  GameObject& figure = bare.engine.createObject("Figure");
  // The figure is older than the level but inactive, so the start phase has nothing to start here
  // until the level's own start switches it on.
  figure.setActive(false);
  Vec3 seenAtStart;
  auto& recorder = figure.addComponent<Recorder>(journal, "figure");
  recorder.onStart = [&] { seenAtStart = figure.position(); };
  auto& level = bare.engine.createObject("Level").addComponent<Recorder>(journal, "level");
  level.onStart = [&] {
    figure.setPosition({3, 4});
    figure.setActive(true);
  };
  bare.frames(1);
  EXPECT_EQ(seenAtStart, (Vec3{3, 4}));
  const auto first = std::find(journal.begin(), journal.end(), "figure tick");
  const auto started = std::find(journal.begin(), journal.end(), "figure start");
  EXPECT_LT(started, first) << "started in the same start phase, before its first tick";
}

TEST(SceneGraph, ChildrenMoveAndTurnWithTheirParent) {
  BareEngine bare;
  GameObject& root = bare.engine.createObject("Root");
  GameObject& child = bare.engine.createObject("Child", &root);
  child.setLocalPosition({1, 0});
  root.setPosition({5, 5});
  root.setRotation(-90.0f);
  // The local offset (1, 0) turned by -90 degrees becomes (0, -1); added to (5, 5) that is (5, 4).
  EXPECT_EQ(child.position(), (Vec3{5, 4}));
  EXPECT_FLOAT_EQ(child.rotation(), -90.0f);
  child.setPosition({4, 5});
  // The other way round: (4, 5) lies (-1, 0) from the root, and undoing the -90 degrees turns that
  // into (0, -1).
  EXPECT_EQ(child.localPosition(), (Vec3{0, -1}));
}

TEST(SceneGraph, FindsActiveObjectsByNamePathAndTag) {
  BareEngine bare;
  GameObject& canvas = bare.engine.createObject("Canvas");
  GameObject& home = bare.engine.createObject("Home", &canvas);
  GameObject& history = bare.engine.createObject("History", &home);
  history.setTag("Panel");
  EXPECT_EQ(bare.engine.find("History"), &history);
  EXPECT_EQ(bare.engine.find("/Canvas/Home/History"), &history);
  EXPECT_EQ(bare.engine.find("/Home/History"), nullptr) << "a path starts at a root";
  EXPECT_EQ(bare.engine.findWithTag("Panel"), &history);
  // History keeps its own setting; the three lookups below miss it because an object above it is
  // inactive.
  home.setActive(false);
  EXPECT_EQ(bare.engine.find("History"), nullptr) << "inactive objects are not found";
  EXPECT_EQ(bare.engine.find("/Canvas/Home/History"), nullptr);
  EXPECT_EQ(bare.engine.findWithTag("Panel"), nullptr);
}

TEST(SceneGraph, RemovalWaitsForTheEndOfTheFrameAndHandlesNoticeIt) {
  BareEngine bare;
  std::vector<std::string> journal;
  GameObject& doomed = bare.engine.createObject("Doomed");
  auto& recorder = doomed.addComponent<Recorder>(journal, "doomed");
  const ObjectRef handle = doomed.ref();
  auto& remover = bare.engine.createObject("Remover").addComponent<Recorder>(journal, "remover");
  remover.onStart = [&] { bare.engine.removeObject(doomed); };
  (void)recorder;
  bare.frames(1);
  EXPECT_NE(std::find(journal.begin(), journal.end(), "doomed late"), journal.end())
      << "the removed object still runs the frame in which its removal was asked";
  EXPECT_EQ(handle.get(), nullptr);
  journal.clear();
  bare.frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"remover tick", "remover late"}));
}

TEST(SceneGraph, InstantiatedCopiesExistAtOnceAndAreLinkedBeforeCreation) {
  BareEngine bare;
  std::vector<std::string> journal;
  Prefab level;
  level.name = "Level";
  Prefab& marker = level.addChild({});
  marker.name = "SpawnPoint";
  marker.localPosition = {2, 3};
  Prefab& hidden = level.addChild({});
  hidden.name = "Hidden";
  hidden.active = false;
  level.components.push_back(
      [&](GameObject& object) { object.addComponent<Recorder>(journal, "level"); });
  // link writes to the same journal as the component, which lets the last check prove that linking
  // comes before the create call.
  level.link = [&](GameObject&) { journal.push_back("link"); };
  GameObject& copy = bare.engine.instantiate(level);
  ASSERT_NE(bare.engine.find("SpawnPoint"), nullptr);
  EXPECT_EQ(bare.engine.find("SpawnPoint")->position(), (Vec3{2, 3}));
  EXPECT_EQ(bare.engine.find("Hidden"), nullptr);
  // The copy of Hidden is there as the second child; only the lookup passes over it.
  EXPECT_FALSE(copy.child(1)->activeSelf());
  EXPECT_EQ(journal, (std::vector<std::string>{"link", "level create"}));
}

TEST(Scenes, ALoadTakesEffectAtTheEndOfTheFrameAndKeepsPersistentObjects) {
  BareEngine bare;
  std::vector<std::string> journal;
  int menuBuilds = 0;
  bare.engine.registerScene("Menu", [&](Engine& engine) {
    ++menuBuilds;
    engine.createObject("MenuThing").addComponent<Recorder>(journal, "menu");
  });
  bare.engine.registerScene("Level", [&](Engine& engine) {
    engine.createObject("LevelThing").addComponent<Recorder>(journal, "level");
  });
  bare.engine.loadSceneNow("Menu");
  GameObject& keeper = bare.engine.createObject("Keeper");
  bare.engine.keepAcrossLoads(keeper);
  bare.frames(1);
  journal.clear();
  bare.engine.loadScene("Level");
  EXPECT_EQ(bare.engine.sceneName(), "Menu");
  bare.frames(1);
  EXPECT_EQ(bare.engine.sceneName(), "Level");
  // The new scene is built after the old one's late tick, so its create call is the last entry of
  // the frame.
  EXPECT_EQ(journal.back(), "level create");
  EXPECT_EQ(bare.engine.find("MenuThing"), nullptr);
  EXPECT_NE(bare.engine.find("Keeper"), nullptr);
  journal.clear();
  bare.frames(1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "menu tick"), 0);
  EXPECT_EQ(menuBuilds, 1);
}

TEST(Scenes, WorkPostedFromAnotherThreadRunsBetweenFrames) {
  BareEngine bare;
  int ran = 0;
  std::thread worker([&] { bare.engine.postToMainThread([&] { ++ran; }); });
  // Once the worker has joined, the work is surely posted, so ran at 0 means that it waits for a
  // frame.
  worker.join();
  EXPECT_EQ(ran, 0);
  bare.frames(1);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace platform
