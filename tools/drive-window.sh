#!/usr/bin/env bash
# Plays the window under a virtual display with mouse input, as a person would: from the menu
# into level 1, a held swipe on the board to the right, then a slide on the arrow pad from the
# down arrow onto the left one, which walks the figure into the exit. Writes a picture of the
# screen after each stage to the folder given (default build/drive), to be looked at.
# Installs what it needs (Xvfb, xdotool, xwd and netpbm) and builds the game first.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/drive}
mkdir -p "$out"
tools/install-deps.sh xvfb xdotool x11-apps netpbm python3 >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build --target turnstile turnstile-sim -j"$(nproc)" >&2

# Where to tap, from the game's own layout at the window's canvas (540 x 960): the centres of the
# level 1 button, the board and the two arrows, as the headless driver reports them.
read -r level_x level_y board_x board_y down_x down_y left_x left_y < <(
  printf 'start\nframes 2\ndump\nlevel 0\nframes 30\ndump\n' | build/turnstile-sim |
    python3 -c '
import json, sys
menu, level = (json.loads(line) for line in sys.stdin)
def centre(box): return "%d %d" % (box[0] + box[2] / 2, box[1] + box[3] / 2)
print(centre(menu["buttons"]["level.0"]["box"]), centre(level["board"]),
      centre(level["buttons"]["player1.down"]["box"]),
      centre(level["buttons"]["player1.left"]["box"]))')
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 > /dev/null 2>&1 &
xvfb=$!
data=$(mktemp -d)
cleanup() {
  if [[ -n ${game:-} ]]; then
    kill "$game" 2> /dev/null || true
    wait "$game" 2> /dev/null || true
  fi
  kill "$xvfb" 2> /dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT
export DISPLAY=$display
sleep 1
SDL_AUDIODRIVER=dummy TURNSTILE_DATA_DIR=$data build/turnstile --size 540x960 &
game=$!
window=""
for _ in $(seq 50); do
  window=$(xdotool search --name '^Turnstile$' 2> /dev/null | head -1 || true)
  [[ -n $window ]] && break
  sleep 0.2
done
[[ -n $window ]] || { echo "drive-window: no window appeared" >&2; exit 1; }
sleep 1
# The window may have been shrunk to fit the screen: canvas points are scaled to it.
eval "$(xdotool getwindowgeometry --shell "$window")"
at() { xdotool mousemove --window "$window" $(($1 * WIDTH / 540)) $(($2 * HEIGHT / 960)); }
shot() { xwd -root -silent | xwdtopnm 2> /dev/null | pnmtopng > "$out/$1.png"; }
shot 1-menu
at "$level_x" "$level_y" && xdotool click 1  # the button of level 1
sleep 1
shot 2-level
at "$board_x" "$board_y" && xdotool mousedown 1  # on the board, then a swipe to the right, held
for step in 1 2 3 4 5 6; do at $((board_x + step * 10)) $((board_y + 1)); sleep 0.05; done
sleep 1.5
xdotool mouseup 1
sleep 0.5
shot 3-after-swipe
at "$down_x" "$down_y" && xdotool mousedown 1  # the down arrow, then a slide onto the left arrow
sleep 0.6
for step in 1 2 3 4 5; do
  at $((down_x + (left_x - down_x) * step / 5)) $((down_y + (left_y - down_y) * step / 5))
  sleep 0.03
done
sleep 2.2
xdotool mouseup 1
sleep 0.8
shot 4-after-slide
echo "drive-window: pictures in $out"
