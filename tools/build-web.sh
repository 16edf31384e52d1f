#!/usr/bin/env bash
# Builds the web version in build-web/ (its libraries first, once, by tools/build-web-deps.sh) and
# prints the folder of the page: index.html with the game's code and data beside it, its icons,
# manifest and service worker. The icons are drawn by the desktop game, which is built first (in
# build/, as ./play builds it).
set -euo pipefail
cd "$(dirname "$0")/.."
# The web compiler comes before the first configure: the toolchain file is emscripten's own.
tools/install-deps.sh --web >&2
jobs=${TURNSTILE_JOBS:-$(nproc)}
# TURNSTILE_WERROR=ON (the browser test's) makes warnings errors; unset, each cache keeps its
# choice.
werror=${TURNSTILE_WERROR:+-DTURNSTILE_WERROR=$TURNSTILE_WERROR}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $werror > /dev/null
cmake --build build --target turnstile -j"$jobs" >&2
# The size of the page matters more on a phone than the last bit of speed.
cmake -S . -B build-web -DTURNSTILE_WEB=ON -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DTURNSTILE_ICON_GAME="$PWD/build/turnstile" $werror > /dev/null
cmake --build build-web -j"$jobs" >&2
echo "$PWD/build-web/web"
