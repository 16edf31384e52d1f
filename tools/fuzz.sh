#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer
# on) in build-fuzz/ and runs them.
#   tools/fuzz.sh              every target once over its seed corpus, then a few seconds more
#   tools/fuzz.sh TARGET SECS  one target for SECS seconds (new inputs go to build-fuzz/found/)
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh > /dev/null
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTURNSTILE_FUZZ=ON -DTURNSTILE_BENCH=OFF -DTURNSTILE_WERROR=ON > /dev/null
cmake --build build-fuzz --target fuzz_targets -j"$(nproc)"

targets=()
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  targets+=("${name%_fuzz}")
done

run_target() {
  local target=$1 seconds=$2
  local found="build-fuzz/found/$target"
  mkdir -p "$found"
  echo "fuzz: $target for ${seconds}s"
  # A crash, a leak or a sanitizer report ends the run with a non-zero status and the input saved.
  local log="build-fuzz/found/$target.log" status=0
  "build-fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/found/$target-" \
    "$found" "fuzz/corpus/$target" > "$log" 2>&1 || status=$?
  grep -E '^stat::number_of_executed_units' "$log" || true
  if [[ $status -ne 0 ]]; then
    tail -n 60 "$log"
    echo "fuzz: $target failed; the input is saved under build-fuzz/found/"
    return "$status"
  fi
}

if [[ $# -ge 1 ]]; then
  run_target "$1" "${2:-600}"
else
  for target in "${targets[@]}"; do run_target "$target" "${TURNSTILE_FUZZ_SECONDS:-10}"; done
fi
