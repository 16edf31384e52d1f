#!/usr/bin/env bash
# Builds the web version in build-web/ (its libraries first, once, by tools/build-web-deps.sh) and
# prints the folder of the page: index.html with the game's code and data beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
# The web compiler comes before the first configure: the toolchain file is emscripten's own.
tools/install-deps.sh --web >&2
# The size of the page matters more on a phone than the last bit of speed.
# TURNSTILE_WERROR=ON (the browser test's) makes warnings errors; unset, the cache keeps its choice.
cmake -S . -B build-web -DTURNSTILE_WEB=ON -DCMAKE_BUILD_TYPE=MinSizeRel \
  ${TURNSTILE_WERROR:+-DTURNSTILE_WERROR=$TURNSTILE_WERROR} > /dev/null
cmake --build build-web -j"${TURNSTILE_JOBS:-$(nproc)}" >&2
echo "$PWD/build-web/web"
