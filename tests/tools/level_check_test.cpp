// The check that levels hold to the curve: each rule on small made-up sets of measured levels,
// the features on inline boards, the failures it finds in copies of levels that broke the rules,
// and the shipped levels themselves.
#include "solver/level_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scenes/level_library.h"
#include "store/services.h"
#include "support/inline_level.h"
#include "support/playthrough.h"

namespace solver {
namespace {

using testing_support::inlineLevel;

// A level as the check sees it: by default solvable, with dead ends, little walking, and a map
// and solution of its own.
struct Made {
  int number;
  // As the reachable states are fixed at 100, this count is also the percentage: 20 here is the
  // 20.0% a message prints.
  std::size_t deadEnds = 10;  // of 100 reachable states
  // Over par this is the walking share: the default 3 of 10 steps is 30%, well below the 60% and
  // 70% limits, so a case must raise it to break a walking rule.
  int plain = 3;
  int par = 10;
  std::size_t states = 100;
  // Empty text here or in the solution means one made from the number, so levels with different
  // numbers share neither unless a case says so.
  std::string map = "";
  std::string solution = "";
};

// Builds the measured levels by hand, without any search, so a case can set one figure and leave
// the rest harmless. Features and pieces stay empty; tests about them fill them in afterwards.
std::vector<CheckedLevel> levelsOf(const std::vector<Made>& made) {
  std::vector<CheckedLevel> levels;
  for (const Made& m : made) {
    CheckedLevel level;
    level.number = m.number;
    level.map = m.map.empty() ? "map of " + std::to_string(m.number) : m.map;
    level.solution = m.solution.empty() ? "solution of " + std::to_string(m.number) : m.solution;
    level.report.solved = true;
    level.report.par = m.par;
    level.report.plainSteps = m.plain;
    level.report.reachableStates = 100;
    level.report.deadEndStates = m.deadEnds;
    // Explored states are set apart from the fixed 100 reachable ones, because the rule for a
    // group's last level compares them on their own.
    level.report.statesExplored = m.states;
    levels.push_back(level);
  }
  return levels;
}

// The problems are the complete expected list in order, so a case also fails on a problem it does
// not name.
struct RuleCase {
  const char* what;
  std::vector<Made> levels;
  std::vector<std::string> problems;
};

TEST(LevelCheck, EachRuleFindsWhatBreaksItAndNothingElse) {
  // Most cases put levels just inside a limit beside those that break it. Level 32 walks 7 of 10
  // steps and group 4 walks 6 of 10, exactly 70% and 60%, and both pass. Levels 30 and 31 are
  // excused one by one at 90%, yet count in their group: 9 + 9 + 7 + 8 = 33 of 40 steps, or 82.5%.
  // In the last case level 19 passes by dead ends alone (40% against 30%) and level 29 by merely
  // equalling the 100 states of level 20, while level 39 is behind in both.
  const RuleCase cases[] = {
      {"levels that hold to every rule", {{10}, {11}, {15, 1}, {19, 50}}, {}},
      {"a level from 10 on whose number ends in 5 to 9 must be able to be lost",
       {{4, 0}, {9, 0}, {14, 0}, {15, 0}},
       {"level 15: cannot be lost (no dead ends) in the second half of its group"}},
      {"at most two levels of a group from 10 on cannot be lost",
       {{0, 0}, {1, 0}, {2, 0}, {20, 0}, {21, 0}, {22, 0}},
       {"group 2 (levels 20-29): 3 levels cannot be lost (20, 21, 22); at most two may"}},
      {"from 30 on a level past the first two of its group walks at most 70%; the group at most "
       "60%",
       {{29, 10, 9}, {30, 10, 9}, {31, 10, 9}, {32, 10, 7}, {33, 10, 8}, {40, 10, 6}},
       {"level 33: walking share 80.0% (8 of 10 steps) is above 70.0%",
        "group 3 (levels 30-39): walking share 82.5% (33 of 40 steps of its least walking "
        "shortest solutions) is above 60.0%"}},
      {"no two levels share a map or a solution",
       {{40, 10, 3, 10, 100, "same map", "RRUU"},
        {41, 10, 3, 10, 100, "same map", "RRDD"},
        {42, 10, 3, 10, 100, "", "RRUU"}},
       {"levels 40 and 41 share a map", "levels 40 and 42 share the solution RRUU"}},
      {"a group's last level has the highest dead-end share, or the most states explored",
       {{10, 30, 3, 10, 100},
        {19, 40, 3, 10, 10},
        {20, 30, 3, 10, 100},
        {29, 20, 3, 10, 100},
        {30, 30, 3, 10, 100},
        {39, 20, 3, 10, 50}},
       {"group 3 (levels 30-39): its last level 39 has neither the highest dead-end share (20.0%; "
        "level 30 has 30.0%) nor the most states explored (50; level 30 has 100)"}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    // With no requirements given, the empty feature sets of the made levels cannot add problems.
    EXPECT_EQ(problemsOf(levelsOf(c.levels), {}), c.problems);
  }
}

TEST(LevelCheck, EveryPieceMustBeNeededButBoxesThatNeverMove) {
  std::vector<CheckedLevel> levels = levelsOf({{12}, {13}});
  PieceReport needed{PieceReport::Kind::Box, "box a", "a", 1, 1, std::nullopt, true};
  PieceReport unneeded{PieceReport::Kind::Turnstile, "turnstile 2", "t2", 3, 3, 10, false};
  // Like the turnstile it is marked as not needed, but the last flag marks a box that never moves,
  // so no problem is expected for it.
  PieceReport slab{PieceReport::Kind::Box, "box b", "b", 2, 2, 10, false, true};
  levels[0].report.pieces = {needed, unneeded, slab};
  // A level that cannot be finished is expected to give that one problem and nothing about its
  // other figures.
  levels[1].report.solved = false;
  EXPECT_EQ(problemsOf(levels, {}),
            (std::vector<std::string>{
                "level 12: turnstile 2 is not needed (par 10 with it fixed in place)",
                "level 13: cannot be finished"}));
}

TEST(LevelCheck, EachLevelHasWhatTheLinesOfItsRangeRequire) {
  std::vector<CheckedLevel> levels = levelsOf({{40}, {41}, {45}});
  levels[0].features = {"turnstile", "box"};
  levels[1].features = {"turnstile"};
  // The ranges overlap on purpose: levels 40 and 41 answer to both, level 45 only to the first.
  // Problems come in level order, not requirement order, which would put level 45 first, and the
  // features a level lacks under one requirement are joined in one message.
  const std::vector<FeatureRequirement> requirements = {{40, 49, {"turnstile"}},
                                                        {40, 44, {"box", "water"}}};
  EXPECT_EQ(problemsOf(levels, requirements),
            (std::vector<std::string>{"level 40: lacks water, which levels 40-44 require",
                                      "level 41: lacks box, water, which levels 40-44 require",
                                      "level 45: lacks turnstile, which levels 40-49 require"}));
}

TEST(LevelCheck, ReadsTheRequirementLinesAndNamesTheOnesThatDoNotRead) {
  std::vector<std::string> problems;
  // Prose that merely contains the word is passed over in silence. The line ending in a carriage
  // return must still give a plain "box", and a single number is a range of one level. The
  // half-open range, the backwards one and the number too big for an int are each reported and
  // dropped.
  const std::vector<FeatureRequirement> read = readRequirements(
      "Some prose: requires nothing.\n"
      "    requires 40-49: turnstile water box\r\n"
      "requires 32: corner double-carry\n"
      "    requires 50-59: turnstile wheel\n"
      "    requires 5-: box\n"
      "    requires 9-3: box\n"
      "    requires 99999999999: box\n",
      problems);
  // Three of the six requirement lines survive; the checks below index them, so a wrong count has
  // to stop the test here.
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].first, 40);
  EXPECT_EQ(read[0].last, 49);
  EXPECT_EQ(read[0].features, (std::vector<std::string>{"turnstile", "water", "box"}));
  EXPECT_EQ(read[1].first, 32);
  EXPECT_EQ(read[1].last, 32);
  // The unknown "wheel" is reported but does not cost the line its valid feature: the requirement
  // stays with the turnstile alone.
  EXPECT_EQ(read[2].features, (std::vector<std::string>{"turnstile"}));
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "requirement line names an unknown feature 'wheel':     requires 50-59: "
                          "turnstile wheel",
                          "requirement line does not read:     requires 5-: box",
                          "requirement line asks for nothing or has its range backwards:     "
                          "requires 9-3: box",
                          "requirement line does not read:     requires 99999999999: box"}));
}

