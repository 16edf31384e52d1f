#!/usr/bin/env bash
# Every entry point that builds or tests the web version installs what it needs before CMake
# first runs: on a fresh machine emscripten's toolchain file must be there when the web build is
# configured, and the browser test must find its chromium rather than be left out. The machine is
# played as a fresh one: dpkg knows no package, and apt-get, sudo and cmake only write down how
# they were called (cmake then fails, which ends the entry point there).
set -euo pipefail
checkout=$(cd "$(dirname "$0")/../.." && pwd)
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
mkdir "$fake/bin"
log=$fake/calls
cat > "$fake/bin/dpkg-query" << 'SHIM'
#!/bin/sh
exit 1
SHIM
cat > "$fake/bin/apt-get" << SHIM
#!/bin/sh
echo "apt-get \$*" >> "$log"
SHIM
cat > "$fake/bin/cmake" << SHIM
#!/bin/sh
echo "cmake \$*" >> "$log"
exit 1
SHIM
cat > "$fake/bin/sudo" << 'SHIM'
#!/bin/sh
exec "$@"
SHIM
chmod +x "$fake/bin"/*

failures=0
# check ENTRY-POINT "PACKAGE..." : each package is in an `apt-get install` before the first cmake.
check() {
  local entry=$1 package
  : > "$log"
  (cd "$checkout" && env -u TURNSTILE_CHROMIUM PATH="$fake/bin:$PATH" $entry > "$fake/out" 2>&1) ||
    true
  local before_cmake
  before_cmake=$(sed '/^cmake /,$d' "$log")
  if ! grep -q '^cmake ' "$log"; then
    echo "FAIL: $entry never reached CMake; its output:" && cat "$fake/out"
    failures=$((failures + 1))
    return
  fi
  for package in $2; do
    if ! grep -Eq "^apt-get install .* $package( |$)" <<< "$before_cmake"; then
      echo "FAIL: $entry ran CMake without installing $package first; the calls:"
      cat "$log"
      failures=$((failures + 1))
    fi
  done
}

check "./play --web" "emscripten python3"
check "tools/build-web.sh" "emscripten"
check "tools/web-test.sh" "emscripten chromium"
check "./test" "emscripten chromium"
check ".ci/run" "emscripten chromium"
[[ $failures -eq 0 ]] && echo "every web entry point installs its packages before CMake runs"
exit $((failures > 0))
