/*
 * Turns a folder of levels and a text of requirements into a list of problem sentences. The
 * requirements are read first; for each level number they decide which features are looked for,
 * and the level is then solved and measured into one record. Those records are judged singly, in
 * pairs and in groups of ten by number. The same requirements have to go into both the folder pass
 * and the final judging, because a record keeps no feature that was not asked for. Problems are
 * collected as text, so one bad level does not stop the others from being judged.
 */
#include "solver/level_check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "boxes/footprint.h"
#include "scenes/level_library.h"
#include "store/services.h"

namespace solver {

namespace {

// Both limits are compared with a strict "greater than", so a share exactly at the limit passes.
constexpr double kMostWalkingOfALevel = 0.70;
constexpr double kMostWalkingOfAGroup = 0.60;

std::string percent(double share) {
  // A share from 0 to 1 gives at most "100.0%", well within the buffer; anything longer would be
  // cut off by snprintf rather than written past the end.
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", share * 100.0);
  return text;
}

std::string levelName(int number) {
  return "level " + std::to_string(number);
}

std::string groupName(int group) {
  // Group 3 reads as "group 3 (levels 30-39)"; the range is the full ten numbers, whichever of
  // them exist.
  return "group " + std::to_string(group) + " (levels " + std::to_string(group * 10) + "-" +
         std::to_string(group * 10 + 9) + ")";
}

std::string shapeOf(const game::LevelHurdle& hurdle) {
  // The straight flag matters for two arms alone, where it tells a bar from a corner. Any count
  // outside 1 to 3 takes the default name.
  switch (hurdle.armCount) {
    case 1:
      return "one-arm";
    case 2:
      return hurdle.straight ? "bar" : "corner";
    case 3:
      return "three-arms";
    default:
      return "four-arms";
  }
}

// Whether every shortest solution takes a step of the kind `kind` picks: without such steps the
// level takes longer than par or cannot be finished.
bool everyShortestSolutionTakes(const BoardModel& model, int par,
                                const std::function<bool(const State&, const Successor&)>& kind) {
  // Solves the level again with these steps refused. With par 12, a second result of 12 means that
  // some shortest solution does without them, so the answer is false; 14 or no solution at all
  // makes it true. The par passed in must come from a solved level.
  SearchOptions options;
  options.refuse = kind;
  const SearchResult without = solve(model, options);
  return !without.solved || without.par() > par;
}

// The features of the play, each as the kind of step it is.
std::function<bool(const State&, const Successor&)> stepKind(const BoardModel& model,
                                                             const std::string& feature) {
  if (feature == "sink") {
    // A sunk box stays floor, so any difference between the two masks is a box sinking in this
    // very step.
    return [](const State& from, const Successor& step) { return step.state.sunk != from.sunk; };
  }
  if (feature == "double-carry") {
    // A Successor does not carry its outcome, so the step is played once more to learn it. The
    // model is captured by reference and must outlive the returned function.
    return [&model](const State& from, const Successor& step) {
      Outcome outcome{};
      model.step(from, step.figure, step.step, &outcome);
      return outcome == Outcome::TurnedDouble;
    };
  }
  // arm-over-water
  return [&model](const State& from, const Successor& step) {
    // Comparing the orientations first avoids counting arms for steps that turn nothing. The count
    // must rise: a bar that lifts one arm off water while laying the other on it goes from 1 to 1
    // and does not qualify.
    return step.state.hurdles != from.hurdles &&
           model.armsOnWater(step.state) > model.armsOnWater(from);
  };
}

std::string joined(const std::vector<std::string>& words, const char* between = ", ") {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += between;
    text += word;
  }
  return text;
}

// The levels of each group, in order of number.
std::map<int, std::vector<const CheckedLevel*>> byGroup(const std::vector<CheckedLevel>& levels) {
  // The groups hold pointers into the given vector, which must stay alive and unchanged while they
  // are used. Level 37 goes to group 3. A group exists once a level falls into it, so no member
  // list is empty.
  std::map<int, std::vector<const CheckedLevel*>> groups;
  for (const CheckedLevel& level : levels) groups[level.number / 10].push_back(&level);
  for (auto& [group, members] : groups) {
    std::sort(members.begin(), members.end(),
              [](const CheckedLevel* a, const CheckedLevel* b) { return a->number < b->number; });
  }
  return groups;
}

void checkPieces(const CheckedLevel& level, std::vector<std::string>& problems) {
  // Without a solution there is no par to weigh the pieces against, so this one problem stands for
  // the level.
  if (!level.report.solved) {
    problems.push_back(levelName(level.number) + ": cannot be finished");
    return;
  }
  for (const PieceReport& piece : level.report.pieces) {
    // What remains is a piece that can move but need not: the level is still finished with it
    // fixed. The message below dereferences parWhenFixed, so the report must have set it for every
    // such piece.
    if (piece.needed || piece.neverMoves) continue;
    problems.push_back(levelName(level.number) + ": " + piece.name + " is not needed (par " +
                       std::to_string(*piece.parWhenFixed) + " with it fixed in place)");
  }
}

void checkCanBeLost(const std::map<int, std::vector<const CheckedLevel*>>& groups,
                    std::vector<std::string>& problems) {
  for (const auto& [group, members] : groups) {
    // Levels 0 to 9 are exempt from this rule.
    if (group < 1) continue;
    std::vector<std::string> safe;
    for (const CheckedLevel* level : members) {
      if (level->report.deadEndStates != 0) continue;
      safe.push_back(std::to_string(level->number));
      // The second half is judged level by level as well as in the group's count: level 37 without
      // dead ends is named on its own, level 33 just adds to the list.
      if (level->number % 10 >= 5) {
        problems.push_back(levelName(level->number) +
                           ": cannot be lost (no dead ends) in the second half of its group");
      }
    }
    if (safe.size() > 2) {
      problems.push_back(groupName(group) + ": " + std::to_string(safe.size()) +
                         " levels cannot be lost (" + joined(safe) + "); at most two may");
    }
  }
}

void checkWalking(const std::map<int, std::vector<const CheckedLevel*>>& groups,
                  std::vector<std::string>& problems) {
  for (const auto& [group, members] : groups) {
    // The walking limits begin with level 30.
    if (group < 3) continue;
    int plain = 0, steps = 0;
    for (const CheckedLevel* level : members) {
      plain += level->report.plainSteps;
      steps += level->report.par;
      // The sums above come first, so levels ending in 0 or 1 escape the limit for a single level
      // but still weigh in the group's share.
      if (level->number % 10 < 2 || level->report.walkingShare() <= kMostWalkingOfALevel) continue;
      problems.push_back(
          levelName(level->number) + ": walking share " + percent(level->report.walkingShare()) +
          " (" + std::to_string(level->report.plainSteps) + " of " +
          std::to_string(level->report.par) + " steps) is above " + percent(kMostWalkingOfALevel));
    }
    // The share is taken over the steps, so long levels weigh more. 8 plain steps of 10 and 20 of
    // 40 make 28 of 50, or 56%, where the mean of the two shares would be 65%. A group without
    // steps counts as 0 instead of dividing by zero.
    const double share = steps == 0 ? 0.0 : static_cast<double>(plain) / steps;
    if (share > kMostWalkingOfAGroup) {
      problems.push_back(groupName(group) + ": walking share " + percent(share) + " (" +
                         std::to_string(plain) + " of " + std::to_string(steps) +
                         " steps of its least walking shortest solutions) is above " +
                         percent(kMostWalkingOfAGroup));
    }
  }
}

void checkRepeats(const std::vector<CheckedLevel>& levels, std::vector<std::string>& problems) {
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // Starting after i names each pair once and keeps a level from being compared with itself;
    // three levels with one map give three problems.
    for (std::size_t j = i + 1; j < levels.size(); ++j) {
      const std::string both =
          "levels " + std::to_string(levels[i].number) + " and " + std::to_string(levels[j].number);
      if (levels[i].map == levels[j].map) problems.push_back(both + " share a map");
      // Levels with no recorded solution are left out, or all of them would count as repeats of
      // one another.
      if (!levels[i].solution.empty() && levels[i].solution == levels[j].solution) {
        problems.push_back(both + " share the solution " + levels[i].solution);
      }
    }
  }
}