struct FeatureCase {
  const char* what;
  const char* board;
  std::set<std::string> features;
};

TEST(LevelCheck, TellsTheFeaturesOfABoardAndThoseEveryShortestSolutionTakes) {
  // The second board shows why sinking must be part of every shortest solution to count. Walking
  // round the box takes six steps (up, up, right, right, down, down), and so does sinking it (up,
  // up, right, down, down, right), so "sink" is left out. Box and water are listed just for being
  // on the board.
  const FeatureCase cases[] = {
      {"the box must sink to cross the water", "#####\n#1a~E\n#####\n", {"box", "water", "sink"}},
      {"the box may sink, but the way round is as short",
       "#####\n#...#\n#.a.#\n#1~E#\n#####\n",
       {"box", "water"}},
      {"four arms in a wall carry the figure two cells through it",
       "#######\n#1....#\n#..|..#\n##-+-##\n#..|..#\n#....E#\n#######\n",
       {"turnstile", "four-arms", "double-carry"}},
      {"the arm must be turned onto the water to open the way",
       "#####\n#..1#\n#.+-#\n#.~.#\n###E#\n",
       {"turnstile", "one-arm", "water", "arm-over-water"}},
      {"a bar beside the way is a bar, and nothing is asked of it",
       "#######\n#1...E#\n#.....#\n#.-+-.#\n#.....#\n#######\n",
       {"turnstile", "bar"}},
  };
  const std::vector<std::string>& all = knownFeatures();
  for (const FeatureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Asking for all known features makes the comparison strict: a feature wrongly found fails the
    // case as much as a missing one.
    const CheckedLevel checked =
        checkLevel(inlineLevel(c.board), std::set<std::string>(all.begin(), all.end()));
    EXPECT_EQ(checked.features, c.features);
  }
  // Only the features asked for are measured.
  EXPECT_EQ(checkLevel(inlineLevel("#####\n#1a~E\n#####\n"), {"sink", "turnstile"}).features,
            (std::set<std::string>{"sink"}));
}

