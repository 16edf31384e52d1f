#!/usr/bin/env bash
# A real S3 server on the loopback for the cloud tests and for trying the game against a bucket:
# a single-node Ceph cluster (one monitor, one OSD on the in-memory store, one RADOS Gateway).
#
#   tools/s3-server.sh start DIR   brings it up with all its state under DIR (made if missing)
#   tools/s3-server.sh stop DIR    stops the daemons started under DIR and removes DIR's state
#   tools/s3-server.sh check       exits 0 when the server's programs are installed
#
# A start makes one user with a fresh random key pair (never printed) and an empty bucket
# "turnstile". DIR/s3.env then holds, as shell assignments:
#   TURNSTILE_S3_ENDPOINT  http://127.0.0.1:PORT
#   TURNSTILE_BUCKET_URL   http://127.0.0.1:PORT/turnstile
#   TURNSTILE_S3_REGION, TURNSTILE_S3_ACCESS_KEY, TURNSTILE_S3_SECRET_KEY
# and DIR/cloud.conf the same in the form the game reads from its data folder (both readable by
# their owner only). Everything listens on 127.0.0.1 only, on ports picked free at start, so
# several servers can run side by side.
set -euo pipefail

programs=(ceph-mon ceph-osd radosgw radosgw-admin monmaptool ceph curl)
daemons=(ceph-mon ceph-osd radosgw)

usage() {
  sed -n '2,17p' "$0" >&2
  exit 2
}

have_programs() {
  local program
  for program in "${programs[@]}"; do
    command -v "$program" > /dev/null || return 1
  done
}

# A TCP port on the loopback that nothing listens on, outside the range the OSD picks from.
free_port() {
  local port
  for _ in $(seq 1 200); do
    port=$((20000 + RANDOM % 20000))
    if ! ss -Htln "sport = :$port" | grep -q .; then
      echo "$port"
      return 0
    fi
  done
  echo "s3-server: no free port found" >&2
  return 1
}

random_token() {
  head -c "$1" /dev/urandom | od -An -tx1 | tr -d ' \n'
}

# Waits up to $2 seconds for the command in the remaining arguments to succeed.
wait_for() {
  local what=$1 seconds=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" > /dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
      echo "s3-server: $what did not come up within ${seconds}s (logs in $dir/log)" >&2
      return 1
    fi
    sleep 0.2
  done
}