void checkLastIsHardest(const std::map<int, std::vector<const CheckedLevel*>>& groups,
                        std::vector<std::string>& problems) {
  for (const auto& [group, members] : groups) {
    // The members are sorted by number, so the back is the highest one present. The rule waits
    // until that is the level ending in 9 and it has another to be compared with.
    const CheckedLevel* last = members.back();
    if (last->number % 10 != 9 || members.size() < 2) continue;
    // Both searches start from the last level and replace it on a strictly higher value, so a tie
    // leaves the last level in the lead.
    const CheckedLevel* mostDeadEnds = last;
    const CheckedLevel* mostStates = last;
    for (const CheckedLevel* level : members) {
      if (level->report.deadEndShare() > mostDeadEnds->report.deadEndShare()) mostDeadEnds = level;
      if (level->report.statesExplored > mostStates->report.statesExplored) mostStates = level;
    }
    // Leading in either measure is enough.
    if (mostDeadEnds == last || mostStates == last) continue;
    problems.push_back(
        groupName(group) + ": its last level " + std::to_string(last->number) +
        " has neither the highest dead-end share (" + percent(last->report.deadEndShare()) +
        "; level " + std::to_string(mostDeadEnds->number) + " has " +
        percent(mostDeadEnds->report.deadEndShare()) + ") nor the most states explored (" +
        std::to_string(last->report.statesExplored) + "; level " +
        std::to_string(mostStates->number) + " has " +
        std::to_string(mostStates->report.statesExplored) + ")");
  }
}

