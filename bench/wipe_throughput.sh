#!/usr/bin/env bash
# Wipe-engine throughput beside dd on a loop device over a file on disk (not tmpfs).
#
#   sudo bench/wipe_throughput.sh [--help] [--] [BUILD_DIR] [SIZE_MIB] [ROUNDS]
#
# Times, through the wipe engine (wipe-driver): a one-pass zero wipe, a one-pass random wipe, and the
# verify pass of a zero pass with verify. Each repetition is timed on its own, from the end of the one
# before to the report of its own end; a write repetition reports its end only after the flush that
# puts it on the medium, so the flush is in its time. Beside them, in the same round: dd writing
# zeros with O_DIRECT at the engine's block size (64 KiB) and a flush at the end (conv=fsync, as the
# engine's pass) and at 1 MiB, and dd reading the device at 1 MiB with O_DIRECT (the verify's
# counterpart). Each figure is taken ROUNDS times (3 by default), each engine figure right after its
# dd figure; printed are the median MB/s and the median of the per-round ratios, the zero pass both
# against dd at 1 MiB and at 64 KiB.
#
# Only dd serves as the reference here; no other wiping program is run.
# Never part of the test suite. Needs root for the loop device; the device is detached and the file
# deleted however the script ends.
set -euo pipefail
. "$(dirname -- "$0")/../scripts/options.sh"
. "$(dirname -- "$0")/../scripts/trusted_path.sh"
read_command_line "" "BUILD_DIR SIZE_MIB ROUNDS" "$@"

build=${operand_1:-$(dirname -- "$0")/../build}
# A number given empty is a mistake, not the default.
size_mib=1024 rounds=3
[ "$operand_count" -lt 2 ] || size_mib=$operand_2
[ "$operand_count" -lt 3 ] || rounds=$operand_3
check_whole_number SIZE_MIB "$size_mib" 1 16777216
check_whole_number ROUNDS "$rounds" 1 1000
# The driver runs as root from the build folder: root's or the user's alone (scripts/trusted_path.sh).
build=$(trusted_folder "build folder" "$build") || exit 1
driver=$build/bin/wipe-driver
[ -x "$driver" ] || { echo "no $driver: build the tree first" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "needs root for the loop device" >&2; exit 1; }

dir=${BENCH_DIR:-/var/tmp}
# As root, the image goes only where no link or folder another user controls leads.
dir=$(python3 "$(dirname -- "$0")/../scripts/trusted_path.py" -- "$dir") || exit 1
free=$(free_mib "$dir") || { echo "BENCH_DIR $dir is not a folder" >&2; exit 1; }
if [ "$size_mib" -gt "$free" ]; then
  echo "SIZE_MIB $size_mib is more than the $free MiB free in BENCH_DIR $dir" >&2
  exit 1
fi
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
on_end cleanup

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
ratio() { echo "scale=3; $2 / $1" | bc -l; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -a dd_write dd_write_big dd_read zero random verify r_zero r_zero_64k r_random r_verify all
for ((round = 1; round <= rounds; round++)); do
  sync
  w=$(timed dd if=/dev/zero of="$loop" bs=64K oflag=direct conv=fsync)
  wb=$(timed dd if=/dev/zero of="$loop" bs=1M oflag=direct conv=fsync)
  z=$(engine 'write = 0x00' 1)
  wb2=$(timed dd if=/dev/zero of="$loop" bs=1M oflag=direct conv=fsync)
  x=$(engine 'write = random, 512' 1)
  r=$(timed dd if="$loop" of=/dev/null bs=1M iflag=direct)
  v=$(engine 'write = 0x00|verify = previous' 2)
  dd_write+=("$w") dd_write_big+=("$wb" "$wb2") dd_read+=("$r") zero+=("$z") random+=("$x") verify+=("$v")
  r_zero+=("$(ratio "$z" "$wb")") r_zero_64k+=("$(ratio "$z" "$w")") r_random+=("$(ratio "$x" "$wb2")")
  r_verify+=("$(ratio "$v" "$r")")
  all+=("$(printf 'round %d: dd 64K %.2f s, dd 1M %.2f s, zeros %.2f s, dd 1M %.2f s, random %.2f s, dd read 1M %.2f s, verify %.2f s' \
    "$round" "$w" "$wb" "$z" "$wb2" "$x" "$r" "$v")")
done

printf '\n%s MiB on %s over %s, %d rounds\n' "$size_mib" "$loop" "$image" "$rounds"
printf '%s\n' "${all[@]}"
printf '\n%-48s %10s %14s\n' "run (median of the rounds)" "MB/s" "vs dd 1 MiB"
printf '%-48s %10s %14s\n' "dd write, 1 MiB, O_DIRECT, fsync at the end" "$(mbps "$(median "${dd_write_big[@]}")")" "1.00"
printf '%-48s %10s %14s\n' "dd write, 64 KiB, O_DIRECT, fsync at the end" "$(mbps "$(median "${dd_write[@]}")")" ""
printf '%-48s %10s %14s\n' "dd read, 1 MiB, O_DIRECT" "$(mbps "$(median "${dd_read[@]}")")" "1.00"
printf '%-48s %10s %14s\n' "engine: one pass of zeros" "$(mbps "$(median "${zero[@]}")")" "$(median "${r_zero[@]}")"
printf '%-48s %10s %14s\n' "engine: one pass of zeros, vs dd at 64 KiB" "" "$(median "${r_zero_64k[@]}")"
printf '%-48s %10s %14s\n' "engine: one pass of random data" "$(mbps "$(median "${random[@]}")")" "$(median "${r_random[@]}")"
printf '%-48s %10s %14s\n' "engine: verify of the zero pass (vs dd read)" "$(mbps "$(median "${verify[@]}")")" "$(median "${r_verify[@]}")"
printf '\nvs dd: the median over the rounds of dd time / engine time, each engine figure against a dd\n'
printf 'figure of the same round (write rows against dd write, the verify against dd read at 1 MiB).\n'
