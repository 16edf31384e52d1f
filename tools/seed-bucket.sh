#!/usr/bin/env bash
# Writes the first records file to a new cloud bucket, unless the bucket already holds one:
#   tools/seed-bucket.sh [--bucket URL] [--data-dir DIR]
# The bucket and its keys are found as the game finds them (README, "Playing against a
# bucket"). Every entry starts with best flag 0 and a record that any finished series beats.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -x build/turnstile-seed ]]; then
  tools/install-deps.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi
cmake --build build --target turnstile-seed -j"$(nproc)" > /dev/null
exec build/turnstile-seed "$@"