# The pids of this server's daemons that still run: from their pid files, and only where the
# process is one of our daemons (a stale pid file never ends a stranger).
running_daemons() {
  local pidfile pid name daemon
  for pidfile in "$dir"/run/*.pid; do
    [[ -e $pidfile ]] || continue
    pid=$(cat "$pidfile" 2> /dev/null || true)
    [[ $pid =~ ^[0-9]+$ ]] || continue
    name=$(ps -o comm= -p "$pid" 2> /dev/null || true)
    for daemon in "${daemons[@]}"; do
      if [[ $name == "$daemon" ]]; then echo "$pid"; fi
    done
  done
  return 0
}

# The state is thrown away with the daemons, so they need no orderly shutdown (an OSD takes
# seconds for one while its monitor goes at the same time).
stop_daemons() {
  local pids
  mapfile -t pids < <(running_daemons)
  if [[ ${#pids[@]} -gt 0 ]]; then
    kill -9 "${pids[@]}" 2> /dev/null || true
    for _ in $(seq 1 50); do
      mapfile -t pids < <(running_daemons)
      [[ ${#pids[@]} -eq 0 ]] && break
      sleep 0.1
    done
  fi
  rm -f "$dir"/run/*.pid
}

start() {
  if ! have_programs; then
    echo "s3-server: the Ceph programs are not installed (radosgw ceph-mon ceph-osd)" >&2
    return 3
  fi
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  stop_daemons
  rm -rf "$dir/mon" "$dir/osd" "$dir/rgw" "$dir/run" "$dir/log"
  mkdir -p "$dir/mon" "$dir/osd" "$dir/rgw" "$dir/run" "$dir/log"

  local fsid mon_v2 mon_v1 rgw_port
  fsid=$(cat /proc/sys/kernel/random/uuid)
  mon_v2=$(free_port)
  mon_v1=$(free_port)
  rgw_port=$(free_port)
  while [[ $mon_v1 == "$mon_v2" ]]; do mon_v1=$(free_port); done
  while [[ $rgw_port == "$mon_v2" || $rgw_port == "$mon_v1" ]]; do rgw_port=$(free_port); done

  # Cephx between the daemons is off (the S3 requests are still signed and checked); one
  # replica, few placement groups, everything on the loopback and under $dir.
  cat > "$dir/ceph.conf" << EOF
[global]
fsid = $fsid
mon_host = [v2:127.0.0.1:$mon_v2,v1:127.0.0.1:$mon_v1]
public_addr = 127.0.0.1
auth_cluster_required = none
auth_service_required = none
auth_client_required = none
ms_bind_ipv6 = false
run_dir = $dir/run
log_file = $dir/log/\$name.log
admin_socket = $dir/run/\$name.asok
keyring = $dir/keyring
osd_pool_default_size = 1
osd_pool_default_min_size = 1
osd_pool_default_pg_num = 8
osd_pool_default_pgp_num = 8
osd_pool_default_pg_autoscale_mode = off
osd_crush_chooseleaf_type = 0
mon_allow_pool_size_one = true
mon_warn_on_pool_no_redundancy = false
mon_max_pg_per_osd = 1000
crash_dir = $dir/log

[mon.a]
mon_data = $dir/mon
pid_file = $dir/run/mon.a.pid

[osd.0]
osd_data = $dir/osd
pid_file = $dir/run/osd.0.pid
osd_objectstore = memstore
memstore_device_bytes = 1073741824
osd_journal_size = 0

[client.rgw.test]
rgw_data = $dir/rgw
pid_file = $dir/run/rgw.pid
rgw_frontends = beast endpoint=127.0.0.1:$rgw_port
rgw_dns_name = 127.0.0.1
ms_mon_client_mode = crc secure
EOF
  : > "$dir/keyring"
  local ceph=(ceph -c "$dir/ceph.conf" --connect-timeout 10)

  monmaptool --create --fsid "$fsid" --addv a "[v2:127.0.0.1:$mon_v2,v1:127.0.0.1:$mon_v1]" \
    "$dir/monmap" > "$dir/log/monmaptool.out" 2>&1
  ceph-mon -c "$dir/ceph.conf" -i a --mkfs --monmap "$dir/monmap" > "$dir/log/mon-mkfs.out" 2>&1
  ceph-mon -c "$dir/ceph.conf" -i a > "$dir/log/mon.out" 2>&1
  wait_for "the monitor" 30 "${ceph[@]}" mon stat

  local osd_uuid
  osd_uuid=$(cat /proc/sys/kernel/random/uuid)
  "${ceph[@]}" osd new "$osd_uuid" > "$dir/log/osd-new.out" 2>&1
  ceph-osd -c "$dir/ceph.conf" -i 0 --mkfs --osd-uuid "$osd_uuid" > "$dir/log/osd-mkfs.out" 2>&1
  ceph-osd -c "$dir/ceph.conf" -i 0 > "$dir/log/osd.out" 2>&1
  osd_up() { "${ceph[@]}" osd dump 2> /dev/null | grep -q '^osd\.0 up'; }
  wait_for "the storage daemon" 60 osd_up

  radosgw -c "$dir/ceph.conf" -n client.rgw.test > "$dir/log/rgw.out" 2>&1
  wait_for "the gateway" 60 bash -c "exec 3<>/dev/tcp/127.0.0.1/$rgw_port"

  local access secret
  access=$(random_token 10 | tr 'a-f' 'A-F')
  secret=$(random_token 20)
  radosgw-admin -c "$dir/ceph.conf" user create --uid=turnstile-test \
    --display-name="Turnstile tests" --access-key="$access" --secret-key="$secret" \
    > /dev/null 2> "$dir/log/user-create.out"

  local endpoint=http://127.0.0.1:$rgw_port
  umask 077
  cat > "$dir/s3.env" << EOF
TURNSTILE_S3_ENDPOINT=$endpoint
TURNSTILE_BUCKET_URL=$endpoint/turnstile
TURNSTILE_S3_REGION=us-east-1
TURNSTILE_S3_ACCESS_KEY=$access
TURNSTILE_S3_SECRET_KEY=$secret
EOF
  cat > "$dir/cloud.conf" << EOF
bucket_url = $endpoint/turnstile
region = us-east-1
access_key = $access
secret_key = $secret
EOF
  # The bucket, made with a signed request; the key pair goes to curl on its standard input,
  # never on a command line.
  local empty_hash=e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855
  printf 'user = "%s:%s"\n' "$access" "$secret" |
    curl --config - --silent --show-error --fail --aws-sigv4 "aws:amz:us-east-1:s3" \
      -H "x-amz-content-sha256: $empty_hash" -X PUT "$endpoint/turnstile" \
      > "$dir/log/bucket-create.out" 2>&1
  echo "s3-server: up at $endpoint, bucket $endpoint/turnstile (state in $dir)"
}

stop() {
  [[ -d $dir ]] || return 0
  dir=$(cd "$dir" && pwd)
  stop_daemons
  rm -rf "$dir/mon" "$dir/osd" "$dir/rgw" "$dir/run" "$dir/monmap" "$dir/s3.env" \
    "$dir/cloud.conf"
}

# The folder every command works in; never empty or the root, since stop removes under it.
folder_argument() {
  [[ $# -eq 1 && -n $1 && $1 != / ]] || usage
  dir=$1
}

case "${1:-}" in
  start)
    folder_argument "${@:2}"
    # A failed start leaves nothing running.
    trap 'status=$?; ((status == 0)) || stop; exit "$status"' EXIT
    start
    ;;
  stop)
    folder_argument "${@:2}"
    stop
    ;;
  check)
    have_programs
    ;;
  *) usage ;;
esac
