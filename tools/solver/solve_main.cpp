// turnstile-solve: finds the fewest steps that finish a level, writes the solution and the par
// into the level file's header, and checks the solution by playing it through the real game.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/solution_replay.h"
#include "scenes/level_file.h"
#include "scenes/level_library.h"
#include "solver/level_check.h"
#include "solver/report.h"
#include "solver/solver.h"

namespace {

// What the command line asked for, shared by the files of one run. A non-empty checkFolder selects
// the folder check, and number stays -1 when none is given, since 0 is a level number that can be
// asked for.
struct Options {
  bool write = false;
  bool trace = false;
  bool replay = false;
  bool alone = false;
  bool report = false;
  bool table = false;
  std::string checkFolder;
  std::string requirements;
  std::size_t limit = 0;
  int number = -1;
  std::vector<std::string> files;
};

void usage() {
  std::cout
      << "usage: turnstile-solve [--write] [--replay] [--trace] [--alone] [--limit N]\n"
         "                       [--number N] LEVEL-FILE...\n"
         "       turnstile-solve --report [--table] [--number N] LEVEL-FILE...\n"
         "       turnstile-solve --check FOLDER [--requirements FILE]\n"
         "Finds the fewest steps that finish each level (a breadth-first search over its\n"
         "states) and prints the par, the states explored, the time and the solution.\n"
         "  --write   writes 'solution:' and 'par:' into the file's header\n"
         "  --replay  plays the solution through the real game, headless, and checks that\n"
         "            the level completes in exactly par steps\n"
         "  --trace   prints the board after every move\n"
         "  --alone   for levels with several figures: whether each figure could leave on its\n"
         "            own while the others stand where they started\n"
         "  --limit N gives up after N states\n"
         "  --number N reads the file as level N (default: the NN of level-NN.txt)\n"
         "  --report  instead: par, states, dead-end share (reachable states from which the\n"
         "            level cannot be finished), walking share (plain steps of the least\n"
         "            walking shortest solution) and whether each box and turnstile is needed\n"
         "            (the level is longer or unsolvable with it fixed in place), then the\n"
         "            same as one line beginning 'report ' for grep\n"
         "  --table   with --report: one row of the table in levels/README.md per level\n"
         "  --check FOLDER  checks the levels of a folder against the rules of the curve\n"
         "            (tools/solver/level_check.h) and prints what breaks them; what each\n"
         "            group must have is read from the 'requires' lines of FOLDER/README.md\n"
         "            or of --requirements FILE\n";
}

int levelNumberOf(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  if (name.starts_with("level-") && name.ends_with(".txt")) {
    try {
      // The prefix and the ending take 6 + 4 characters, so "level-07.txt" leaves "07", which is
      // 7. A name with no digits there, or too many for an int, makes stoi throw and ends in the 0
      // below.
      return std::stoi(name.substr(6, name.size() - 10));
    } catch (const std::exception&) {
    }
  }
  return 0;
}

std::string readFile(const std::string& path) {
  // Binary mode keeps carriage returns, which withSolution must see and hand back. A file that
  // does not open gives an empty text.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces or adds the header lines "solution:" and "par:", keeping everything else.
std::string withSolution(const std::string& text, const std::string& solution, int par) {
  // The line ends dropped here are added again on output, so the result ends with a newline even
  // if the text did not.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::size_t separator = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The first separator ends the header; a later line of dashes belongs to what follows and is
    // copied as it is.
    if (lines[i] == "---" || lines[i] == "---\r") {
      separator = i;
      break;
    }
  }
  // A text without a separator is all map, so one is put on top and the header above it starts out
  // empty.
  if (separator == lines.size()) {
    lines.insert(lines.begin(), "---");
    separator = 0;
  }
  const auto keyOf = [](const std::string& line) {
    // Takes what stands between the first non-blank character and the first colon, so "  par : 21"
    // gives "par". A line without a colon gives an empty key and is therefore kept. The colon is
    // itself non-blank, so it cannot come before `start`.
    const std::size_t start = line.find_first_not_of(" \t");
    const std::size_t colon = line.find(':');
    if (start == std::string::npos || colon == std::string::npos) return std::string();
    std::string key = line.substr(start, colon - start);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    return key;
  };
  std::vector<std::string> header;
  for (std::size_t i = 0; i < separator; ++i) {
    const std::string key = keyOf(lines[i]);
    // Old values are dropped wherever they stand in the header, so writing a file twice still
    // leaves one solution and one par.
    if (key != "solution" && key != "par") header.push_back(lines[i]);
  }
  // After the title and hint, before comments.
  std::size_t at = 0;
  while (at < header.size() && (keyOf(header[at]) == "title" || keyOf(header[at]) == "hint")) ++at;
  // `at` counts the title and hint lines that open the header and stops at the first other line,
  // so a header that begins with a comment gets the two new lines above it.
  header.insert(header.begin() + static_cast<std::ptrdiff_t>(at),
                {"solution: " + solution, "par: " + std::to_string(par)});
  std::string out;
  for (const std::string& line : header) out += line + "\n";
  // Starts at the separator itself, so it and the map go out unchanged.
  for (std::size_t i = separator; i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

// The level report, for people and as a line for machines; fails when the level has no solution.
int reportFile(const std::string& path, int number, const game::LevelDefinition& level,
               bool table) {
  solver::LevelReport report;
  try {
    // Throws when a copy with a piece walled in does not read; that becomes a message and a
    // failure for this file, and the run goes on to the next.
    report = solver::reportLevel(level);
  } catch (const std::exception& problem) {
    std::cerr << problem.what() << "\n";
    return 1;
  }
  const std::string name = std::filesystem::path(path).filename().string();
  // With --table the row is printed alone, so the rows of several files follow each other without
  // report text between them.
  if (table) {
    std::cout << solver::reportRow(number, level.title, report);
    return report.solved ? 0 : 1;
  }
  std::cout << solver::reportText(name, report) << "  " << std::fixed << std::setprecision(2)
            << report.seconds << " s\n"
            << solver::reportLine(name, number, report);
  return report.solved ? 0 : 1;
}

int solveFile(const std::string& path, const Options& options) {
  // A number from the command line wins over the file name, and 0 counts as given.
  const int number = options.number >= 0 ? options.number : levelNumberOf(path);
  const std::string text = readFile(path);
  game::LevelParseResult parsed = game::parseLevel(text, path, number);
  if (auto* error = std::get_if<game::LevelError>(&parsed)) {
    std::cerr << error->text() << "\n";
    return 1;
  }
  // A reference into `parsed`, which therefore has to live until the function ends.
  const auto& level = std::get<game::LevelDefinition>(parsed);
  std::unique_ptr<solver::BoardModel> model;
  try {
    // The constructor can throw, so the model is held by pointer: it is built inside the try and
    // used after it.
    model = std::make_unique<solver::BoardModel>(level);
  } catch (const std::exception& problem) {
    std::cerr << problem.what() << "\n";
    return 1;
  }
  // Leaves before the search, so --write, --replay, --trace and --alone have no effect together
  // with --report.
  if (options.report) return reportFile(path, number, level, options.table);
  solver::SearchOptions search;
  search.stateLimit = options.limit;
  // A level can have several shortest solutions; the one chosen here is the one counted, traced,
  // replayed and written below.
  const solver::SearchResult result = solver::solveWithFewestChanges(*model, search);
  const std::string name = std::filesystem::path(path).filename().string();
  std::cout << std::left << std::setw(14) << name << std::right;
  if (!result.solved) {
    // `exhausted` tells a search that ran out of states, which proves there is no solution, from
    // one stopped by --limit, which proves nothing.
    std::cout << (result.exhausted ? " has no solution" : " gave up") << " after "
              << result.statesExplored << " states, " << std::fixed << std::setprecision(2)
              << result.seconds << " s\n";
    return 1;
  }
  // The same string is replayed and written, so a replay that passes vouches for the text that
  // goes into the file.
  const std::string solution = solver::solutionText(result.moves, model->figureCount());
  std::cout << " par " << std::setw(3) << result.par() << "  states " << std::setw(9)
            << result.statesExplored << "  " << std::fixed << std::setprecision(2) << result.seconds
            << " s  " << solution << "\n";
  {
    // What the shortest solution uses: pushes of each box, sinks, turns and carries.
    std::map<char, int> pushes;
    int sinks = 0, single = 0, twice = 0, overWater = 0;
    solver::State state = model->start();
    for (const solver::Move& move : result.moves) {
      solver::Outcome outcome{};
      const solver::State before = state;
      // The moves come from the search over this same model, so each is accepted in turn and the
      // result is used without a test. They must be played in order from the start.
      state = *model->step(state, move.figure, move.step, &outcome);
      for (std::size_t b = 0; b < model->boxCount(); ++b) {
        // Boxes have the same index in the state and in the level, which is how the letter is
        // found. A change of a box's entry counts whatever the outcome of the move was.
        if (state.boxes[b] != before.boxes[b]) ++pushes[level.boxes[b].letter];
      }
      sinks += outcome == solver::Outcome::PushedAndSank;
      single += outcome == solver::Outcome::TurnedSingle;
      twice += outcome == solver::Outcome::TurnedDouble;
      if (outcome == solver::Outcome::TurnedSingle || outcome == solver::Outcome::TurnedDouble) {
        // Counts a turn that leaves more arms over water than before: going from one to two
        // counts, while one before and one after does not.
        overWater += model->armsOnWater(state) > model->armsOnWater(before);
      }
    }
    std::vector<std::string> uses;
    for (const auto& [letter, count] : pushes) {
      uses.push_back(std::string("box ") + letter + " pushed " + std::to_string(count));
    }
    if (sinks) uses.push_back(std::to_string(sinks) + " sunk");
    if (single) uses.push_back(std::to_string(single) + " single carries");
    if (twice) uses.push_back(std::to_string(twice) + " double carries");
    if (overWater) uses.push_back(std::to_string(overWater) + " turns onto water");
    std::cout << "  uses:";
    for (std::size_t i = 0; i < uses.size(); ++i) std::cout << (i ? ", " : " ") << uses[i];
    std::cout << (uses.empty() ? " walking only\n" : "\n");
  }
  int status = 0;
  // A different par in the header is reported but is no failure, so --write can still replace it.
  if (level.par && *level.par != result.par()) {
    std::cout << "  the file says par " << *level.par << "\n";
  }
  if (options.trace) {
    solver::State state = model->start();
    std::cout << model->draw(state);
    for (const solver::Move& move : result.moves) {
      solver::Outcome outcome{};
      state = *model->step(state, move.figure, move.step, &outcome);
      // Indexed by the value of Outcome, so the texts must stay in the order of that enum.
      static const char* kOutcomes[] = {
          "walks", "pushes", "pushes, the box sinks", "turns, carried one", "turns, carried two",
          "leaves"};
      std::cout << "figure " << move.figure + 1 << " " << solver::letterOf(move.step) << ": "
                << kOutcomes[static_cast<int>(outcome)] << "\n"
                << model->draw(state);
    }
  }
  // With a single figure this would repeat the search above. The answers are printed and do not
  // change the status.
  if (options.alone && model->figureCount() > 1) {
    for (int k = 0; k < model->figureCount(); ++k) {
      solver::SearchOptions alone;
      // Figures count from 0 in the model and from 1 in the output.
      alone.onlyFigure = k;
      alone.stateLimit = options.limit;
      const solver::SearchResult own = solver::solve(*model, alone);
      std::cout << "  figure " << k + 1 << " on its own: "
                << (own.solved      ? "leaves in " + std::to_string(own.par()) + " steps"
                    : own.exhausted ? std::string("cannot leave")
                                    : std::string("undecided"))
                << "\n";
    }
  }
  if (options.replay) {
    app::GameOptions gameOptions;
    std::string scratch =
        (std::filesystem::temp_directory_path() / "turnstile-solve-XXXXXX").string();
    // mkdtemp puts the real name over the six X characters in place, so from here on `scratch`
    // holds the folder that was made.
    if (mkdtemp(scratch.data()) == nullptr) {
      std::cerr << "cannot make a scratch folder for the replay\n";
      return 1;
    }
    gameOptions.dataFolder = scratch;
    gameOptions.persistentSettings = false;
    gameOptions.echoLog = false;
    {
      // The inner block ends the life of the game and the replay before their data folder is
      // removed.
      app::GameApp game(gameOptions);
      // The game gets the text as it was read, with its old header; the new solution is handed to
      // playAll separately.
      game.levels().loadText(number, text, path);
      app::SolutionReplay replay(game, number);
      const app::ReplayReport report = replay.playAll(solution);
      if (!report.completed) {
        std::cout << "  replay: " << report.message << "\n";
        status = 1;
      } else if (report.steps != result.par()) {
        std::cout << "  replay: completed in " << report.steps << " steps, not " << result.par()
                  << "\n";
        status = 1;
      } else {
        std::cout << "  replay: completed in " << report.steps << " steps\n";
      }
    }
    // With an error code, remove_all does not throw, so a folder that cannot be removed leaves the
    // result as it is.
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }
  // A failed replay leaves the file untouched. Without --replay the status is still 0 here, and
  // the solution is written as the search found it.
  if (options.write && status == 0) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << withSolution(text, solution, result.par());
    if (!out) {
      std::cerr << path << ": cannot write the file\n";
      return 1;
    }
  }
  return status;
}

// The check over a folder: one line a problem, and a failure when there is any.
int checkFolder(const Options& options) {
  // The README.md of the folder may be absent, and the check then runs with no requirements; a
  // file named with --requirements must exist.
  const std::string file = options.requirements.empty()
                               ? (std::filesystem::path(options.checkFolder) / "README.md").string()
                               : options.requirements;
  std::vector<std::string> problems;
  std::vector<solver::FeatureRequirement> requirements;
  if (std::filesystem::exists(file)) {
    requirements = solver::readRequirements(readFile(file), problems);
  } else if (!options.requirements.empty()) {
    std::cerr << file << ": cannot be read\n";
    return 2;
  }
  // Adds to the same list, so the output gives bad requirement lines first, then files that do not
  // read, then broken rules.
  const std::vector<solver::CheckedLevel> levels =
      solver::checkFolder(options.checkFolder, requirements, problems);
  for (const std::string& problem : solver::problemsOf(levels, requirements)) {
    problems.push_back(problem);
  }
  for (const std::string& problem : problems) std::cout << problem << "\n";
  std::cout << levels.size() << " levels checked, " << requirements.size() << " requirement lines, "
            << problems.size() << " problems\n";
  return problems.empty() ? 0 : 1;
}

}  // namespace

// Returns 0 when everything held, 1 when a level or the check failed, and 2 when the command line
// could not be used.
int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      usage();
      return 0;
    } else if (argument == "--write") {
      options.write = true;
    } else if (argument == "--trace") {
      options.trace = true;
    } else if (argument == "--replay") {
      options.replay = true;
    } else if (argument == "--alone") {
      options.alone = true;
    } else if (argument == "--report") {
      options.report = true;
    } else if (argument == "--table") {
      options.table = true;
    } else if (argument == "--check" && i + 1 < argc) {
      options.checkFolder = argv[++i];
    } else if (argument == "--requirements" && i + 1 < argc) {
      options.requirements = argv[++i];
    } else if ((argument == "--limit" || argument == "--number") && i + 1 < argc) {
      const long value = std::strtol(argv[++i], nullptr, 10);
      // Refusing negative values also keeps the -1 in Options free to mean that no number was
      // given.
      if (value < 0) {
        std::cerr << argument << " needs a whole number\n";
        return 2;
      }
      if (argument == "--limit") {
        options.limit = static_cast<std::size_t>(value);
      } else {
        options.number = static_cast<int>(value);
      }
    } else if (argument.starts_with("--")) {
      // An option that takes a value but comes last on the line ends up here as well, since its
      // own branch asks for a following argument.
      std::cerr << "unknown option " << argument << "\n";
      usage();
      return 2;
    } else {
      options.files.push_back(argument);
    }
  }
  // The folder check goes first, and level files named beside it are not looked at.
  if (!options.checkFolder.empty()) return checkFolder(options);
  if (options.files.empty()) {
    usage();
    return 2;
  }
  int status = 0;
  // The later files are still worked through after a failure, and the failure sticks: results 0,
  // 1, 0 give 1.
  for (const std::string& file : options.files) status |= solveFile(file, options);
  return status;
}
