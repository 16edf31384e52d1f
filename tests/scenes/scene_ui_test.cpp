// The user interface of both scenes as built: sizes that suit a finger and an eye on every canvas,
// a layout that follows a change of canvas, the pause panel's switches and the hints for keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics.h"
#include "engine/ui.h"
#include "scenes/screen_layout.h"
#include "scenes/ui_build.h"
#include "support/playthrough.h"

namespace game {
namespace {

using testing_support::Playthrough;

// The exit is one row below the figure's start, so walking right along the top row does not step
// on it and the level goes on.
constexpr const char* kRoom =
    "#####\n"
    "#1..#\n"
    "#..E#\n"
    "#####\n";

// Every text and button shown now: no text under the smallest size, no button under a finger's
// height, nothing off the canvas.
void expectReadableAndTappable(Playthrough& play, const std::string& where) {
  // Coordinates are compared in canvas units, with y growing downwards from the top edge.
  const platform::CanvasSize canvas = play.engine().canvas();
  int buttons = 0;
  for (platform::GameObject* object : play.engine().objects()) {
    const auto* rect = object->getComponent<platform::UiRect>();
    if (rect == nullptr) continue;
    // This comes before the check for activity, so text on inactive objects, such as a closed
    // panel, must meet the smallest size as well.
    if (const auto* text = object->getComponent<platform::Text>()) {
      EXPECT_GE(text->fontSize, kSmallestText) << where << ": " << object->name();
    }
    if (!object->activeInHierarchy()) continue;
    // The record-break banner waits wholly above the top edge until it slides in.
    if (rect->y + rect->h <= 0.0f) continue;
    if (object->getComponent<platform::Button>() != nullptr) {
      ++buttons;
      EXPECT_GE(rect->h, kTouchHeight) << where << ": " << object->name();
    }
    EXPECT_GE(rect->x, 0.0f) << where << ": " << object->name();
    EXPECT_GE(rect->y, 0.0f) << where << ": " << object->name();
    // The small allowance absorbs float rounding when a position and a size are added; an element
    // flush with the edge must pass.
    EXPECT_LE(rect->x + rect->w, canvas.width + 0.01f) << where << ": " << object->name();
    EXPECT_LE(rect->y + rect->h, canvas.height + 0.01f) << where << ": " << object->name();
  }
  // Without this count a screen that built no buttons would pass, since the loop would have
  // nothing to object to.
  EXPECT_GT(buttons, 3) << where;
}

TEST(SceneUi, BothScenesSuitAFingerAndAnEyeOnEveryCanvas) {
  for (const platform::CanvasSize canvas :
       {platform::CanvasSize{540, 960}, platform::CanvasSize{540, 1170},
        platform::CanvasSize{540, 1260}, platform::CanvasSize{1280, 720}}) {
    const std::string where = std::to_string(static_cast<int>(canvas.width)) + "x" +
                              std::to_string(static_cast<int>(canvas.height));
    Playthrough play;
    // The canvas is set before the level starts, so the level is built for this size, not adjusted
    // to it afterwards.
    play.run("canvas " + std::to_string(static_cast<int>(canvas.width)) + " " +
             std::to_string(static_cast<int>(canvas.height)) + "\nframes 1");
    expectReadableAndTappable(play, where + " menu");
    play.startLevel(5, "######\n#1..E#\n#2...#\n######\n");
    expectReadableAndTappable(play, where + " level");
    // With the panel open its buttons are active and are measured too, along with whatever else is
    // still active behind it.
    play.run("click pause\nframes 1");
    expectReadableAndTappable(play, where + " paused");
  }
}

// Returns the first camera among the engine's objects, or null if there is none, so callers assert
// on the result before using it. The engine keeps ownership.
platform::Camera* levelCamera(Playthrough& play) {
  for (platform::GameObject* object : play.engine().objects()) {
    if (auto* camera = object->getComponent<platform::Camera>()) return camera;
  }
  return nullptr;
}

TEST(SceneUi, ALevelLaysItselfOutAgainWhenTheCanvasChangesWithoutChangingPlay) {
  Playthrough play;
  play.startLevel(3, kRoom);
  // Moves play away from its starting state first; otherwise a level that restarted itself on a
  // change of canvas could look unchanged.
  play.run("press player1.right\nframes 5");
  const auto before = play.dump();
  // The phone turns out taller, then the window is turned to landscape.
  for (const platform::CanvasSize canvas :
       {platform::CanvasSize{540, 1170}, platform::CanvasSize{1280, 720}}) {
    // No frame is run after this call, so the new layout must be in place when it returns, and
    // play has no time to move on by itself.
    play.engine().setCanvas(canvas);
    const GameplayLayout expected = gameplayLayout(canvas);
    const platform::Camera* camera = levelCamera(play);
    ASSERT_NE(camera, nullptr);
    // The extra parentheses keep the macro from splitting the braced Rect at its commas. Equality
    // is exact, so the scene has to use the very numbers gameplayLayout returns.
    EXPECT_EQ((Rect{camera->viewportX, camera->viewportY, camera->viewportW, camera->viewportH}),
              expected.board);
    const auto* home = play.engine().find("Home")->getComponent<platform::UiRect>();
    EXPECT_EQ((Rect{home->x, home->y, home->w, home->h}), expected.home);
    // The up button is found by position: it must stay the first child of Controls1.
    const auto* up = play.engine().find("Controls1")->child(0)->getComponent<platform::UiRect>();
    EXPECT_EQ((Rect{up->x, up->y, up->w, up->h}), expected.up);
  }
  const auto after = play.dump();
  // Only the figures and the level are compared, not the whole dump.
  EXPECT_EQ(after["figures"], before["figures"]);
  EXPECT_EQ(after["level"], before["level"]);
}

TEST(SceneUi, ALevelStartedOnATallCanvasFillsItsBoard) {
  Playthrough play;
  // Here the tall canvas is there before the level is built, so this covers the first layout,
  // where the test above covers a later change.
  play.run("canvas 540 1170\nframes 1");
  play.startLevel(3, kRoom);
  const platform::Camera* camera = levelCamera(play);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ((Rect{camera->viewportX, camera->viewportY, camera->viewportW, camera->viewportH}),
            gameplayLayout({540, 1170}).board);
}

Rect viewportOf(const platform::Camera& camera) {
  return {camera.viewportX, camera.viewportY, camera.viewportW, camera.viewportH};
}

// The named object must exist and have a UiRect, as neither is checked; a test that expects an
// object to be gone asks find instead.
Rect placeOf(Playthrough& play, const char* name) {
  const auto* rect = play.engine().find(name)->getComponent<platform::UiRect>();
  return {rect->x, rect->y, rect->w, rect->h};
}

TEST(SceneUi, AHintHasItsBandAboveTheBoardAndTheBoardStaysWhenItGoes) {
  // The third canvas also sets the third member, 568/960 or about 0.59. The same canvas goes to
  // setCanvas and to gameplayLayout, so the expected places take it into account.
  for (const platform::CanvasSize canvas :
       {platform::CanvasSize{540, 960}, platform::CanvasSize{1280, 720},
        platform::CanvasSize{540, 960, 568.0f / 960.0f}}) {
    Playthrough play;
    play.run("start\nframes 1");
    play.engine().setCanvas(canvas);
    // The hint stands in a header above the map, parted from it by a line of three dashes.
    play.startLevel(3, std::string("hint: Walk right\n---\n") + kRoom);
    // Asks for the layout with the hint's band set aside. The same expected board serves after the
    // hint has gone, so a board that grew into the freed band would fail.
    const GameplayLayout expected = gameplayLayout(canvas, {.hint = true});
    ASSERT_NE(levelCamera(play), nullptr);
    EXPECT_EQ(viewportOf(*levelCamera(play)), expected.board);
    EXPECT_EQ(placeOf(play, "Board"), expected.board) << "a swipe works where the board is";
    EXPECT_EQ(placeOf(play, "Hint"), expected.hint);
    // Touching is allowed: the band may end exactly where the board begins.
    EXPECT_LE(expected.hint.bottom(), expected.board.y);
    play.run("key right\nframes 20");
    ASSERT_EQ(play.engine().find("Hint"), nullptr) << "gone with the first step";
    EXPECT_EQ(viewportOf(*levelCamera(play)), expected.board) << "the board stays where it was";
  }
}

TEST(PausePanel, OffersResumeRestartHomeAndTheTwoSwitches) {
  Playthrough play;
  play.startLevel(3, kRoom);
  play.run("click pause\nframes 1");
  const auto buttons = play.dump()["buttons"];
  for (const char* id : {"resume", "pause.restart", "pause.home", "pause.music", "pause.sound"}) {
    EXPECT_TRUE(buttons[id]["shown"]) << id;
  }
  // Restart closes the panel, so the steps after it must pause again before they can click
  // pause.home, which is on that panel.
  play.run("click pause.restart\nframes 1");
  EXPECT_EQ(play.dump()["scene"], "Gameplay");
  EXPECT_FALSE(play.dump()["panels"]["PausePanel"]) << "a fresh level";
  play.run("frames 1\nclick pause\nframes 1\nclick pause.home\nframes 1");
  EXPECT_EQ(play.dump()["scene"], "MainMenu");
}

TEST(VibrationSwitch, OnlyWhereThePhoneVibratesTheMenuAndThePausePanelOfferOneThatSaysItsState) {
  for (const bool vibrates : {false, true}) {
    Playthrough play;
    // Set before the menu starts, so the menu is built knowing whether the phone vibrates.
    play.game().services().setCanVibrate(vibrates);
    play.run("start\nframes 1");
    // A button missing from the dump and one that is there but hidden both count as not shown.
    // Asking contains first avoids reading an entry that does not exist.
    const auto shown = [&play](const char* id) {
      return play.dump()["buttons"].contains(id) && play.dump()["buttons"][id]["shown"] == true;
    };
    EXPECT_EQ(shown("vibration"), vibrates);
    if (!vibrates) {
      play.startLevel(3, kRoom);
      play.run("click pause\nframes 1");
      EXPECT_FALSE(shown("pause.vibration"));
      continue;
    }
    // Looks up the object by its name in the scene, while clicks and the dump use the button's id:
    // PauseVibration here is pause.vibration there.
    const auto label = [&play](const char* name) {
      return play.engine().find(name)->getComponent<platform::Button>()->label;
    };
    // On by default; a click turns it off, stored as the sound switch is.
    EXPECT_EQ(label("VibrationSwitch"), "Vibration on");
    play.run("click vibration\nframes 1");
    // The stored number says that the switch is off: 1 after the click that turns vibration off, 0
    // after the click that turns it on again.
    EXPECT_EQ(play.dump()["settings"]["Vibration"], 1);
    EXPECT_EQ(label("VibrationSwitch"), "Vibration off");
    EXPECT_TRUE(play.engine().find("VibrationSwitchOff")->activeInHierarchy());
    play.startLevel(3, kRoom);
    play.run("click pause\nframes 1");
    ASSERT_TRUE(shown("pause.vibration"));
    // The panel was never clicked, so it can only know this state from the setting the menu
    // stored.
    EXPECT_EQ(label("PauseVibration"), "Vibration off");
    play.run("click pause.vibration\nframes 1");
    EXPECT_EQ(play.dump()["settings"]["Vibration"], 0);
    EXPECT_EQ(label("PauseVibration"), "Vibration on");
  }
}

// Null if the object is missing or has no audio source. Each call searches again, so no test holds
// on to a source across a restart or a change of scene.
platform::AudioSource* sourceOn(Playthrough& play, const char* object) {
  platform::GameObject* found = play.engine().find(object);
  return found ? found->getComponent<platform::AudioSource>() : nullptr;
}

TEST(PausePanel, TheMusicSwitchStopsTheMusicAtOnceAndHoldsForTheNextLevel) {
  Playthrough play;
  play.startLevel(3, kRoom);
  ASSERT_TRUE(sourceOn(play, "Sound")->enabled);
  play.run("click pause\nframes 1\nclick pause.music\nframes 1");
  // As with vibration, 1 stands for off.
  EXPECT_EQ(play.dump()["settings"]["Music"], 1);
  EXPECT_FALSE(sourceOn(play, "Sound")->enabled) << "silent at once";
  EXPECT_TRUE(play.engine().find("PauseMusicOff")->activeInHierarchy());
  // The restart builds a new level within the same playthrough, so the music can stay silent only
  // if the new level reads the stored setting.
  play.run("click pause.restart\nframes 2");
  EXPECT_FALSE(sourceOn(play, "Sound")->enabled) << "and in the next level";
  play.run("click pause\nframes 1");
  EXPECT_TRUE(play.engine().find("PauseMusicOff")->activeInHierarchy());
  play.run("click pause.music\nframes 1");
  EXPECT_EQ(play.dump()["settings"]["Music"], 0);
  EXPECT_TRUE(sourceOn(play, "Sound")->enabled);
  EXPECT_FALSE(play.engine().find("PauseMusicOff"));
}

TEST(SoundSwitch, SwitchesTheSoundsOfPlayInTheMenuAndThePausePanelUnderItsOwnKey) {
  Playthrough play;
  play.run("start\nframes 1");
  EXPECT_TRUE(sourceOn(play, "Effects")->enabled);
  EXPECT_EQ(sourceOn(play, "Effects")->clip, platform::kEffectsClip);
  EXPECT_FALSE(play.engine().find("SoundOff"));
  play.run("click sound\nframes 1");
  EXPECT_EQ(play.dump()["settings"][ui::kSoundKey], 1);
  // A setting that was never switched has no entry at all, and its sound is on by default.
  EXPECT_FALSE(play.dump()["settings"].contains("Music")) << "the music keeps its own key";
  EXPECT_FALSE(sourceOn(play, "Effects")->enabled);
  EXPECT_TRUE(play.engine().find("SoundOff"));
  // The level starts with the sounds off, and its pause panel says so and switches them on.
  play.startLevel(3, kRoom);
  // Play sounds and music have separate sources, Effects and Sound. Checking both shows that the
  // sound switch silences the first and leaves the second running.
  EXPECT_FALSE(sourceOn(play, "Effects")->enabled);
  EXPECT_TRUE(sourceOn(play, "Sound")->enabled) << "the music is not touched";
  play.run("click pause\nframes 1");
  EXPECT_TRUE(play.engine().find("PauseSoundOff"));
  play.run("click pause.sound\nframes 1");
  EXPECT_EQ(play.dump()["settings"][ui::kSoundKey], 0);
  EXPECT_TRUE(sourceOn(play, "Effects")->enabled);
  EXPECT_FALSE(play.engine().find("PauseSoundOff"));
}

TEST(Switches, SayTheirStateOnTheButtonInTheMenuAndOnThePausePanel) {
  struct Case {
    const char* button;
    const char* key;
    const char* on;
    const char* off;
    // Chooses the screen that has the button: the pause panel of a level if true, the menu if
    // false.
    bool inLevel;
  };
  const Case cases[] = {{"music", "Music", "Music on", "Music off", false},
                        {"sound", "Sound", "Sound on", "Sound off", false},
                        {"pause.music", "Music", "Music on", "Music off", true},
                        {"pause.sound", "Sound", "Sound on", "Sound off", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // A new playthrough for each case, because the menu and the panel share their keys: Music left
    // at 1 by the "music" case would make "pause.music" start at "Music off".
    Playthrough play;
    // Called twice per case. The second call builds the screen anew, so the label it then shows
    // must come from the stored setting and not from the earlier click.
    const auto open = [&] {
      if (c.inLevel) {
        play.startLevel(3, kRoom);
        play.run("click pause\nframes 1");
      } else {
        play.run("start\nframes 1");
      }
    };
    const auto label = [&] { return play.dump()["buttons"][c.button]["label"]; };
    open();
    EXPECT_EQ(label(), c.on);
    play.run(std::string("click ") + c.button + "\nframes 1");
    // For "pause.music" the label goes from "Music on" to "Music off" with 1 stored, stays "Music
    // off" when the panel is opened again, and returns to "Music on" with the second click.
    EXPECT_EQ(play.dump()["settings"][c.key], 1);
    EXPECT_EQ(label(), c.off);
    // Opened again with the setting stored, the button says so from the start.
    open();
    EXPECT_EQ(label(), c.off);
    play.run(std::string("click ") + c.button + "\nframes 1");
    EXPECT_EQ(label(), c.on);
  }
}

TEST(KeyHints, OnlyTheHintsThatNameKeysWaitForAKeyboard) {
  Playthrough play;
  play.run("start\nframes 1");
  std::vector<std::string> keyboardOnly;
  const auto collect = [&] {
    for (platform::GameObject* object : play.engine().objects()) {
      const auto* text = object->getComponent<platform::Text>();
      // Activity is not checked, so "Esc resumes" is found although the level was never paused.
      if (text != nullptr && text->keyboardOnly) keyboardOnly.push_back(text->text);
    }
  };
  collect();
  play.startLevel(3, kRoom);
  collect();
  // The exact list, menu first and then level, also fails if some other text in either scene is
  // marked as being for keyboards only.
  EXPECT_EQ(keyboardOnly, (std::vector<std::string>{"Esc quits", "Esc resumes"}));
  EXPECT_FALSE(play.engine().input().keyboardInUse()) << "the headless game has no keyboard";
}

TEST(KeyHints, AGameThatCannotQuitOffersNoKeyToQuit) {
  // A page in a browser tab has nowhere to quit to, so its menu says nothing of Escape.
  Playthrough play;
  // Has to come before the menu starts, since the menu decides while it is built whether to offer
  // the hint.
  play.game().services().setCanQuit(false);
  play.run("start\nframes 1");
  // Inactive objects are searched as well, so a hint that was built but hidden would fail too.
  for (platform::GameObject* object : play.engine().objects()) {
    const auto* text = object->getComponent<platform::Text>();
    if (text != nullptr) {
      EXPECT_NE(text->text, "Esc quits");
    }
  }
}

}  // namespace
}  // namespace game