void checkFeatures(const std::vector<CheckedLevel>& levels,
                   const std::vector<FeatureRequirement>& requirements,
                   std::vector<std::string>& problems) {
  for (const CheckedLevel& level : levels) {
    for (const FeatureRequirement& requirement : requirements) {
      // Each requirement is judged by itself, so a level inside two overlapping ranges can be
      // reported twice.
      if (level.number < requirement.first || level.number > requirement.last) continue;
      std::vector<std::string> missing;
      for (const std::string& feature : requirement.features) {
        if (!level.features.contains(feature)) missing.push_back(feature);
      }
      if (missing.empty()) continue;
      problems.push_back(levelName(level.number) + ": lacks " + joined(missing) +
                         ", which levels " + std::to_string(requirement.first) + "-" +
                         std::to_string(requirement.last) + " require");
    }
  }
}

}  // namespace

const std::vector<std::string>& knownFeatures() {
  // These strings must match the ones that checkLevel and shapeOf insert and stepKind compares. A
  // name added here alone would be accepted in a requirement and then be missing from every level.
  static const std::vector<std::string> features = {
      "box",        "water",     "turnstile", "one-arm",      "bar",           "corner",
      "three-arms", "four-arms", "sink",      "double-carry", "arm-over-water"};
  return features;
}

std::vector<FeatureRequirement> readRequirements(const std::string& text,
                                                 std::vector<std::string>& problems) {
  std::vector<FeatureRequirement> requirements;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t start = line.find_first_not_of(" \t");
    // Lines that do not begin with the keyword and a space are passed over silently, so
    // requirements can stand among ordinary prose.
    if (start == std::string::npos || line.compare(start, 9, "requires ") != 0) continue;
    // "requires" FIRST ["-" LAST] ":" FEATURE...
    std::size_t at = line.find_first_not_of(" \t", start + 9);
    // Reads the digits at the current position and moves past them. When the digits run to the end
    // of the line, the search gives npos and the difference is huge, so the length test refuses
    // it. Success therefore means that line[at] is a valid character, and four digits keep stoi in
    // range. In "requires 20-29: sink" the position goes from 9 to the hyphen at 11, then from 12
    // to the colon at 14.
    const auto number = [&](int& value) {
      const std::size_t digits =
          at == std::string::npos ? 0 : line.find_first_not_of("0123456789", at) - at;
      if (digits == 0 || digits > 4 || at + digits >= line.size()) return false;
      value = std::stoi(line.substr(at, digits));
      at += digits;
      return true;
    };
    int first = 0, last = 0;
    bool reads = number(first);
    // A single number is a range of one level.
    last = first;
    if (reads && line[at] == '-') {
      ++at;
      reads = number(last);
    }
    // The failed read is tested first because the position may then lie outside the line.
    if (!reads || line[at] != ':') {
      problems.push_back("requirement line does not read: " + line);
      continue;
    }
    FeatureRequirement requirement;
    requirement.first = first;
    requirement.last = last;
    std::istringstream words(line.substr(at + 1));
    for (std::string word; words >> word;) {
      const auto& known = knownFeatures();
      if (std::find(known.begin(), known.end(), word) == known.end()) {
        // An unknown word is reported and dropped while the known ones on the line still count. If
        // none is left, the line is reported again below and discarded.
        problems.push_back("requirement line names an unknown feature '" + word + "': " + line);
      } else {
        requirement.features.push_back(word);
      }
    }
    if (requirement.last < requirement.first || requirement.features.empty()) {
      problems.push_back("requirement line asks for nothing or has its range backwards: " + line);
      continue;
    }
    requirements.push_back(std::move(requirement));
  }
  return requirements;
}

