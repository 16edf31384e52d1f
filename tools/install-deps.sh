#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Turnstile need, when missing.
# The Ceph packages of the local S3 server (tools/s3-server.sh) come last: where they cannot be
# had, the game still builds and the tests that need the server say that they were skipped.
#   tools/install-deps.sh [PACKAGE...]   the packages named are installed too (the web build's)
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev fonts-dejavu-core
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev openssl curl
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  "$@"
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
