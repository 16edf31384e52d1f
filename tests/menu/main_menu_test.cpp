/*
 * Plays short scripted sessions of the main menu and checks the scene, the stored settings, the
 * objects on screen and the dumped state afterwards. A test hands Playthrough a script that starts
 * the game, clicks or types and lets frames pass, or it calls MainManager directly through menu().
 * A chosen level goes into the settings first and the scene changes only twelve frames later, so
 * the number of frames in a script is part of what is checked. Stored levels count from 0, while
 * the numbers a player types count from 1. Results carry over within one Playthrough, so steps
 * that share one depend on their order.
 */
#include "menu/main_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "boxes/block.h"
#include "game/grid.h"
#include "engine/ui.h"
#include "support/playthrough.h"
#include "versus/versus.h"

namespace game {
namespace {

using platform::Vec3;
using testing_support::json;
using testing_support::Playthrough;

// Needs the menu scene to be running, since the result of the search is dereferenced at once. The
// manager is looked up anew on each call, so no reference is kept across a scene change.
MainManager& menu(Playthrough& play) {
  return *play.engine().findObjectOfType<MainManager>();
}

// At 60 frames a second a fifth of a second is 12 frames: after 11 the menu is still up, and the
// twelfth brings the new scene. LEVEL and vsMode are already stored during the wait.
TEST(MainMenu, ALevelButtonStartsItsLevelAFifthOfASecondLater) {
  Playthrough play;
  play.run("start\nframes 1\nclick level.4\nframes 11");
  EXPECT_EQ(play.engine().sceneName(), "MainMenu");
  EXPECT_EQ(play.game().settings().getInt("LEVEL"), 4);
  EXPECT_EQ(play.game().settings().getInt("vsMode"), 0);
  play.frames(1);
  EXPECT_EQ(play.engine().sceneName(), "Gameplay");
  // The scene has changed by now, but the level is read only after one more frame.
  play.frames(1);
  EXPECT_EQ(play.level()->no, 4);
}

TEST(MainMenu, ATypedNumberCountsFromOne) {
  // The cases share one menu and depend on their order: "abc" and "3x" expect 11 because "12" was
  // the last entry that could be read. "3x" must not pass as 3.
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

// Keeps the number read from the field apart from the decision to start. Unreadable text leaves
// the earlier number in place, and a number too large or too small is held at the limit of int,
// yet neither may start a level.
TEST(MainMenu, EveryTypedTextGivesADefinedLevelNumberAndOnlyALevelTheGameHasStarts) {
  constexpr int kLowest = std::numeric_limits<int>::min();
  constexpr int kHighest = std::numeric_limits<int>::max();
  constexpr int kBefore = 4;  // "5" typed first
  struct Case {
    const char* typed;
    // Held within int after 1 is taken off: "2147483648" gives exactly the highest int and
    // "2147483649" stays there, while "-2147483647" gives exactly the lowest and "-2147483648"
    // stays there.
    int level;   // the typed level number, counted from 0
    // Not the same as a usable level number: "abc" leaves 4, a level the game has, and still must
    // not start it.
    bool plays;  // it names a level the game has, which Play starts
  };
  const Case cases[] = {
      {"1", 0, true},
      {"10", 9, true},
      {"0", -1, false},
      {"-1", -2, false},
      {"2147483647", kHighest - 1, false},
      {"2147483648", kHighest, false},
      {"2147483649", kHighest, false},
      {"99999999999999999999999999", kHighest, false},
      {"-2147483647", kLowest, false},
      {"-2147483648", kLowest, false},
      {"-2147483649", kLowest, false},
      {"-99999999999999999999999999", kLowest, false},
      {"007", 6, true},
      {"", kBefore, false},
      {"abc", kBefore, false},
      {"3x", kBefore, false},
      {"-", kBefore, false},
      {"+3", kBefore, false},
      {" 3", kBefore, false},
      {"3 ", kBefore, false},
      {"0x10", kBefore, false},
      {"1e3", kBefore, false},
      {"--1", kBefore, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.typed + "'");
    Playthrough play;
    // LEVEL=8 is a marker that no case would store, so a refused entry that wrote the setting
    // would show. Typing 5 first leaves 4 as the number that unreadable text has to keep.
    play.run("settings LEVEL=8\nstart\nframes 1\ntext levelnumber 5");
    platform::GameObject* field = play.engine().find("LevelNumber");
    ASSERT_NE(field, nullptr);
    // Set on the component so that leading and trailing spaces and the empty text arrive
    // unchanged; the cases " 3" and "3 " depend on it.
    field->getComponent<platform::TextField>()->setText(c.typed);
    EXPECT_EQ(menu(play).typedLevel(), c.level);
    // Two frames more than the start delay, so a start that should not happen would have shown by
    // now.
    play.run("click load\nframes 14");
    const json state = play.dump();
    if (c.plays) {
      EXPECT_EQ(state["scene"], "Gameplay");
      EXPECT_EQ(play.game().settings().getInt("LEVEL"), c.level);
      continue;
    }
    // Anything else starts nothing, stores nothing and says under the field what to type.
    EXPECT_EQ(state["scene"], "MainMenu");
    EXPECT_EQ(play.game().settings().getInt("LEVEL"), 8);
    EXPECT_EQ(state["menu"]["levelHint"], menu(play).levelHintText());
    for (const auto& line : state["log"]) {
      EXPECT_EQ(line.get<std::string>().find("does not exist"), std::string::npos) << line;
    }
  }
}

// Runs the refused entries one after another in the same menu, so the hint has to hold through
// repeated failures and give way only to a new entry.
TEST(MainMenu, TheLineUnderTheFieldSaysWhatToTypeUntilTheNextEntry) {
  Playthrough play;
  play.run("settings LEVEL=7\nstart\nframes 1");
  const std::vector<int> numbers = play.game().levels().numbers();
  ASSERT_FALSE(numbers.empty());
  // Levels count from 0 and typed numbers from 1: with levels 0 to 9 the last number to type is
  // 10, and 11 is the first one past the end.
  const std::string last = std::to_string(numbers.back() + 1);
  const std::string hint = "Type a level from 1 to " + last;
  const std::string past = std::to_string(numbers.back() + 2);
  // Four ways to fail: nothing typed, a number with letters after it, a digit outside ASCII, which
  // is two bytes in UTF-8, and a well-formed number one past the last level.
  const std::vector<std::string> typed = {"", "3abc", "\xd9\xa3" /* an Arabic three */, past};
  for (const std::string& entry : typed) {
    play.run("text levelnumber " + entry);
    // The driver's text command trims the words before the value; set it as typed.
    for (platform::GameObject* object : play.engine().objects()) {
      if (auto* field = object->getComponent<platform::TextField>()) field->setText(entry);
    }
    play.run("click load\nframes 14");
    const json state = play.dump();
    EXPECT_EQ(state["scene"], "MainMenu") << "'" << entry << "'";
    EXPECT_EQ(state["menu"]["levelHint"], hint) << "'" << entry << "'";
    EXPECT_EQ(state["settings"]["LEVEL"], 7) << "'" << entry << "'";
    EXPECT_TRUE(play.engine().find("LevelHint")) << entry;
    for (const auto& line : state["log"]) {
      EXPECT_EQ(line.get<std::string>().find("does not exist"), std::string::npos) << line;
    }
  }
  // A new entry takes the line back; one that names a level starts it.
  play.run("text levelnumber " + last);
  EXPECT_FALSE(play.engine().find("LevelHint"));
  play.run("click load\nframes 14");
  EXPECT_EQ(play.engine().sceneName(), "Gameplay");
  EXPECT_EQ(play.game().settings().getInt("LEVEL"), numbers.back());
}

// A negative number can be loaded as a level, so the menu has to cope with one when it lays out
// its buttons. In integer division by ten -2 gives 0 and -13 gives -1, so the pair covers a number
// that would fall into the first group and one that would fall before it.
TEST(MainMenu, ALevelWithANegativeNumberHasNoButtonAndBreaksNothing) {
  Playthrough play;
  ASSERT_FALSE(play.game().levels().loadText(-2, "#1E#\n"));
  ASSERT_FALSE(play.game().levels().loadText(-13, "#1E#\n"));
  play.run("start\nframes 2");
  EXPECT_EQ(play.engine().sceneName(), "MainMenu");
  EXPECT_FALSE(play.engine().find("Level-2"));
  EXPECT_FALSE(play.engine().find("Level-13"));
  EXPECT_TRUE(play.engine().find("Level0")) << "the shipped levels are still offered";
}

// The typed form of the last level is 2147483648, one more than an int holds, so both the
// placeholder and the hint must work it out in a wider type.
TEST(MainMenu, TheLastLevelAnIntCanNameIsShownWithoutOverflow) {
  Playthrough play;
  const int last = std::numeric_limits<int>::max();
  ASSERT_FALSE(play.game().levels().loadText(last, "#1E#\n"));
  play.run("start\nframes 1");
  const platform::GameObject* field = play.engine().find("LevelNumber");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->getComponent<platform::TextField>()->placeholder, "1 to 2147483648");
  EXPECT_EQ(menu(play).levelHintText(), "Type a level from 1 to 2147483648");
  // 2147483649 is held at the same level number as 2147483648, and that level now exists. The
  // refusal therefore cannot rest on typedLevel() alone. It comes first because the menu must
  // still be open for the entry that does start.
  play.run("text levelnumber 2147483649\nclick load\nframes 14");
  EXPECT_EQ(play.engine().sceneName(), "MainMenu") << "past the largest int is no level";
  play.run("text levelnumber 2147483648\nclick load\nframes 14");
  EXPECT_EQ(play.engine().sceneName(), "Gameplay");
  EXPECT_EQ(play.game().settings().getInt("LEVEL"), last);
}

// Calls the manager directly and lets no frame pass after LoadGame, so only the stored setting is
// checked and not the start that would follow.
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
  // The setting counts the other way round from its name: 1 means the music is off, and 0, also
  // the value before the first click, means it is on.
  EXPECT_EQ(play.game().settings().getInt("Music"), 1);
  EXPECT_TRUE(play.engine().find("MusicOff"));
  play.run("click music");
  EXPECT_EQ(play.game().settings().getInt("Music"), 0);
  EXPECT_FALSE(play.engine().find("MusicOff"));

