#!/usr/bin/env bash
# What one bad sector costs a wipe: a one-pass zero wipe through the wipe engine (wipe-driver) of a
# device with one sector that cannot be written, beside the same wipe of the same device without it.
#
#   sudo bench/wipe_bad_sector.sh [--help] [--] [BUILD_DIR] [SIZE_MIB] [ROUNDS]
#
# Two files on disk (not tmpfs), each served by the tests' failing-file (a FUSE file system of one
# file, build/bin/failing-file) under a loop device of its own: the same stack, one without a bad
# sector and one whose sector BAD_SECTOR (default 2055, near the start) answers every write with an
# I/O error, as a bad sector does. The wipe answers "ignore all" to it (--ignore-errors): from there on
# the device's answers are not trusted, and what is written after the failure counts only once read
# back. Each round times both wipes, in turn first, by the engine's own clock (its flush included);
# printed are each round, the median seconds of each and the median of the per-round ratios
# (bad / clean). SIZE_MIB 64 and ROUNDS 5 by default; BENCH_DIR (default /var/tmp) holds the files.
#
# Never part of the test suite. Needs root, /dev/fuse and fusermount3; the loop devices are detached,
# the files unmounted and deleted however the script ends.
set -euo pipefail
. "$(dirname -- "$0")/../scripts/options.sh"
. "$(dirname -- "$0")/../scripts/trusted_path.sh"
read_command_line "" "BUILD_DIR SIZE_MIB ROUNDS" "$@"

build=${operand_1:-$(dirname -- "$0")/../build}
size_mib=64 rounds=5
[ "$operand_count" -lt 2 ] || size_mib=$operand_2
[ "$operand_count" -lt 3 ] || rounds=$operand_3
check_whole_number SIZE_MIB "$size_mib" 2 16777216
check_whole_number ROUNDS "$rounds" 1 1000
# The drivers run as root from the build folder: root's or the user's alone (scripts/trusted_path.sh).
build=$(trusted_folder "build folder" "$build") || exit 1
bad_sector=${BAD_SECTOR:-2055}
sectors=$((size_mib * 2048))
check_whole_number BAD_SECTOR "$bad_sector" 0 $((sectors - 1))
driver=$build/bin/wipe-driver
serve=$build/bin/failing-file
[ -x "$driver" ] || { echo "no $driver: build the tree first" >&2; exit 1; }
[ -x "$serve" ] || { echo "no $serve: build the tree first (it needs libfuse3-dev)" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "needs root for FUSE and the loop devices" >&2; exit 1; }
command -v fusermount3 >/dev/null || { echo "needs fusermount3" >&2; exit 1; }

dir=${BENCH_DIR:-/var/tmp}
# As root, the images go only where no link or folder another user controls leads.
dir=$(python3 "$(dirname -- "$0")/../scripts/trusted_path.py" -- "$dir") || exit 1
free=$(free_mib "$dir") || { echo "BENCH_DIR $dir is not a folder" >&2; exit 1; }
if [ $((2 * size_mib)) -gt "$free" ]; then
  echo "twice SIZE_MIB $size_mib is more than the $free MiB free in BENCH_DIR $dir" >&2
  exit 1
fi
if [ "$(stat -f -c %T "$dir")" = tmpfs ]; then
  echo "$dir is tmpfs; set BENCH_DIR to a directory on disk" >&2
  exit 1
fi
work=$(mktemp -d "$dir/wipe-bad-bench.XXXXXX")
declare -A loop_of pid_of
cleanup() {
  local name
  for name in "${!loop_of[@]}"; do losetup -d "${loop_of[$name]}" 2>/dev/null || true; done
  for name in "${!pid_of[@]}"; do
    # The kernel lets go of the file a moment after its loop device: unmounted once it is free.
    for _ in $(seq 100); do fusermount3 -u "$work/$name.mnt" 2>/dev/null && break; sleep 0.1; done
    kill "${pid_of[$name]}" 2>/dev/null || true
    wait "${pid_of[$name]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
on_end cleanup

# NAME WRITE_SECTORS: a fully allocated image served by failing-file, and a loop device over it.
serve_disk() {
  dd if=/dev/zero of="$work/$1.img" bs=1M count="$size_mib" status=none conv=fsync
  mkdir "$work/$1.mnt"
  "$serve" "$work/$1.mnt" "$work/$1.img" - "$2" 2>/dev/null &
  pid_of[$1]=$!
  for _ in $(seq 300); do [ -f "$work/$1.mnt/disk" ] && break; sleep 0.1; done
  [ -f "$work/$1.mnt/disk" ] || { echo "failing-file did not serve $1" >&2; exit 1; }
  loop_of[$1]=$(losetup -f --show "$work/$1.mnt/disk")
}
serve_disk clean -
serve_disk bad "$bad_sector"

engine() { # device -> the engine's seconds for one pass of zeros
  "$driver" --ignore-errors "$1" 'write = 0x00' |
    awk '$1 == "outcome" && ($2 == "done" || $2 == "done_with_skips") { for (i = 1; i < NF; i++) if ($i == "seconds") print $(i + 1) }'
}
ratio() { echo "scale=3; $2 / $1" | bc -l; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -a clean bad ratios all
for ((round = 1; round <= rounds; round++)); do
  sync
  if ((round % 2)); then
    c=$(engine "${loop_of[clean]}")
    b=$(engine "${loop_of[bad]}")
  else
    b=$(engine "${loop_of[bad]}")
    c=$(engine "${loop_of[clean]}")
  fi
  [ -n "$c" ] && [ -n "$b" ] || { echo "a wipe did not end (clean '$c', bad '$b')" >&2; exit 1; }
  clean+=("$c") bad+=("$b") ratios+=("$(ratio "$c" "$b")")
  all+=("$(printf 'round %d: clean %.2f s, one bad sector %.2f s' "$round" "$c" "$b")")
done

printf '\n%s MiB over %s and %s, sector %s bad, %d rounds\n' "$size_mib" "${loop_of[clean]}" "${loop_of[bad]}" \
  "$bad_sector" "$rounds"
printf '%s\n' "${all[@]}"
printf '\none pass of zeros, clean:           %s s (median)\n' "$(median "${clean[@]}")"
printf 'one pass of zeros, one bad sector:  %s s (median)\n' "$(median "${bad[@]}")"
printf 'bad / clean, median of the rounds:  %s\n' "$(median "${ratios[@]}")"
