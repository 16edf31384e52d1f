// The music as the mixer plays it: with the music switched off the tune's channel stays silent
// in the menu, in a level, after a restart and after a win, and switching it on in the pause
// panel sets it playing at once. Read from SDL_mixer itself, not from the game's flags.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "front/desktop/window.h"
#include "support/playthrough.h"

namespace platform::desktop {
namespace {

// The mixer channel the tune loops on.
constexpr int kTuneChannel = 0;

class MusicInTheMixer : public ::testing::Test {
 protected:
  void SetUp() override {
    // A machine without a sound card plays through SDL's silent driver all the same.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    DesktopWindowOptions options;
    options.hidden = true;
    window_ = std::make_unique<DesktopWindow>(play_.engine(), options);
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) GTEST_SKIP() << "no audio device";
  }
  // Frames as the window runs them, each one shown (which keeps the music in step).
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      play_.frames(1);
      window_->pumpEvents();
      window_->render();
    }
  }
  void run(const std::string& script) { play_.run(script); }
  static bool tuneOnItsChannel() { return Mix_Playing(kTuneChannel) != 0; }

  testing_support::Playthrough play_;
  std::unique_ptr<DesktopWindow> window_;
};

TEST_F(MusicInTheMixer, SwitchedOffNothingPlaysInTheMenuALevelARestartOrAfterAWin) {
  ASSERT_FALSE(play_.game().levels().loadText(3, "####\n#1E#\n####\n"));
  run("settings Music=1\nstart");
  frames(30);
  EXPECT_FALSE(tuneOnItsChannel()) << "in the menu";
  run("level 3");
  frames(2);  // the load, and the level's start, which finds the music off
  for (int i = 0; i < 30; ++i) {
    frames(1);
    ASSERT_FALSE(tuneOnItsChannel()) << "in the level, frame " << i;
  }
  run("click restart");
  frames(3);
  EXPECT_FALSE(tuneOnItsChannel()) << "after a restart";
  run("key right");
  frames(10);
  ASSERT_TRUE(play_.dump()["panels"]["WinScreen"]);
  EXPECT_FALSE(tuneOnItsChannel()) << "after the win";
  run("click next");
  frames(3);
  EXPECT_FALSE(tuneOnItsChannel()) << "in the next level";
}

TEST_F(MusicInTheMixer, SwitchedOnInThePausePanelItPlaysAtOnce) {
  run("settings Music=1\nlevel 0");
  frames(5);
  ASSERT_FALSE(tuneOnItsChannel());
  run("click pause\nclick pause.music");
  frames(1);
  EXPECT_TRUE(tuneOnItsChannel());
  EXPECT_EQ(Mix_FadingChannel(kTuneChannel), MIX_FADING_IN);
  run("click pause.music");
  frames(1);
  EXPECT_TRUE(!tuneOnItsChannel() || Mix_FadingChannel(kTuneChannel) == MIX_FADING_OUT)
      << "and off again at once";
}

}  // namespace
}  // namespace platform::desktop