  // A second game starts with the setting already stored, to show that the indicator follows the
  // setting when the menu opens and not just the click.
  Playthrough silent;
  silent.run("settings Music=1\nstart\nframes 1");
  EXPECT_TRUE(silent.engine().find("MusicOff")) << "the menu opens showing music is off";
}

// The two switch buttons take turns: the one on screen is the one that can be pressed next, so
// vs.off showing means versus is on. The series buttons appear only along with it.
TEST(MainMenu, TheVersusSwitchShowsItsStateAndKeepsVersusForAChosenLevel) {
  Playthrough play;
  play.run("start\nframes 1\nclick vs.on");
  json state = play.dump();
  EXPECT_TRUE(state["menu"]["vsMode"]);
  EXPECT_EQ(state["settings"]["vsMode"], 1);
  EXPECT_FALSE(state["buttons"]["vs.on"]["shown"]);
  EXPECT_TRUE(state["buttons"]["vs.off"]["shown"]) << "the switch shows that versus is on";
  for (const char* series : {"best3", "best5", "best7", "best9"}) {
    EXPECT_TRUE(state["buttons"][series]["shown"]) << series;
  }
  play.run("click level.4\nframes 12");
  EXPECT_EQ(play.game().settings().getInt("vsMode"), 1);
  EXPECT_EQ(play.game().settings().getInt("LEVEL"), 4);

  // Switching on and off again needs a fresh menu, as the first one has left for the level.
  Playthrough twice;
  twice.run("start\nframes 1\nclick vs.on\nclick vs.off");
  state = twice.dump();
  EXPECT_FALSE(state["menu"]["vsMode"]);
  EXPECT_EQ(state["settings"]["vsMode"], 0);
  EXPECT_TRUE(state["buttons"]["vs.on"]["shown"]);
  EXPECT_FALSE(state["buttons"]["vs.off"]["shown"]);
  EXPECT_FALSE(state["buttons"]["best3"]["shown"]);
}

TEST(MainMenu, TheSeriesButtonsDoNothingWhileVersusIsOff) {
  Playthrough play;
  // Twenty frames outlast the twelve of a level start, so a series begun by mistake would have
  // changed the scene.
  play.run("start\nframes 1\nclick best3\nframes 20");
  const json state = play.dump();
  EXPECT_EQ(state["versus"]["turns"], 0);
  EXPECT_TRUE(state["versus"]["levelsNo"].empty());
  EXPECT_EQ(state["scene"], "MainMenu");
}

// Presses each series button 1000 times and counts which of the five rows it draws. The fixed seed
// makes the counts the same on each run.
TEST(MainMenu, EachSeriesButtonDrawsEveryRowAboutEquallyOften) {
  Playthrough play;
  play.run("start\nframes 1\nseed 11");
  versus& series = *versus::_versus;
  using Draw = void (MainManager::*)();
  // Pairs each button's method with the records it draws from, so the loop can fill the right ones
  // before pressing.
  const std::pair<Draw, std::array<int, 5>*> buttons[] = {{&MainManager::best3, &series.best3},
                                                          {&MainManager::best5, &series.best5},
                                                          {&MainManager::best7, &series.best7},
                                                          {&MainManager::best9, &series.best9}};
  for (const auto& [draw, best] : buttons) {
    best->fill(1);  // every row has a record, so each press only shows the record panel
    int counts[5] = {};
    for (int i = 0; i < 1000; ++i) {
      (menu(play).*draw)();
      // Both bounds are asserted before the row is used as an index; a failure ends the test
      // instead of writing outside counts.
      ASSERT_GE(series.combinations, 0);
      ASSERT_LT(series.combinations, 5);
      ++counts[series.combinations];
    }
    for (int row = 0; row < 5; ++row) {
      // An even draw gives 200 of 1000 for each row, with a standard deviation of about 12.6. The
      // limits lie 50 away, near four deviations, which leaves room for chance but not for a
      // favoured or missing row.
      EXPECT_GT(counts[row], 150) << row;
      EXPECT_LT(counts[row], 250) << row;
    }
  }
}

// The levels come in groups of ten, a page each. However many levels there are, every page's
// buttons lie below the title and the tabs and above the versus switch, apart, and big enough for
// a thumb; every level has its button on its group's page.
TEST(MainMenu, EachGroupOfTenHasAPageOfThumbSizedButtonsAboveTheVersusSwitch) {
  // Covers one full page, a last page with only three buttons, and three and six full pages.
  for (int levels : {10, 13, 30, 60}) {
    Playthrough play;
    // Replaces the maps from 10 up with text that is no map, so that the count set by the next
    // loop holds however many levels the game brings along.
    for (int n = 10; n < 70; ++n) play.game().levels().loadText(n, "no map");  // only 0 to 9
    for (int n = 10; n < levels; ++n) {
      // A figure for each spawn marker the level number asks for.
      std::string figures = "1234";
      figures.resize(static_cast<std::size_t>(figuresInLevel(n)));
      // The row holds the figures, an exit and a wall at either end, hence three more than the
      // figures. With two figures it is "#12E#", five wide, between two walls of five.
      const std::string wall(figures.size() + 3, '#');
      ASSERT_FALSE(play.game().levels().loadText(n, wall + "\n#" + figures + "E#\n" + wall + "\n"));
    }
    play.run("start\nframes 1");
    const platform::UiRect* versusSwitch =
        play.engine().find("VersusOn")->getComponent<platform::UiRect>();
    // Rounds up: 10 levels make 1 group, 13 make 2 and 60 make 6.
    const int groups = (levels + 9) / 10;
    for (int group = 1; group <= groups; ++group) {
      SCOPED_TRACE(std::to_string(levels) + " levels, group " + std::to_string(group));
      play.run("click group." + std::to_string(group) + "\nframes 1");
      for (int other = 1; other <= groups; ++other) {
        // Exactly one page may be found at a time, or buttons of different groups would lie over
        // each other.
        EXPECT_EQ(play.engine().find("Group" + std::to_string(other)) != nullptr, other == group);
      }
      std::vector<const platform::UiRect*> rects;
      // The last page may be short: of 13 levels, group 2 holds only 10, 11 and 12.
      for (int n = (group - 1) * 10; n < std::min(levels, group * 10); ++n) {
        platform::GameObject* button = play.engine().find("Level" + std::to_string(n));
        ASSERT_NE(button, nullptr) << n;
        rects.push_back(button->getComponent<platform::UiRect>());
      }
      for (std::size_t i = 0; i < rects.size(); ++i) {
        const platform::UiRect& r = *rects[i];
        EXPECT_GE(r.x, 0.0f);
        EXPECT_LE(r.x + r.w, platform::kCanvasWidth);
        EXPECT_GE(r.y, 210.0f) << "below the title and the tabs";
        EXPECT_LT(r.y + r.h, versusSwitch->y) << "button " << i;
        EXPECT_GE(std::min(r.w, r.h), 80.0f) << "big enough for a thumb";
        for (std::size_t j = 0; j < i; ++j) {
          const platform::UiRect& o = *rects[j];
          // Two rectangles are apart when one lies wholly to a side of the other. Edges that touch
          // count as apart: a button from 0 to 100 and one starting at 100 pass.
          const bool apart =
              r.x >= o.x + o.w || o.x >= r.x + r.w || r.y >= o.y + o.h || o.y >= r.y + r.h;
          EXPECT_TRUE(apart) << "buttons " << j << " and " << i << " overlap";
        }
      }
    }
  }
}

TEST(MainMenu, AFinishedLevelIsMarkedAndOneFinishedInParIsMarkedDifferently) {
  Playthrough play;
  const std::optional<int> par = play.game().levels().par(3);
  ASSERT_TRUE(par);
  // Level 2 was finished four steps above its par and level 3 in exactly its par, so the limit
  // itself has to count as in par. Level 1 has no result at all.
  play.run("settings Finished2=1 BestSteps2=" + std::to_string(*play.game().levels().par(2) + 4) +
           " Finished3=1 BestSteps3=" + std::to_string(*par) + "\nstart\nframes 1");
  // A missing mark reads as empty text, so an unfinished level may have no mark object.
  const auto mark = [&](int n) -> std::string {
    platform::GameObject* found = play.engine().find("Mark" + std::to_string(n));
    return found ? found->getComponent<platform::Text>()->text : "";
  };
  EXPECT_EQ(mark(1), "") << "not finished";
  EXPECT_EQ(mark(2), "\u2713") << "finished, above par";
  EXPECT_EQ(mark(3), "\u2605") << "finished in par";
  const auto colour = [&](int n) {
    return play.engine()
        .find("Level" + std::to_string(n))
        ->getComponent<platform::Button>()
        ->colour;
  };
  // All three pairs are compared, since two differences alone would not show that the first and
  // last colours differ.
  EXPECT_NE(colour(1), colour(2));
  EXPECT_NE(colour(2), colour(3));
  EXPECT_NE(colour(1), colour(3));
}

TEST(MainMenu, OpensOnTheGroupOfTheFirstLevelNotYetFinished) {
  Playthrough play;
  std::string finished = "settings";
  // Finishes levels 0 to 22, which leaves 23 as the first open one. It belongs to the third group,
  // 20 to 29, so level 25 can be clicked below without choosing a group.
  for (int n = 0; n < 23; ++n) finished += " Finished" + std::to_string(n) + "=1";
  play.run(finished + "\nstart\nframes 1");
  EXPECT_EQ(play.engine().find("Group1"), nullptr);
  EXPECT_NE(play.engine().find("Group3"), nullptr) << "level 24 is the first not finished";
  play.run("click level.25\nframes 14");
  EXPECT_EQ(play.game().settings().getInt("LEVEL"), 25);
}

TEST(MainMenu, EscapeQuits) {
  Playthrough play;
  play.run("start\nframes 1\nkey escape\nframes 1");
  EXPECT_TRUE(play.game().services().quitRequested());
}

// Lets the menu's opening scene run well past its end, so the checks see where box and figure rest
// and not a passing state.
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
  // Its first late tick pushes the box, and a pushed figure sets off with the box in the next
  // frame: 11 frames of the 12 before the stop, at four cells a second.
  EXPECT_NEAR(figure->position().x, 6.0f - 11.0f * 4.0f / 60.0f, 1e-4)
      << "stopped where the walk ended, unsnapped";
  EXPECT_EQ(play.dump()["undo"], nullptr) << "the menu keeps no history";
}

}  // namespace
}  // namespace game
