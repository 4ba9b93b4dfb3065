#!/usr/bin/env bash
# Wipe-engine throughput beside dd on a loop device over a file on disk (not tmpfs).
#
#   sudo bench/wipe_throughput.sh [BUILD_DIR] [SIZE_MIB]
#
# Times, through the wipe engine (wipe-driver): a one-pass zero wipe, a one-pass random wipe, and the
# verify pass of a zero pass with verify (each repetition timed on its own; a write repetition
# includes the flush that ends it). Beside them: dd
# writing zeros with O_DIRECT at the engine's block size (64 KiB), dd reading the device the same
# way (the verify's counterpart), and, for comparison, dd writing with O_DIRECT|O_SYNC (a flush per
# block, which is why the disk layer does not open block devices with O_SYNC). Prints MB/s and the ratio to the matching dd figure.
#
# Only dd serves as the reference here; no other wiping program is run.
# Never part of the test suite. Needs root for the loop device; the device is detached and the file
# deleted however the script ends.
set -euo pipefail

build=${1:-$(dirname "$0")/../build}
size_mib=${2:-1024}
driver=$build/bin/wipe-driver
[ -x "$driver" ] || { echo "no $driver: build the tree first" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "needs root for the loop device" >&2; exit 1; }

dir=${BENCH_DIR:-/var/tmp}
if [ "$(stat -f -c %T "$dir")" = tmpfs ]; then
  echo "$dir is tmpfs; set BENCH_DIR to a directory on disk" >&2
  exit 1
fi
image=$(mktemp "$dir/wipe-bench.XXXXXX")
loop=
cleanup() {
  [ -n "$loop" ] && losetup -d "$loop" 2>/dev/null || true
  rm -f "$image"
}
trap cleanup EXIT INT TERM

# A fully allocated file, so that the first pass does not pay for allocation.
dd if=/dev/zero of="$image" bs=1M count="$size_mib" status=none conv=fsync
loop=$(losetup -f --show "$image")
bytes=$((size_mib * 1024 * 1024))
sectors=$((bytes / 512))

now() { date +%s.%N; }
# seconds for a command
timed() {
  local start end
  start=$(now)
  "$@" >/dev/null 2>&1
  end=$(now)
  echo "$end - $start" | bc -l
}
engine() { # pass lines, repetition (1-based) -> that repetition's seconds as the engine measured them
  "$driver" "$loop" "$1" 0 "$sectors" |
    awk -v n="$2" '$2 != "done" { exit 1 } { for (i = 1; i < NF; i++) if ($i == "passes") print $(i + n) }'
}
mbps() { echo "scale=1; $bytes / 1000000 / $1" | bc -l; }
ratio() { echo "scale=2; $2 / $1" | bc -l; }

sync
dd_write=$(timed dd if=/dev/zero of="$loop" bs=64K oflag=direct)
dd_read=$(timed dd if="$loop" of=/dev/null bs=64K iflag=direct)
dd_sync=$(timed dd if=/dev/zero of="$loop" bs=64K oflag=direct,sync)
zero=$(engine 'write = 0x00' 1)
random=$(engine 'write = random, 512' 1)
verify=$(engine 'write = 0x00|verify = previous' 2)

printf '\n%s MiB on %s over %s\n\n' "$size_mib" "$loop" "$image"
printf '%-40s %10s %12s\n' "run" "MB/s" "vs dd"
printf '%-40s %10s %12s\n' "dd write, 64 KiB, O_DIRECT" "$(mbps "$dd_write")" "1.00"
printf '%-40s %10s %12s\n' "dd read, 64 KiB, O_DIRECT" "$(mbps "$dd_read")" "1.00"
printf '%-40s %10s %12s\n' "dd write, 64 KiB, O_DIRECT|O_SYNC" "$(mbps "$dd_sync")" "$(ratio "$dd_sync" "$dd_write")"
printf '%-40s %10s %12s\n' "engine: one pass of zeros" "$(mbps "$zero")" "$(ratio "$zero" "$dd_write")"
printf '%-40s %10s %12s\n' "engine: one pass of random data" "$(mbps "$random")" "$(ratio "$random" "$dd_write")"
printf '%-40s %10s %12s\n' "engine: verify of the zero pass" "$(mbps "$verify")" "$(ratio "$verify" "$dd_read")"
printf '\nvs dd: dd time / engine time at the same block size (write rows against dd write, the\n'
printf 'verify against dd read). Only dd serves as the reference.\n'