// The requirement lines of the shipped levels/README.md.
std::vector<FeatureRequirement> shippedRequirements() {
  // A file that cannot be opened leaves the text empty, which the check for empty requirements
  // below turns into a failure.
  std::ifstream in(std::string(TURNSTILE_LEVELS_DIR) + "/README.md");
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<std::string> problems;
  std::vector<FeatureRequirement> requirements = readRequirements(text.str(), problems);
  EXPECT_EQ(problems, std::vector<std::string>{});
  EXPECT_FALSE(requirements.empty());
  return requirements;
}

// Gathers what checking a folder finds: first the problems met while reading its files, then those
// of the rules. The default range takes in every number up to 9999.
std::vector<std::string> problemsInFolder(const std::string& folder, int first = 0,
                                          int last = 9999) {
  const std::vector<FeatureRequirement> requirements = shippedRequirements();
  std::vector<std::string> problems;
  const std::vector<CheckedLevel> levels = checkFolder(folder, requirements, problems, first, last);
  // Without this a wrong path or an empty range would yield no problems and look like success.
  EXPECT_FALSE(levels.empty()) << folder;
  for (const std::string& problem : problemsOf(levels, requirements)) problems.push_back(problem);
  return problems;
}

// Matches a whole message, not a part of one, so the figures in it must agree too.
bool mentions(const std::vector<std::string>& problems, const std::string& problem) {
  return std::find(problems.begin(), problems.end(), problem) != problems.end();
}

