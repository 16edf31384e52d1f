// The check that a folder of levels holds to the curve the game promises: every piece needed,
// levels that can be lost, little walking, no repeats, each group ending on its hardest level,
// and each level having what levels/README.md says its group has. It runs over any folder, so
// a test can show it failing on copies of levels that break a rule.
//
// The rules, with N a level's number and its group N / 10:
//  - every box and turnstile is needed (boxes that never move are walls and left out);
//  - from level 10 on, a level whose number ends in 5 to 9 can be lost (it has dead ends), and
//    at most two levels of a group cannot;
//  - from level 30 on, the walking share of a level whose number ends in 2 to 9 is at most 70%,
//    and that of its group at most 60%: the plain steps over all the steps of the least walking
//    shortest solutions of the group's levels;
//  - no two levels share a map (the rows as the reader reads them) or a stored solution;
//  - a group's last level (number ending in 9) has the highest dead-end share or the most states
//    explored of its group (ties count);
//  - each level has the features that the requirement lines covering its number ask for.
// Rules over a group take the group's levels that the folder holds.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "scenes/level_file.h"
#include "solver/report.h"

namespace solver {

// What the levels of a range must have, as a line of levels/README.md says:
//   requires 40-49: turnstile water box
// Features of the board: `box` (one that moves), `water`, `turnstile`, and the turnstile shapes
// `one-arm`, `bar`, `corner`, `three-arms`, `four-arms`. Features of the play, which every
// shortest solution must have (the level takes longer or cannot be finished without): `sink`
// (a box sinks), `double-carry`, `arm-over-water` (a turn leaves an arm lying on water).
struct FeatureRequirement {
  int first = 0;
  int last = 0;
  std::vector<std::string> features;
};

// Every feature a requirement may name.
const std::vector<std::string>& knownFeatures();

// The requirement lines of a text: lines that read "requires FIRST-LAST: FEATURE ..." (or
// "requires N: ..."; numbers of one to four digits, as level numbers are), indented or not; a line that begins so but does not read, or names an
// unknown feature, adds a problem.
std::vector<FeatureRequirement> readRequirements(const std::string& text,
                                                 std::vector<std::string>& problems);

// A level measured for the check.
struct CheckedLevel {
  int number = 0;
  std::string file;
  std::string map;       // the rows as read, one a line
  std::string solution;  // the stored solution without spaces
  LevelReport report;
  std::set<std::string> features;  // those of `wanted` that the level has
};

// Measures a level: its report and which of the `wanted` features it has.
CheckedLevel checkLevel(const game::LevelDefinition& level, const std::set<std::string>& wanted);

// The level files level-NN.txt of a folder with numbers from `first` to `last`, read by the
// game's reader and measured; a file that does not read adds a problem.
std::vector<CheckedLevel> checkFolder(const std::string& folder,
                                      const std::vector<FeatureRequirement>& requirements,
                                      std::vector<std::string>& problems, int first = 0,
                                      int last = 9999);

// What breaks the rules, one line a problem, in the order of the rules above; empty when the
// levels hold to them all.
std::vector<std::string> problemsOf(const std::vector<CheckedLevel>& levels,
                                    const std::vector<FeatureRequirement>& requirements);

}  // namespace solver
