#!/usr/bin/env bash
# What a level at rest costs: the game's window open in level 1 (the file level-00.txt) with
# nothing moving but the clock and the exit's glow, against a bare SDL2 loop that clears and
# presents 60 frames a second (tools/bare_loop.c, built here). Both run under one virtual display
# (Xvfb), in turns, for a few rounds; the processor time each used comes from /proc. Prints each
# one's share of a core and the ratio of the medians, and fails when the ratio is above the goal.
# Where pictures are made by Mesa's llvmpipe (as under Xvfb), it measures twice: with llvmpipe's
# threads as the machine gives them, and with it drawing on one thread, as on a machine of one
# core (LP_NUM_THREADS=0); the goal holds for both.
#   tools/rest-cost.sh [SECONDS [ROUNDS]]    (default: 10 seconds a run, 3 rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
rounds=${2:-3}
goal=2
tools/install-deps.sh xvfb

[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j4 --target turnstile > /dev/null
out=build/rest-cost
mkdir -p "$out"
# shellcheck disable=SC2046  # pkg-config's words are separate flags
cc -O2 -Wall -Wextra -o "$out/bare-loop" tools/bare_loop.c $(pkg-config --cflags --libs sdl2)

display=:$((200 + RANDOM % 300))
# A screen larger than the window, so that neither window is shrunk to fit it.
Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp > "$out/xvfb.log" 2>&1 &
xvfb=$!
data=$(mktemp -d)
running=""
cleanup() {
  if [[ -n $running ]]; then
    kill "$running" 2> /dev/null || true
    wait "$running" 2> /dev/null || true
  fi
  kill "$xvfb" 2> /dev/null || true
  wait "$xvfb" 2> /dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT
export DISPLAY=$display
sleep 1
kill -0 "$xvfb" 2> /dev/null || { echo "rest-cost: Xvfb did not start" >&2; exit 1; }

ticks=$(getconf CLK_TCK)
# The processor time (user and system, all threads) a process has used, in clock ticks.
used() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Runs a command, lets it settle, and prints the share of a core it uses over $seconds.
share_of() {
  local log=$1
  shift
  "$@" > "$log" 2>&1 &
  running=$!
  sleep 3  # the window opens, the level loads and its first frames are drawn
  kill -0 "$running" 2> /dev/null || { echo "rest-cost: $* ended early (see $log)" >&2; exit 1; }
  local before after
  before=$(used "$running")
  sleep "$seconds"
  after=$(used "$running")
  kill "$running"
  wait "$running" 2> /dev/null || true
  running=""
  awk -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" 'BEGIN { printf "%.3f", t / hz / s }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Measures the window and the bare loop in turns; prints the figures and whether the goal holds.
measure() {
  local setup=$1 game=() bare=() round
  for ((round = 1; round <= rounds; ++round)); do
    # The game as a player has it: its music on a silent audio device, a fresh data folder.
    game+=("$(share_of "$out/game.log" env SDL_AUDIODRIVER=dummy TURNSTILE_DATA_DIR="$data" \
      build/turnstile --size 540x960 --level 0)")
    bare+=("$(share_of "$out/bare.log" "$out/bare-loop" 540 960)")
    echo "$setup, round $round: window at rest ${game[-1]}, bare loop ${bare[-1]} of a core"
  done
  local game_median bare_median ratio
  game_median=$(median "${game[@]}")
  bare_median=$(median "${bare[@]}")
  ratio=$(awk -v g="$game_median" -v b="$bare_median" 'BEGIN { printf "%.2f", g / b }')
  echo "$setup: window at rest in level 1 $game_median of a core, bare SDL2 loop at 60 frames" \
    "a second $bare_median ($(grep -o 'renderer .*' "$out/bare.log" || echo 'renderer unknown')):" \
    "ratio $ratio (goal: at most $goal)"
  awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r <= g) }'
}

status=0
measure "as this machine draws" || status=1
LP_NUM_THREADS=0 measure "drawing on one thread" || status=1
((status == 0)) || echo "rest-cost: above the goal" >&2
exit "$status"
