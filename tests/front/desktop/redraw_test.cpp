// The window draws a frame only when the picture would change: the digest of what the renderer
// reads changes with every change a player could see, and with nothing else that matters; the
// window itself draws at rest only when asked to, and every frame while the clock shows.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "front/desktop/scene_queries.h"
#include "front/desktop/window.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "support/engine_fixture.h"
#include "support/playthrough.h"

namespace platform::desktop {
namespace {

using testing_support::BareEngine;

// A little scene with something of every kind the renderer draws.
struct DrawnScene {
  DrawnScene() {
    Engine& engine = bare.engine;
    GameObject& view = engine.createObject("View");
    camera = &view.addComponent<Camera>();
    hurdle = &engine.createObject("Hurdle");
    hurdle->setPosition({2, 2});
    arm = &engine.createObject("Arm", hurdle);
    arm->setLocalPosition({1, 0});
    armSprite = &arm->addComponent<Sprite>();
    armSprite->shape = SpriteShape::HurdleArm;
    box = &engine.createObject("Box");
    box->addComponent<Sprite>().shape = SpriteShape::Box;
    GameObject& look = engine.createObject("Sprite", box);
    animation = &engine.createObject("Animation", &look).addComponent<Animator>();
    GameObject& steps = engine.createObject("Steps");
    steps.addComponent<UiRect>(0.0f, 0.0f, 100.0f, 40.0f);
    stepText = &steps.addComponent<Text>();
    GameObject& arrow = engine.createObject("Arrow");
    arrow.addComponent<UiRect>(0.0f, 100.0f, 80.0f, 80.0f);
    button = &arrow.addComponent<Button>();
    GameObject& typing = engine.createObject("Field");
    typing.addComponent<UiRect>(0.0f, 200.0f, 200.0f, 60.0f);
    field = &typing.addComponent<TextField>();
    panel = &engine.createObject("Panel");
    panel->addComponent<UiRect>(0.0f, 0.0f, 540.0f, 960.0f);
    panel->addComponent<Panel>();
  }
  std::uint64_t digest() const { return pictureSignature(bare.engine, nullptr, false); }

  BareEngine bare;
  Camera* camera = nullptr;
  GameObject* hurdle = nullptr;
  GameObject* arm = nullptr;
  Sprite* armSprite = nullptr;
  GameObject* box = nullptr;
  Animator* animation = nullptr;
  Text* stepText = nullptr;
  Button* button = nullptr;
  TextField* field = nullptr;
  GameObject* panel = nullptr;
};

struct SeenChange {
  const char* what;
  std::function<void(DrawnScene&)> change;
};

TEST(PictureSignature, ChangesWithEverythingAPlayerCanSee) {
  const SeenChange changes[] = {
      {"an arm swings because its hurdle turns", [](DrawnScene& s) { s.hurdle->setRotation(-45); }},
      {"a box slides",
       [](DrawnScene& s) {
         s.box->setPosition({0.25f, 0});
       }},
      {"a sprite's colour",
       [](DrawnScene& s) {
         s.armSprite->colour = {1, 0, 0, 1};
       }},
      {"a sprite's drawing order", [](DrawnScene& s) { s.armSprite->sortingOrder = 3; }},
      {"a box sinks (its model's animation)",
       [](DrawnScene& s) { s.animation->setBool("Turn", true); }},
      {"the step count", [](DrawnScene& s) { s.stepText->text = "1"; }},
      {"a button held down", [](DrawnScene& s) { s.button->press(); }},
      {"a button no longer interactable", [](DrawnScene& s) { s.button->interactable = false; }},
      {"typing", [](DrawnScene& s) { s.field->setText("4"); }},
      {"a panel hidden", [](DrawnScene& s) { s.panel->setActive(false); }},
      {"the camera's view",
       [](DrawnScene& s) {
         s.camera->worldMax = {9, 9};
       }},
      {"an object created", [](DrawnScene& s) { s.bare.engine.createObject("New"); }},
      {"the keyboard put away (hints that name keys hide)",
       [](DrawnScene& s) {
         s.bare.engine.input().setKeyboardInUse(!s.bare.engine.input().keyboardInUse());
       }},
  };
  for (const SeenChange& c : changes) {
    DrawnScene scene;
    const std::uint64_t before = scene.digest();
    EXPECT_EQ(scene.digest(), before) << "the same scene, the same digest";
    c.change(scene);
    EXPECT_NE(scene.digest(), before) << c.what;
  }
}

TEST(PictureSignature, StaysWhileFramesChangeNothingOnScreen) {
  DrawnScene scene;
  scene.bare.frames(2);
  const std::uint64_t before = scene.digest();
  scene.bare.frames(30);
  // Setting what is already there, or changing what is not drawn, is no change.
  scene.box->setPosition(scene.box->position());
  scene.animation->setBool("Turn", false);
  scene.stepText->text = "";
  scene.box->addComponent<BoxCollider2D>(1.0f, 1.0f).setSize(0.5f, 0.5f);
  EXPECT_EQ(scene.digest(), before);
  EXPECT_NE(pictureSignature(scene.bare.engine, &scene.field->gameObject(), false), before)
      << "focusing a field shows its frame";
  EXPECT_NE(pictureSignature(scene.bare.engine, nullptr, true), before) << "the caret";
}

TEST(PictureSignature, TheCaretBlinksOnRealTime) {
  EXPECT_TRUE(caretShownAt(0));
  EXPECT_TRUE(caretShownAt(1599));
  EXPECT_FALSE(caretShownAt(600));
  EXPECT_FALSE(caretShownAt(2999));
  EXPECT_EQ(millisecondsUntilCaretBlinks(100), 500u);
  EXPECT_EQ(millisecondsUntilCaretBlinks(700), 300u);
  EXPECT_EQ(millisecondsUntilCaretBlinks(5600), 400u);
}

// The game in a hidden window under the offscreen driver, driven by the script driver's commands.
class WindowRedraw : public ::testing::Test {
 protected:
  WindowRedraw() : window_(std::make_unique<DesktopWindow>(play_.engine(), hiddenWindow())) {}
  static DesktopWindowOptions hiddenWindow() {
    DesktopWindowOptions options;
    options.hidden = true;
    options.music = false;
    return options;
  }
  void run(const std::string& line) { play_.run(line); }
  // Runs frames, as the window's loop does, and counts those drawn; the loop's clock goes on by
  // a frame's time each.
  int framesDrawn(int frames) {
    int drawn = 0;
    for (int i = 0; i < frames; ++i) {
      play_.frames(1);
      window_->pumpEvents();
      loopSeconds_ += 1.0 / 60.0;
      if (window_->renderIfChanged(loopSeconds_) == Redraw::Drawn) ++drawn;
    }
    return drawn;
  }
  double loopSeconds_ = 100.0;