CheckedLevel checkLevel(const game::LevelDefinition& level, const std::set<std::string>& wanted) {
  CheckedLevel checked;
  checked.number = level.number;
  checked.file = level.file;
  // The line break keeps row boundaries in the text, so maps of different widths with the same run
  // of characters do not compare equal.
  for (const std::string& row : level.rows) checked.map += row + "\n";
  // Spaces are dropped so that two solutions grouped differently still compare equal in
  // checkRepeats.
  for (char c : level.solution) {
    if (c != ' ') checked.solution += c;
  }
  checked.report = reportLevel(level);
  for (const game::LevelBox& box : level.boxes) {
    if (game::footprintInfo(box.footprint).hasPattern) checked.features.insert("box");
  }
  for (const std::string& row : level.rows) {
    if (row.find('~') != std::string::npos) checked.features.insert("water");
  }
  for (const game::LevelHurdle& hurdle : level.hurdles) {
    checked.features.insert("turnstile");
    checked.features.insert(shapeOf(hurdle));
  }
  // From here the set tells nothing about features that were not asked for; a missing one may
  // simply not be wanted.
  std::erase_if(checked.features, [&](const std::string& f) { return !wanted.contains(f); });
  // The features of play are measured against par, which an unsolved level does not have, so they
  // stay absent.
  if (!checked.report.solved) return checked;
  const BoardModel model(level);
  for (const char* feature : {"sink", "double-carry", "arm-over-water"}) {
    // The wanted test comes first because each feature of play costs another full search.
    if (wanted.contains(feature) &&
        everyShortestSolutionTakes(model, checked.report.par, stepKind(model, feature))) {
      checked.features.insert(feature);
    }
  }
  return checked;
}

std::vector<CheckedLevel> checkFolder(const std::string& folder,
                                      const std::vector<FeatureRequirement>& requirements,
                                      std::vector<std::string>& problems, int first, int last) {
  // The game's own reader takes the folder; the names tell which numbers it holds, also those
  // whose files do not read.
  platform::Services services;
  services.setEchoToStderr(false);  // what does not read is among the problems
  game::LevelLibrary library;
  library.loadFolder(folder, services);
  // The set puts the numbers in ascending order and merges files that carry the same number.
  std::set<int> numbers;
  std::error_code error;
  // The error code forms report a failure instead of throwing. A failure partway ends the loop,
  // and the numbers found until then are still checked.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (const auto number = game::levelNumberOf(entry->path().filename().string())) {
      numbers.insert(*number);
    }
  }
  if (error) problems.push_back("cannot read the folder " + folder + ": " + error.message());
  std::vector<CheckedLevel> levels;
  for (int number : numbers) {
    if (number < first || number > last) continue;
    const game::LevelDefinition* level = library.definition(number);
    if (level == nullptr) {
      problems.push_back(levelName(number) + ": " + library.problem(number));
      continue;
    }
    // Overlapping requirements add up: the level is examined for the union of their features.
    std::set<std::string> wanted;
    for (const FeatureRequirement& requirement : requirements) {
      if (number >= requirement.first && number <= requirement.last) {
        wanted.insert(requirement.features.begin(), requirement.features.end());
      }
    }
    levels.push_back(checkLevel(*level, wanted));
  }
  return levels;
}

std::vector<std::string> problemsOf(const std::vector<CheckedLevel>& levels,
                                    const std::vector<FeatureRequirement>& requirements) {
  std::vector<std::string> problems;
  for (const CheckedLevel& level : levels) checkPieces(level, problems);
  // Groups are built from the levels passed in, so a partial range is judged on what it holds:
  // with levels 30 to 34 alone, the rule about the last level stays silent.
  const auto groups = byGroup(levels);
  checkCanBeLost(groups, problems);
  checkWalking(groups, problems);
  checkRepeats(levels, problems);
  checkLastIsHardest(groups, problems);
  checkFeatures(levels, requirements, problems);
  return problems;
}

}  // namespace solver
