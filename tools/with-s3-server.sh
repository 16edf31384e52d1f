#!/usr/bin/env bash
# Runs a command beside a fresh local S3 server (tools/s3-server.sh) and stops the server after
# it, however the command ends:
#   tools/with-s3-server.sh COMMAND [ARGS...]
# The command finds the server in TURNSTILE_S3_ENDPOINT, TURNSTILE_BUCKET_URL,
# TURNSTILE_S3_REGION, TURNSTILE_S3_ACCESS_KEY and TURNSTILE_S3_SECRET_KEY.
#
# Where the server's programs are not installed, one line says that the command is skipped and
# the exit status is 77; with TURNSTILE_REQUIRE_S3=1 (as in CI) that is a failure instead.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[[ $# -ge 1 ]] || {
  sed -n '2,9p' "$0" >&2
  exit 2
}

if ! "$here/s3-server.sh" check; then
  why="the Ceph programs (packages radosgw ceph-mon ceph-osd) are not installed"
  if [[ ${TURNSTILE_REQUIRE_S3:-0} == 1 ]]; then
    echo "FAILED: the tests against a real S3 server cannot run: $why" >&2
    exit 1
  fi
  echo "SKIPPED: the tests against a real S3 server: $why"
  exit 77
fi

state=$(mktemp -d "${TMPDIR:-/tmp}/turnstile-s3-XXXXXX")
stop_server() {
  "$here/s3-server.sh" stop "$state" > /dev/null 2>&1 || true
  rm -rf "$state"
}
trap stop_server EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# Should this script be killed outright, a watcher stops the server once it is gone. It keeps
# none of the script's output open, so nobody waits for it.
watched=$$
(
  trap '' HUP INT TERM
  while kill -0 "$watched" 2> /dev/null; do sleep 1; done
  stop_server
) < /dev/null > /dev/null 2>&1 &

"$here/s3-server.sh" start "$state"
set -a
# shellcheck disable=SC1091
. "$state/s3.env"
set +a
"$@"