// Copies of levels as they were before the curve was checked, each breaking a rule.
TEST(LevelCheck, FailsOnTheOldLevelsThatBrokeTheRules) {
  const std::string fixtures = TURNSTILE_LEVEL_CHECK_FIXTURES;
  // The fixtures are held to the shipped requirements and all the other rules as well, so they may
  // have further problems; only the named ones are looked for.
  const std::vector<std::string> unneeded = problemsInFolder(fixtures + "/unneeded");
  EXPECT_TRUE(
      mentions(unneeded, "level 50: turnstile 2 is not needed (par 22 with it fixed in place)"));
  EXPECT_TRUE(
      mentions(unneeded, "level 50: turnstile 3 is not needed (par 22 with it fixed in place)"));
  const std::vector<std::string> walking = problemsInFolder(fixtures + "/walking");
  EXPECT_TRUE(mentions(walking, "level 44: walking share 88.9% (16 of 18 steps) is above 70.0%"));
  const std::vector<std::string> repeat = problemsInFolder(fixtures + "/repeat");
  EXPECT_TRUE(mentions(repeat, "levels 33 and 34 share the solution DRRDRDRR")) << repeat.size();
}

TEST(LevelCheck, AFileThatDoesNotReadIsAProblem) {
  testing_support::TempFolder folder;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the folder is read.
  std::ofstream(folder.path() + "/level-12.txt") << "#####\n#1?E#\n#####\n";
  std::vector<std::string> problems;
  EXPECT_TRUE(checkFolder(folder.path(), {}, problems).empty());
  ASSERT_EQ(problems.size(), 1u);
  // Only the prefix is checked, leaving the wording to the parser; the number can only come from
  // the file name.
  EXPECT_TRUE(problems[0].starts_with("level 12: ")) << problems[0];
}

// Each shipped group on its own holds to the rules, so a failure names its group.
TEST(ShippedLevelCheck, TheGroupsDesignedToTheRulesHoldToThem) {
  for (int group = 0; group < 6; ++group) {
    SCOPED_TRACE("group " + std::to_string(group));
    // Group 3, for example, covers levels 30 to 39. A group without levels fails too, through the
    // check in the helper.
    EXPECT_EQ(problemsInFolder(TURNSTILE_LEVELS_DIR, group * 10, group * 10 + 9),
              std::vector<std::string>{});
  }
}

// The table of levels/README.md is what the report says of the shipped levels today
// (`build/turnstile-solve --report --table levels/level-*.txt` prints its rows).
TEST(ShippedLevelCheck, TheReportTableOfTheLevelsReadmeIsCurrent) {
  std::ifstream in(std::string(TURNSTILE_LEVELS_DIR) + "/README.md");
  std::string rows;
  for (std::string line; std::getline(in, line);) {
    // A line counts as a row only with both the leading bar and a percent sign, so any other table
    // line holding a percentage would join the comparison.
    if (line.starts_with("| ") && line.find('%') != std::string::npos) rows += line + "\n";
  }
  platform::Services services;
  services.setEchoToStderr(false);
  game::LevelLibrary library;
  library.loadFolder(TURNSTILE_LEVELS_DIR, services);
  std::string measured;
  for (int number : library.numbers()) {
    const game::LevelDefinition& level = *library.definition(number);
    // Each level is searched anew and the rows are compared as exact text, so their order, titles
    // and number format matter, and a change to a level or the solver that shifts a figure means
    // updating the table.
    measured += reportRow(number, level.title, reportLevel(level));
  }
  EXPECT_EQ(rows, measured);
}

// Every shipped level, all rules at once (repeats across groups too).
TEST(ShippedLevelCheck, AllSixtyHoldToEveryRule) {
  // Unlike the test by groups, this has no upper bound at level 59, so levels added beyond it are
  // checked here.
  EXPECT_EQ(problemsInFolder(TURNSTILE_LEVELS_DIR), std::vector<std::string>{});
}

}  // namespace
}  // namespace solver
