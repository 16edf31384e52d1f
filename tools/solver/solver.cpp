/*
 * Finds a shortest move list for a level and converts such lists to and from replay text. Both
 * searches number the states they meet in a StateTable, then rebuild the answer by following
 * parent links from the goal back to state 0, the start. solve() needs no separate queue, since
 * the numbering is the queue; solveWithFewestChanges() orders its work by cost and adds the
 * steered figure to the key. solutionText() and movesOf() each drive a Steering, so text is
 * written and read under the same control rules.
 */
#include "solver/solver.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>

#include "solver/state_table.h"

namespace solver {

namespace {

bool goalReached(const BoardModel& model, const State& state, int onlyFigure) {
  if (onlyFigure >= 0) return state.figures[static_cast<std::size_t>(onlyFigure)] == kGone;
  return model.solved(state);
}

}  // namespace

SearchResult solve(const BoardModel& model, const SearchOptions& options) {
  const auto began = std::chrono::steady_clock::now();
  SearchResult result;
  StateTable table(model.keyBytes());
  std::vector<std::uint8_t> key(static_cast<std::size_t>(model.keyBytes()) + 1);
  model.pack(model.start(), key.data());
  table.insert(key.data(), 0, 0);

  std::optional<std::uint32_t> goal;
  if (goalReached(model, model.start(), options.onlyFigure)) goal = 0;
  std::vector<Successor> next;
  // The table's order is the breadth-first order: state n is expanded after all before it.
  for (std::uint32_t current = 0; !goal && current < table.size(); ++current) {
    // Checked once per expanded state, so the table can pass the limit by one state's successors.
    // Stopping here leaves both solved and exhausted false.
    if (options.stateLimit != 0 && table.size() >= options.stateLimit) break;
    const State state = model.unpack(table.key(current));
    model.successors(state, next, options.onlyFigure);
    for (const Successor& successor : next) {
      if (options.refuse && options.refuse(state, successor)) continue;
      model.pack(successor.state, key.data());
      // Figure and step share one byte: figure 2 with step value 3 gives 11, and 11 / 4 = 2, 11 %
      // 4 = 3 undo it below.
      const auto move =
          static_cast<std::uint8_t>(successor.figure * 4 + static_cast<int>(successor.step));
      // A known state keeps its first parent, which lies at the same depth or nearer the start.
      if (!table.insert(key.data(), current, move)) continue;
      // Testing on discovery is enough: states are found in order of depth, so the first goal is a
      // nearest one. It was just added, hence the number size() - 1.
      if (goalReached(model, successor.state, options.onlyFigure)) {
        goal = static_cast<std::uint32_t>(table.size() - 1);
        break;
      }
    }
    // The last state in the table has been expanded and added nothing, so no work is left.
    if (!goal && current + 1 == table.size()) result.exhausted = true;
  }

  if (goal) {
    result.solved = true;
    for (std::uint32_t at = *goal; at != 0; at = table.parent(at)) {
      const std::uint8_t move = table.move(at);
      result.moves.insert(result.moves.begin(), Move{move / 4, static_cast<Step>(move % 4)});
    }
  }
  result.statesExplored = table.size();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return result;
}

SearchResult solveWithFewestChanges(const BoardModel& model, const SearchOptions& options) {
  // With a single moving figure, changes cannot tell two solutions apart.
  if (model.figureCount() == 1 || options.onlyFigure >= 0) return solve(model, options);
  const auto began = std::chrono::steady_clock::now();
  const int figures = model.figureCount();
  // A state here is the board and the steered figure (one more byte). Costs are steps, then
  // changes: a change costs no step, so states are settled in the order (steps, changes).
  const auto boardBytes = static_cast<std::size_t>(model.keyBytes());
  StateTable table(static_cast<int>(boardBytes) + 1);
  std::vector<std::uint8_t> key(boardBytes + 1);
  std::vector<std::uint64_t> cost;  // steps << 32 | changes, per state number
  using Entry = std::pair<std::uint64_t, std::uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  // Records a way to reach a state and queues it if the state is new or the way is cheaper. New
  // states append to cost just as the table numbers them, so cost[number] stays aligned. A cheaper
  // way leaves the old queue entry behind; the comparison with cost after the pop drops it.
  const auto relax = [&](const State& state, int steered, std::uint64_t at, std::uint32_t parent,
                         std::uint8_t move) {
    model.pack(state, key.data());
    key[boardBytes] = static_cast<std::uint8_t>(steered);
    const auto [number, added] = table.find(key.data(), parent, move);
    if (added) {
      cost.push_back(at);
    } else if (at < cost[number]) {
      cost[number] = at;
      table.reparent(number, parent, move);
    } else {
      return;
    }
    open.push({at, number});
  };
  // The figure that gets control after `steered`: the next one on the board in the cycle.
  const auto after = [&](const State& state, int steered) {
    // k runs up to figures, so the steered figure itself is tried last and keeps control when it
    // is the only one left.
    for (int k = 1; k <= figures; ++k) {
      const int candidate = (steered + k) % figures;
      if (state.figures[static_cast<std::size_t>(candidate)] != kGone) return candidate;
    }
    return steered;
  };
  // Steps sit in the high half, so 3 steps with 2 changes cost less than 4 steps with none.
  constexpr std::uint64_t kStep = 1ull << 32;
  // Cannot clash with a step: four figures with four steps use only codes 0 to 15.
  constexpr std::uint8_t kChange = 255;
  // Must come first: the start becomes number 0, where the walk back ends, and its cost of 0 can
  // never be beaten, so its parent is never replaced.
  relax(model.start(), 0, 0, 0, 0);
  SearchResult result;
  std::optional<std::uint32_t> goal;
  while (!open.empty()) {
    const auto [at, number] = open.top();
    open.pop();
    if (at != cost[number]) continue;  // a cheaper way to it was settled before
    if (options.stateLimit != 0 && table.size() >= options.stateLimit) break;
    const State state = model.unpack(table.key(number));
    const int steered = table.key(number)[boardBytes];
    // Tested when taken from the queue, not when found: a way with as many steps but fewer changes
    // may still turn up before that.
    if (model.solved(state)) {
      goal = number;
      break;
    }
    int onBoard = 0;
    for (int k = 0; k < figures; ++k)
      onBoard += state.figures[static_cast<std::size_t>(k)] != kGone;
    for (Step step : kSteps) {
      const std::optional<State> next = model.step(state, steered, step);
      if (!next) continue;
      // A departure passes control on by itself.
      const bool left = next->figures[static_cast<std::size_t>(steered)] == kGone;
      relax(*next, left ? after(*next, steered) : steered, at + kStep, number,
            static_cast<std::uint8_t>(steered * 4 + static_cast<int>(step)));
    }
    // The change button is shown while two figures or more are on the board.
    if (onBoard >= 2) relax(state, after(state, steered), at + 1, number, kChange);
  }
  if (goal) {
    result.solved = true;
    for (std::uint32_t at = *goal; at != 0; at = table.parent(at)) {
      const std::uint8_t move = table.move(at);
      // Changes are left out of the moves; solutionText() works them out again.
      if (move == kChange) continue;
      result.moves.insert(result.moves.begin(), Move{move / 4, static_cast<Step>(move % 4)});
    }
  } else {
    result.exhausted = open.empty();
  }
  result.statesExplored = table.size();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return result;
}

Steering::Steering(int figureCount) : figureCount_(figureCount) {}

// With three figures, 0 steered and 1 gone, next_ = 1 is skipped, 2 takes control and next_
// becomes 0. If nobody is on the board, steered_ stays as it was.
void Steering::change(const std::array<bool, 4>& onBoard) {
  if (figureCount_ == 2) {
    // Two figures: the control passes to the other whether or not it is on the board.
    steered_ = next_;
    next_ = 1 - next_;
    return;
  }
  // With one figure next_ starts at 1, which is no figure, so it must not be used as an index.
  if (figureCount_ < 2) return;
  int k = next_;
  for (int tries = 0; tries < figureCount_; ++tries) {
    const int after = (k + 1) % figureCount_;
    if (onBoard[static_cast<std::size_t>(k)]) {
      steered_ = k;
      next_ = after;
      return;
    }
    next_ = after;
    k = after;
  }
}

// Both callers clear the leaving figure's flag first, so that with three or more figures the cycle
// cannot hand control back to it.
void Steering::departed(const std::array<bool, 4>& onBoard) {
  change(onBoard);
}

// For two figures and the moves 0 up, 1 left (exit), 0 right (exit) the text is UXLR: the second
// change comes from the departure and needs no X.
std::string solutionText(const std::vector<Move>& moves, int figureCount) {
  std::string text;
  Steering steering(figureCount);
  std::array<bool, 4> onBoard{};
  for (int k = 0; k < figureCount; ++k) onBoard[static_cast<std::size_t>(k)] = true;
  // Which figures leave follows from the moves alone: a figure's last move is its exit.
  std::array<std::size_t, 4> last{};
  for (std::size_t i = 0; i < moves.size(); ++i) {
    last[static_cast<std::size_t>(moves[i].figure)] = i;
  }
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Move& move = moves[i];
    for (int guard = 0; steering.steered() != move.figure && guard < 4; ++guard) {
      steering.change(onBoard);
      text += 'X';
    }
    text += letterOf(move.step);
    if (i == last[static_cast<std::size_t>(move.figure)]) {
      onBoard[static_cast<std::size_t>(move.figure)] = false;
      if (figureCount > 1) steering.departed(onBoard);
    }
  }
  return text;
}

