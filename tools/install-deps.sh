#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Turnstile need, when missing.
# The Ceph packages of the local S3 server (tools/s3-server.sh) come last: where they cannot be
# had, the game still builds and the tests that need the server say that they were skipped.
#   tools/install-deps.sh [--web] [--browser-test] [PACKAGE...]
#     --web           the web build's too: Debian's emscripten, the host tools its libraries'
#                     build uses (tools/build-web-deps.sh), Pillow that cuts the page's icons
#                     out of the game's picture, and python3 for the page's server
#                     (tools/serve-web.py); fonttools, which cuts its fonts, is always installed
#                     for the test of that
#     --browser-test  the browser test's too (tools/web-test.sh): chromium (unless
#                     $TURNSTILE_CHROMIUM names another browser), and Node.js with npm where no
#                     npm is on PATH
#     PACKAGE...      the packages named are installed too
set -euo pipefail

extra=()
for argument in "$@"; do
  case "$argument" in
    --web) extra+=(emscripten dpkg-dev tcl ninja-build python3-pil python3) ;;
    --browser-test)
      [[ -n "${TURNSTILE_CHROMIUM:-}" ]] || extra+=(chromium)
      # A Node.js from elsewhere (nodesource's, say) brings its own npm; Debian's is a package.
      command -v npm > /dev/null || extra+=(nodejs npm)
      ;;
    *) extra+=("$argument") ;;
  esac
done

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev fonts-dejavu-core
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev openssl curl
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonttools
  "${extra[@]}"
)
server_packages=(radosgw ceph-mon ceph-osd)

missing_of() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q "install ok installed"; then
      echo "$package"
    fi
  done
}

as_root=()
[[ $(id -u) -ne 0 ]] && as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
updated=0

install() {
  echo "Installing: $*"
  if ! "${as_root[@]}" apt-get install -y --no-install-recommends "$@"; then
    # A fresh machine may not have the package lists yet.
    if ((updated == 0)); then
      "${as_root[@]}" apt-get update
      updated=1
    fi
    "${as_root[@]}" apt-get install -y --no-install-recommends "$@"
  fi
}

mapfile -t missing < <(missing_of "${packages[@]}")
[[ ${#missing[@]} -eq 0 ]] || install "${missing[@]}"

mapfile -t missing < <(missing_of "${server_packages[@]}")
if [[ ${#missing[@]} -gt 0 ]] && ! install "${missing[@]}"; then
  echo "install-deps: the S3 test server's packages (${missing[*]}) could not be installed" >&2
fi
exit 0
