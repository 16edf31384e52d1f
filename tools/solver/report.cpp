/*
 * Measures a level by numbering the states reachable from its start in breadth-first order and
 * keeping the moves between them in flat arrays. reportGraph builds this graph once, then runs a
 * backward search for dead ends and a forward pass for plain steps over it; both lean on the
 * numbering and on edges being grouped by the state they leave. reportLevel calls it first,
 * because each walled copy of the level is judged against the par it found. The text functions at
 * the end format a finished LevelReport and compute nothing new about the level.
 */
#include "solver/report.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "boxes/footprint.h"
#include "solver/state_table.h"

namespace solver {

namespace {

// Stands for "no way found yet". It is the largest 32-bit value, so the first real count compared
// with it is smaller and replaces it.
constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();

// The reachable graph as arrays over state numbers (breadth-first order): the edges leaving
// each state, with the move and whether it is a plain step.
struct Graph {
  // Holds one entry more than there are states, so the last state's range is closed too. With {0,
  // 2, 2, 3}, state 0 owns edges 0 and 1, state 1 owns none and state 2 owns edge 2.
  std::vector<std::uint32_t> firstEdge;  // edges of state n: firstEdge[n] .. firstEdge[n + 1]
  std::vector<std::uint32_t> target;
  // Figure 2 with step 3 is stored as 11, and 11 / 4 and 11 % 4 give them back. A byte has room
  // for figures 0 to 63.
  std::vector<std::uint8_t> move;  // figure * 4 + step
  std::vector<std::uint8_t> plain;
  std::vector<std::uint32_t> distance;
  // Filled in order of discovery, so the first entry is at the smallest distance from the start.
  std::vector<std::uint32_t> finished;  // the states with every figure gone
  std::size_t statesToFirstSolution = 0;
  std::size_t states() const { return distance.size(); }
};

Graph exploreAll(const BoardModel& model) {
  Graph graph;
  StateTable table(model.keyBytes());
  // One byte more than a key needs, so data() points at real storage even for a key of no bytes.
  std::vector<std::uint8_t> key(static_cast<std::size_t>(model.keyBytes()) + 1);
  model.pack(model.start(), key.data());
  table.insert(key.data(), 0, 0);
  graph.distance.push_back(0);
  // A start that is already finished is never met as a new successor, so it is recorded here, as
  // one state explored at distance 0.
  if (model.solved(model.start())) {
    graph.finished.push_back(0);
    graph.statesToFirstSolution = 1;
  }
  std::vector<Successor> next;
  // The table doubles as the search's queue: its size is read again on each pass, and the loop
  // ends once no state adds a new one. The pushes to graph.distance must keep step with the
  // table's numbers.
  for (std::uint32_t current = 0; current < table.size(); ++current) {
    graph.firstEdge.push_back(static_cast<std::uint32_t>(graph.target.size()));
    const State state = model.unpack(table.key(current));
    model.successors(state, next);
    for (const Successor& successor : next) {
      model.pack(successor.state, key.data());
      // Gives the state's number whether it is new or known. The edge is stored in both cases,
      // since the dead-end search and the choice among shortest ways need the edges into known
      // states too.
      const auto [number, added] = table.find(key.data(), current, 0);
      if (added) {
        graph.distance.push_back(graph.distance[current] + 1);
        if (model.solved(successor.state)) {
          graph.finished.push_back(number);
          // The solver's search stops at the first finished state it meets, in this order.
          if (graph.statesToFirstSolution == 0) graph.statesToFirstSolution = table.size();
        }
      }
      graph.target.push_back(number);
      graph.move.push_back(
          static_cast<std::uint8_t>(successor.figure * 4 + static_cast<int>(successor.step)));
      graph.plain.push_back(plainStep(state, successor.state));
    }
  }
  // Closes the range of the last state; without it, firstEdge[n + 1] would be read past the end.
  graph.firstEdge.push_back(static_cast<std::uint32_t>(graph.target.size()));
  return graph;
}

// How many states can still reach a finished state: a search backwards along the edges.
std::size_t statesThatCanFinish(const Graph& graph) {
  const std::size_t n = graph.states();
  // Groups the edges by target with a counting sort. Counts go one place too high so that the
  // running sum turns them into starts: targets {1, 2, 1} among three states give {0, 0, 2, 1},
  // then {0, 0, 2, 3}, so state 1 has slots 0 and 1 and state 2 has slot 2.
  std::vector<std::uint32_t> firstIncoming(n + 1, 0);
  for (std::uint32_t to : graph.target) ++firstIncoming[to + 1];
  for (std::size_t i = 0; i < n; ++i) firstIncoming[i + 1] += firstIncoming[i];
  std::vector<std::uint32_t> source(graph.target.size());
  // The next free slot of each target. It is a copy because it moves as edges are placed, while
  // firstIncoming must keep the starts for the search below.
  std::vector<std::uint32_t> fill(firstIncoming.begin(), firstIncoming.end() - 1);
  for (std::uint32_t from = 0; from < n; ++from) {
    for (std::uint32_t e = graph.firstEdge[from]; e < graph.firstEdge[from + 1]; ++e) {
      source[fill[graph.target[e]]++] = from;
    }
  }
  std::vector<std::uint8_t> canFinish(n, 0);
  std::vector<std::uint32_t> queue(graph.finished.begin(), graph.finished.end());
  // States are marked when they are queued, not when they are taken out, so each enters the queue
  // once and its final size is the answer. With no finished state the answer is 0 and the whole
  // graph is dead ends.
  for (std::uint32_t state : queue) canFinish[state] = 1;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const std::uint32_t to = queue[head];
    for (std::uint32_t e = firstIncoming[to]; e < firstIncoming[to + 1]; ++e) {
      if (!canFinish[source[e]]) {
        canFinish[source[e]] = 1;
        queue.push_back(source[e]);
      }
    }
  }
  return queue.size();
}

// The fewest plain steps on a shortest way to each state: states come in breadth-first order,
// so every state at distance d is settled before any at d + 1 is reached from it.
void leastWalking(const Graph& graph, LevelReport& report) {
  // Needs report.par to be set and at least one finished state, because `best` is used as an index
  // afterwards.
  const std::size_t n = graph.states();
  std::vector<std::uint32_t> plain(n, kUnreached), cameBy(n, kUnreached);
  plain[0] = 0;
  for (std::uint32_t from = 0; from < n; ++from) {
    for (std::uint32_t e = graph.firstEdge[from]; e < graph.firstEdge[from + 1]; ++e) {
      const std::uint32_t to = graph.target[e];
      // Edges that stay level or lead back towards the start cannot lie on a shortest way.
      if (graph.distance[to] != graph.distance[from] + 1) continue;
      const std::uint32_t walked = plain[from] + graph.plain[e];
      // On a tie the edge found first stays, so the same graph gives the same solution each time.
      if (walked < plain[to]) {
        plain[to] = walked;
        cameBy[to] = e;
      }
    }
  }
  std::uint32_t best = kUnreached;
  for (std::uint32_t state : graph.finished) {
    // A finished state further away than par might be reached with less walking, but not by a
    // shortest solution.
    if (graph.distance[state] != static_cast<std::uint32_t>(report.par)) continue;
    if (best == kUnreached || plain[state] < plain[best]) best = state;
  }
  report.plainSteps = static_cast<int>(plain[best]);
  // Back along the edges that settled each state: the edge's source is the state whose edge
  // range holds it.
  for (std::uint32_t at = best; at != 0;) {
    // The way is followed from its end, so each move goes in at the front. State 0 is the start
    // and ends the loop.
    const std::uint32_t e = cameBy[at];
    report.leastWalking.insert(report.leastWalking.begin(),
                               Move{graph.move[e] / 4, static_cast<Step>(graph.move[e] % 4)});
    // Binary search for the last state whose range starts at or before e, which steps over states
    // without edges. With starts {0, 2, 2, 3} and e = 2, low goes 0, 1, 2 and the source is state
    // 2.
    std::uint32_t low = 0, high = static_cast<std::uint32_t>(n);
    while (high - low > 1) {
      const std::uint32_t middle = (low + high) / 2;
      (graph.firstEdge[middle] <= e ? low : high) = middle;
    }
    at = low;
  }
}

std::string percent(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", share * 100.0);
  return text;
}

// 1,744,654
std::string thousands(std::size_t count) {
  const std::string digits = std::to_string(count);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 12345 gets it at i = 2, with
    // 345 to come. The test for i = 0 keeps 123456 from starting with one.
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string decimal(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", share);
  return text;
}

}  // namespace

bool plainStep(const State& from, const State& to) {
  return from.boxes == to.boxes && from.sunk == to.sunk && from.hurdles == to.hurdles;
}

double LevelReport::deadEndShare() const {
  return reachableStates == 0
             ? 0.0
             : static_cast<double>(deadEndStates) / static_cast<double>(reachableStates);
}

double LevelReport::walkingShare() const {
  // par is 0 for an unsolved level as well as for one finished at the start, and both give a share
  // of 0.
  return par == 0 ? 0.0 : static_cast<double>(plainSteps) / static_cast<double>(par);
}

std::vector<std::string> LevelReport::unneeded() const {
  std::vector<std::string> names;
  for (const PieceReport& piece : pieces) {
    if (!piece.needed && !piece.neverMoves) names.push_back(piece.name);
  }
  return names;
}

LevelReport reportGraph(const BoardModel& model) {
  const auto began = std::chrono::steady_clock::now();
  LevelReport report;
  const Graph graph = exploreAll(model);
  report.reachableStates = graph.states();
  // Without a solution the search would run through the whole graph, so its full size is the
  // count.
  report.statesExplored =
      graph.statesToFirstSolution ? graph.statesToFirstSolution : graph.states();
  report.deadEndStates = graph.states() - statesThatCanFinish(graph);
  if (!graph.finished.empty()) {
    report.solved = true;
    report.par = static_cast<int>(graph.distance[graph.finished.front()]);
    leastWalking(graph, report);
    report.leastWalkingText = solutionText(report.leastWalking, model.figureCount());
  }
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return report;
}

game::LevelDefinition withPieceFixed(const game::LevelDefinition& level, PieceReport::Kind kind,
                                     std::size_t index) {
  std::vector<std::string> rows = level.rows;
  const auto wall = [&](int x, int y) {
    // Rows run from the top while y counts up from the bottom: in a map of height 6, y = 0 is row
    // 5.
    rows[static_cast<std::size_t>(level.height - 1 - y)][static_cast<std::size_t>(x)] = '#';
  };
  if (kind == PieceReport::Kind::Box) {
    for (const game::Cell& cell : level.boxes.at(index).cells) wall(cell.x, cell.y);
  } else {
    // Directions 0 to 3 are right, down, left and up, with y growing upwards.
    static constexpr int kDirX[4] = {1, 0, -1, 0}, kDirY[4] = {0, -1, 0, 1};
    // at() throws for an index the level does not have, as it does for boxes above.
    const game::LevelHurdle& hurdle = level.hurdles.at(index);
    wall(hurdle.pivot.x, hurdle.pivot.y);
    for (int d : hurdle.armDirections) wall(hurdle.pivot.x + kDirX[d], hurdle.pivot.y + kDirY[d]);
  }
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  game::LevelParseResult parsed = game::parseLevel(text, level.file, level.number);
  if (auto* error = std::get_if<game::LevelError>(&parsed)) {
    throw std::runtime_error("the level with a piece fixed does not read: " + error->text());
  }
  return std::get<game::LevelDefinition>(parsed);
}

LevelReport reportLevel(const game::LevelDefinition& level) {
  const auto began = std::chrono::steady_clock::now();
  const BoardModel model(level);
  LevelReport report = reportGraph(model);
  const auto fix = [&](PieceReport piece, std::size_t index) {
    const BoardModel fixed(withPieceFixed(level, piece.kind, index));
    const SearchResult found = solve(fixed);
    if (found.solved) piece.parWhenFixed = found.par();
    // With par 21, a copy of par 23 makes the piece needed and one of par 21 does not. If the
    // level itself has no solution, its pieces all count as needed.
    piece.needed = !report.solved || !found.solved || found.par() > report.par;
    if (piece.kind == PieceReport::Kind::Box &&
        !game::footprintInfo(level.boxes[index].footprint).hasPattern) {
      piece.neverMoves = true;
    }
    report.pieces.push_back(piece);
  };
  for (std::size_t b = 0; b < level.boxes.size(); ++b) {
    const game::LevelBox& box = level.boxes[b];
    fix(PieceReport{PieceReport::Kind::Box, std::string("box ") + box.letter,
                    std::string(1, box.letter), box.pivot.x, box.pivot.y, std::nullopt, false},
        b);
  }
  for (std::size_t h = 0; h < level.hurdles.size(); ++h) {
    const game::LevelHurdle& hurdle = level.hurdles[h];
    fix(PieceReport{PieceReport::Kind::Turnstile, "turnstile " + std::to_string(h + 1),
                    "t" + std::to_string(h + 1), hurdle.pivot.x, hurdle.pivot.y, std::nullopt,
                    false},
        h);
  }
  // Replaces the time set by reportGraph with one that includes solving the copies.
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return report;
}

std::string reportText(const std::string& file, const LevelReport& report) {
  std::ostringstream out;
  out << file << ": ";
  if (!report.solved) {
    out << "no solution among " << report.reachableStates << " reachable states\n";
    return out.str();
  }
  out << "par " << report.par << ", " << report.statesExplored << " states explored, "
      << report.reachableStates << " reachable\n"
      << "  dead ends: " << percent(report.deadEndShare()) << " (" << report.deadEndStates
      << " states from which the level cannot be finished)\n"
      << "  walking:   " << percent(report.walkingShare()) << " (" << report.plainSteps << " of "
      << report.par << " steps plain in the least walking shortest solution "
      << report.leastWalkingText << ")\n";
  for (const PieceReport& piece : report.pieces) {
    out << "  " << piece.name << " at " << piece.x << "," << piece.y << ": "
        << (piece.neverMoves ? "never moves"
            : piece.needed   ? "needed"
                             : "NOT NEEDED")
        << " ("
        << (piece.parWhenFixed ? "par " + std::to_string(*piece.parWhenFixed) : "no solution")
        << " when fixed in place)\n";
  }
  return out.str();
}

std::string reportLine(const std::string& file, int number, const LevelReport& report) {
  std::ostringstream out;
  out << "report file=" << file << " level=" << number;
  if (!report.solved) {
    out << " par=none reachable=" << report.reachableStates << "\n";
    return out.str();
  }
  out << " par=" << report.par << " states=" << report.statesExplored
      << " reachable=" << report.reachableStates << " deadends=" << report.deadEndStates
      << " deadshare=" << decimal(report.deadEndShare()) << " plain=" << report.plainSteps
      << " walkshare=" << decimal(report.walkingShare()) << " unneeded=";
  std::string unneeded, pieces;
  for (const PieceReport& piece : report.pieces) {
    if (!piece.needed && !piece.neverMoves) {
      if (!unneeded.empty()) unneeded += ",";
      unneeded += piece.tag;
    }
    if (!pieces.empty()) pieces += ",";
    // Each piece reads tag:value: a:fixed for a box that never moves, t1:par23 for a copy solved
    // in 23 steps, t2:none for a copy without a solution.
    pieces += piece.tag;
    pieces += ":";
    if (piece.neverMoves) {
      pieces += "fixed";
    } else if (piece.parWhenFixed) {
      pieces += "par" + std::to_string(*piece.parWhenFixed);
    } else {
      pieces += "none";
    }
  }
  // A dash stands for an empty list, so no field is left without a value.
  out << (unneeded.empty() ? "-" : unneeded) << " pieces=" << (pieces.empty() ? "-" : pieces)
      << "\n";
  return out.str();
}

std::string reportRow(int number, const std::string& title, const LevelReport& report) {
  std::ostringstream out;
  out << "| " << number << " | " << title << " | ";
  if (!report.solved) {
    // The empty cells keep the row at the same seven columns as a solved one.
    out << "none | " << thousands(report.reachableStates) << " | | | |\n";
    return out.str();
  }
  std::string pieces;
  for (const PieceReport& piece : report.pieces) {
    if (piece.neverMoves) continue;
    if (!pieces.empty()) pieces += ", ";
    pieces += piece.name;
    if (!piece.needed) pieces += " NOT NEEDED";
  }
  out << report.par << " | " << thousands(report.statesExplored) << " | "
      << percent(report.deadEndShare()) << " | " << percent(report.walkingShare()) << " | "
      << (pieces.empty() ? "none" : pieces) << " |\n";
  return out.str();
}

}  // namespace solver