std::optional<std::vector<Move>> movesOf(const BoardModel& model, const std::string& text,
                                         int* failedAt) {
  std::vector<Move> moves;
  State state = model.start();
  Steering steering(model.figureCount());
  const auto fail = [&](std::size_t at) -> std::optional<std::vector<Move>> {
    if (failedAt) *failedAt = static_cast<int>(at);
    return std::nullopt;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::array<bool, 4> onBoard{};
    for (int k = 0; k < model.figureCount(); ++k) {
      onBoard[static_cast<std::size_t>(k)] = state.figures[static_cast<std::size_t>(k)] != kGone;
    }
    const char letter = text[i];
    if (letter == 'X') {
      steering.change(onBoard);
      continue;
    }
    // The index is cast straight to Step, so the letters must stand in the order of the enum's
    // values.
    const std::size_t found = std::string_view("UDLR").find(letter);
    if (found == std::string_view::npos) return fail(i);
    const Move move{steering.steered(), static_cast<Step>(found)};
    std::optional<State> after = model.step(state, move.figure, move.step);
    if (!after) return fail(i);
    state = *after;
    moves.push_back(move);
    if (state.figures[static_cast<std::size_t>(move.figure)] == kGone) {
      // The flags were taken before the step, so the departure has to be entered by hand.
      onBoard[static_cast<std::size_t>(move.figure)] = false;
      if (model.figureCount() > 1) steering.departed(onBoard);
    }
  }
  // An index one past the last letter means that every letter was accepted but the level is not
  // finished.
  if (!model.solved(state)) return fail(text.size());
  return moves;
}

}  // namespace solver
