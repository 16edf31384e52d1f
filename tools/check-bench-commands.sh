#!/usr/bin/env bash
# Checks that the README's benchmark commands run every benchmark its Benchmarks section names,
# so that a figure it quotes can be measured again with what it says to type.
#   tools/check-bench-commands.sh [BUILD_DIR]   (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build}/turnstile_bench
if [[ ! -x "$bench" ]]; then
  echo "$bench is not built (configure with -DTURNSTILE_BENCH=ON)" >&2
  exit 1
fi

section=$(sed -n '/^### Benchmarks/,/^### /p' README.md)
named=$(grep -o '`BM_[A-Za-z0-9_]*`' <<< "$section" | tr -d '`' | sort -u)
# What the section's commands run: each command's filter (no filter runs everything).
run=""
while IFS= read -r command; do
  filter=$(sed -nE "s/.*--benchmark_filter='([^']*)'.*/\1/p" <<< "$command")
  run+=$("$bench" --benchmark_list_tests ${filter:+--benchmark_filter="$filter"} |
    cut -d/ -f1)$'\n'
done < <(grep -E '^    build/turnstile_bench' <<< "$section")

missing=0
for name in $named; do
  if ! grep -qx "$name" <<< "$run"; then
    echo "README.md names $name, but none of its benchmark commands runs it"
    missing=$((missing + 1))
  fi
done
if [[ -z "$named" ]]; then
  echo "README.md's Benchmarks section names no benchmark"
  exit 1
fi
((missing == 0)) || exit 1
echo "The README's benchmark commands run all $(wc -w <<< "$named") benchmarks it names"