  testing_support::Playthrough play_;
  std::unique_ptr<DesktopWindow> window_;
};

TEST_F(WindowRedraw, AMenuAtRestIsNotDrawnAgainUntilSomethingChanges) {
  run("start");
  EXPECT_GT(framesDrawn(120), 10) << "the figure's little push is drawn as it moves";
  EXPECT_EQ(framesDrawn(60), 0) << "then nothing moves";
  EXPECT_FALSE(window_->pictureFollowsClock());
  EXPECT_FALSE(play_.engine().hasPendingWork());
  run("press level.0");
  EXPECT_EQ(framesDrawn(1), 1) << "the held button sinks at once";
  EXPECT_EQ(framesDrawn(5), 0);
  // The window asks for painting (as when it is uncovered): drawn even though nothing changed.
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(window_->sdlWindow());
  SDL_PushEvent(&exposed);
  EXPECT_EQ(framesDrawn(1), 1);
}

TEST_F(WindowRedraw, ALevelAtRestIsDrawnAtACalmPaceAndAWalkAtEveryFrame) {
  run("level 0");
  framesDrawn(30);
  EXPECT_TRUE(window_->pictureFollowsClock()) << "the exit glows";
  ASSERT_TRUE(window_->pictureIsCalm()) << "nothing moves but the clock and the exit's glow";
  // The clock counts every frame, but a calm picture is drawn about ten times a second.
  const int calm = framesDrawn(60);
  EXPECT_GE(calm, 8);
  EXPECT_LE(calm, 10);
  EXPECT_TRUE(window_->pictureIsCalm());

  // A key pressed ends the calm at once, before its frame has run.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_RIGHT;
  key.key.windowID = SDL_GetWindowID(window_->sdlWindow());
  SDL_PushEvent(&key);
  window_->pumpEvents();
  EXPECT_FALSE(window_->pictureIsCalm());
  // The figure walks along the corridor while the key is held: every frame is drawn.
  EXPECT_EQ(framesDrawn(40), 40);
  EXPECT_FALSE(window_->pictureIsCalm());
  key.type = SDL_KEYUP;
  SDL_PushEvent(&key);
  framesDrawn(60);
  EXPECT_TRUE(window_->pictureIsCalm()) << "at rest again at the corridor's end";
  EXPECT_GT(play_.figure(1)->position().x, 3.0f) << "it walked";
}

TEST_F(WindowRedraw, ABoxThatHasSunkLetsTheLevelComeToRest) {
  play_.startLevel(3, "#######\n#1a~..#\n#....E#\n#######\n");
  run("key right");  // the box slides onto the water and sinks
  framesDrawn(20);
  EXPECT_FALSE(window_->pictureIsCalm()) << "it is still going down";
  framesDrawn(60);
  EXPECT_TRUE(window_->pictureIsCalm()) << "once it lies as floor it looks the same from then on";
}

TEST_F(WindowRedraw, AKeyHoldingAnArrowKeepsTheGameAwake) {
  run("level 1");
  play_.frames(720);  // past the level's opening routines
  EXPECT_FALSE(play_.engine().hasPendingWork());
  run("keydown up");  // the figure stands against the wall above it
  play_.frames(60);
  EXPECT_TRUE(play_.engine().hasPendingWork());
  run("keyup up");
  play_.frames(60);
  EXPECT_FALSE(play_.engine().hasPendingWork());
}

TEST_F(WindowRedraw, WorkPostedFromAnotherThreadWakesTheWindow) {
  run("start");
  framesDrawn(120);
  std::thread([this] { play_.engine().postToMainThread([] {}); }).join();
  EXPECT_TRUE(play_.engine().hasPendingWork());
  SDL_Event event;
  EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 1)
      << "a waiting window is woken by an event";
  framesDrawn(1);
  EXPECT_FALSE(play_.engine().hasPendingWork());
}

}  // namespace
}  // namespace platform::desktop
