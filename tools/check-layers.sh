#!/usr/bin/env bash
# Checks that includes run one way through the rooms of src/: each room may include its own
# headers and those of the rooms it stands on, never one above it.
#   store          reading and writing files, the settings store, the log
#   cloud, engine  the cloud client; the scene graph and frame loop (each on the store only)
#   front/desktop  the window, drawing and sound (on the engine)
#   behaviours     game, player, boxes, hurdles, undo, versus, menu (on engine, store and cloud;
#                  they may use one another: their references are the game's design)
#   scenes         what an editor would make (on the behaviours)
#   app            the assembled game, the headless driver and the entry points (on everything)
# Prints every include that climbs, and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

behaviours="game player boxes hurdles undo versus menu"
# The rooms each room may include from (its own is always allowed).
allowed_for() {
  case "$1" in
    store) echo "" ;;
    cloud | engine) echo "store" ;;
    front/desktop) echo "engine store" ;;
    game | player | boxes | hurdles | undo | versus | menu) echo "$behaviours engine store cloud" ;;
    scenes) echo "$behaviours engine store cloud" ;;
    app) echo "$behaviours scenes engine store cloud front/desktop" ;;
    *) echo "UNKNOWN" ;;
  esac
}

# The room of a path below src/: front/desktop for src/front/desktop/..., else its first folder.
room_of() {
  case "$1" in
    front/*) echo "$1" | cut -d/ -f1-2 ;;
    *) echo "${1%%/*}" ;;
  esac
}

climbs=0
while IFS= read -r file; do
  relative=${file#src/}
  room=$(room_of "$relative")
  allowed=$(allowed_for "$room")
  if [[ "$allowed" == UNKNOWN ]]; then
    echo "$file: src/$room is no room of the layering (tools/check-layers.sh names them)"
    climbs=$((climbs + 1))
    continue
  fi
  while IFS= read -r line; do
    header=$(sed -E 's/^[0-9]+:#include "([^"]+)".*/\1/' <<< "$line")
    number=${line%%:*}
    [[ "$header" == */* ]] || continue  # a header beside the file, or a library's
    target=$(room_of "$header")
    [[ -d "src/$target" ]] || continue  # a library's own folder, such as nlohmann/
    [[ "$target" == "$room" ]] && continue
    if [[ " $allowed " != *" $target "* ]]; then
      echo "$file:$number: src/$room includes $header, which src/$room does not stand on"
      climbs=$((climbs + 1))
    fi
  done < <(grep -nE '^#include "' "$file" || true)
done < <(find src -name '*.h' -o -name '*.cpp' | sort)

if ((climbs > 0)); then
  echo "$climbs include(s) run against the layering"
  exit 1
fi
echo "Includes run one way through every room of src/"
