#include "menu/main_manager.h"

#include <gtest/gtest.h>

#include "boxes/block.h"
#include "support/playthrough.h"

namespace game {
namespace {

using platform::Vec3;
using testing_support::Playthrough;

MainManager& menu(Playthrough& play) {
  return *play.engine().findObjectOfType<MainManager>();
}

TEST(MainMenu, ALevelButtonStartsItsLevelAFifthOfASecondLater) {
  Playthrough play;
  play.run("start\nframes 1\nclick level.4\nframes 11");
  EXPECT_EQ(play.engine().sceneName(), "MainMenu");
  EXPECT_EQ(play.game().settings().getInt("LEVEL"), 4);
  EXPECT_EQ(play.game().settings().getInt("vsMode"), 0);
  play.frames(1);
  EXPECT_EQ(play.engine().sceneName(), "Gameplay");
  play.frames(1);
  EXPECT_EQ(play.level()->no, 4);
}

TEST(MainMenu, ATypedNumberCountsFromOne) {
  const std::pair<const char*, int> cases[] = {{"1", 0}, {"12", 11}, {"abc", 11}, {"3x", 11}};
  Playthrough play;
  play.run("start\nframes 1");
  for (const auto& [typed, level] : cases) {
    play.run(std::string("text levelnumber ") + typed);
    EXPECT_EQ(menu(play).typedLevel(), level) << typed;
  }
  play.run("text levelnumber 3\nclick load\nframes 12");
  EXPECT_EQ(play.game().settings().getInt("LEVEL"), 2);
  EXPECT_EQ(play.engine().sceneName(), "Gameplay");
}

TEST(MainMenu, VersusModeOnKeepsItsSettingWhenALevelIsChosen) {
  Playthrough play;
  play.run("start\nframes 1");
  menu(play).VsMode();
  menu(play).LoadGame(4);
  EXPECT_EQ(play.game().settings().getInt("vsMode"), 1);
  menu(play).NoVsMode();
  EXPECT_EQ(play.game().settings().getInt("vsMode"), 0);
}

TEST(MainMenu, TheMusicButtonTogglesTheSettingAndItsIndicator) {
  Playthrough play;
  play.run("start\nframes 1");
  EXPECT_FALSE(play.engine().find("MusicOff"));
  play.run("click music");
  EXPECT_EQ(play.game().settings().getInt("Music"), 1);
  EXPECT_TRUE(play.engine().find("MusicOff"));
  play.run("click music");
  EXPECT_EQ(play.game().settings().getInt("Music"), 0);
  EXPECT_FALSE(play.engine().find("MusicOff"));

  Playthrough silent;
  silent.run("settings Music=1\nstart\nframes 1");
  EXPECT_TRUE(silent.engine().find("MusicOff")) << "the menu opens showing music is off";
}

TEST(MainMenu, EscapeQuits) {
  Playthrough play;
  play.run("start\nframes 1\nkey escape\nframes 1");
  EXPECT_TRUE(play.game().services().quitRequested());
}

TEST(MainMenu, TheMenuFigureGivesTheMenuBoxAPushAndRests) {
  Playthrough play;
  play.run("start\nframes 40");
  platform::GameObject* box = play.engine().findWithTag("Moveable");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->getComponent<Block>()->MainMenu);
  EXPECT_EQ(box->position(), (Vec3{4, 0}));
  platform::GameObject* figure = play.engine().find("MenuFigure");
  ASSERT_NE(figure, nullptr);
  EXPECT_FALSE(figure->getComponent<Move>()->finish);
  EXPECT_NEAR(figure->position().x, 5.2f, 1e-4) << "stopped where the walk ended, unsnapped";
  EXPECT_EQ(play.dump()["undo"], nullptr) << "the menu keeps no history";
}

}  // namespace
}  // namespace game
