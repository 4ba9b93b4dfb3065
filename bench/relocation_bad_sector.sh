#!/usr/bin/env bash
# What one bad sector costs a relocation: a filled FAT32 volume moved up over its own area by 4 MiB
# (fs-driver resize), once on a disk without a bad sector and once on the same disk whose sector in
# the middle of the volume answers every write with an I/O error. The move meets it, stops and puts
# back what it overwrote; the difference of the two times is what the failure costs.
#
#   sudo bench/relocation_bad_sector.sh [--help] [--] [BUILD_DIR] [SIZE_MIB] [ROUNDS]
#
# The disk is a file on disk (not tmpfs) served by the tests' failing-file (a FUSE file system of
# one file, build/bin/failing-file) under a loop device, fresh for every run; the volume (SIZE_MIB,
# 256 by default, at least 128, where the middle of it is in use) is made by mkfs.fat and filled
# with mcopy to 60 % with files of random bytes. Each round times both runs, in turn first; printed
# are each round, the median seconds of each, and the median of the per-round differences (bad -
# clean). The bad run must end in a write error with the old volume as it was (fsck.fat -n passes on
# it), or the script says so and fails.
# ROUNDS 3 by default; BENCH_DIR (default /var/tmp) holds the files.
#
# Never part of the test suite. Needs root, /dev/fuse, fusermount3, mkfs.fat, mcopy and fsck.fat; the
# loop devices are detached, the files unmounted and deleted however the script ends.
set -euo pipefail
. "$(dirname -- "$0")/../scripts/options.sh"
. "$(dirname -- "$0")/../scripts/trusted_path.sh"
read_command_line "" "BUILD_DIR SIZE_MIB ROUNDS" "$@"

build=${operand_1:-$(dirname -- "$0")/../build}
size_mib=256 rounds=3
[ "$operand_count" -lt 2 ] || size_mib=$operand_2
[ "$operand_count" -lt 3 ] || rounds=$operand_3
check_whole_number SIZE_MIB "$size_mib" 128 65536
check_whole_number ROUNDS "$rounds" 1 1000
# The drivers run as root from the build folder: root's or the user's alone (scripts/trusted_path.sh).
build=$(trusted_folder "build folder" "$build") || exit 1
driver=$build/bin/fs-driver
serve=$build/bin/failing-file
[ -x "$driver" ] || { echo "no $driver: build the tree first" >&2; exit 1; }
[ -x "$serve" ] || { echo "no $serve: build the tree first (it needs libfuse3-dev)" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "needs root for FUSE and the loop devices" >&2; exit 1; }
for tool in fusermount3 mkfs.fat mcopy fsck.fat python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (Debian: fuse3, dosfstools, mtools)" >&2; exit 1; }
done

dir=${BENCH_DIR:-/var/tmp}
# As root, the images go only where no link or folder another user controls leads.
dir=$(python3 "$(dirname -- "$0")/../scripts/trusted_path.py" -- "$dir") || exit 1
free=$(free_mib "$dir") || { echo "BENCH_DIR $dir is not a folder" >&2; exit 1; }
if [ $((4 * size_mib + 16)) -gt "$free" ]; then
  echo "SIZE_MIB $size_mib needs $((4 * size_mib + 16)) MiB in BENCH_DIR $dir, which has $free MiB free" >&2
  exit 1
fi
if [ "$(stat -f -c %T "$dir")" = tmpfs ]; then
  echo "$dir is tmpfs; set BENCH_DIR to a directory on disk" >&2
  exit 1
fi
work=$(mktemp -d "$dir/relocation-bad-bench.XXXXXX")
loop= pid=
unserve() {
  [ -z "$loop" ] || losetup -d "$loop" 2>/dev/null || true
  loop=
  if [ -n "$pid" ]; then
    # The kernel lets go of the file a moment after its loop device: unmounted once it is free.
    for _ in $(seq 100); do fusermount3 -u "$work/mnt" 2>/dev/null && break; sleep 0.1; done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  pid=
}
cleanup() {
  unserve
  rm -rf "$work"
}
on_end cleanup

first=2048 by=8192
count=$((size_mib * 2048))
disk_sectors=$((first + by + count + 2048))
bad_sector=$((first + count / 2))

# The volume, filled with files of 0.3 to 1.3 MiB one directory after another, 60 % of it.
mkfs.fat -F 32 -C "$work/volume.img" $((size_mib * 1024)) >/dev/null
mkdir "$work/files"
RANDOM=83
limit=$((size_mib * 1024 * 1024 * 6 / 10)) total=0 n=0
while [ "$total" -lt "$limit" ]; do
  d=$work/files/dir$((total * 8 / limit))
  mkdir -p "$d"
  k=$((300 * 1024 + RANDOM * 31))
  [ "$k" -le $((limit - total)) ] || k=$((limit - total))
  head -c "$k" /dev/urandom >"$d/file$n.bin"
  n=$((n + 1)) total=$((total + k))
done
mcopy -s -i "$work/volume.img" "$work/files"/* ::/
rm -rf "$work/files"
truncate -s $((disk_sectors * 512)) "$work/master.img"
dd if="$work/volume.img" of="$work/master.img" bs=512 seek="$first" conv=notrunc,fsync status=none
rm -f "$work/volume.img"

# WRITE_SECTORS: the move on a fresh copy of the disk, served with those sectors bad; its seconds in
# took, the driver's output in $work/out.txt. (Not in a subshell: the trap must know what to undo.)
run_move() {
  cp --sparse=always "$work/master.img" "$work/disk.img"
  mkdir -p "$work/mnt"
  "$serve" "$work/mnt" "$work/disk.img" - "$1" 2>/dev/null &
  pid=$!
  for _ in $(seq 300); do [ -f "$work/mnt/disk" ] && break; sleep 0.1; done
  [ -f "$work/mnt/disk" ] || { echo "failing-file did not serve the disk" >&2; exit 1; }
  loop=$(losetup -f --show "$work/mnt/disk")
  local t0 t1
  t0=$(date +%s.%N)
  "$driver" resize "$loop" --first "$first" --count "$count" --to-first $((first + by)) --to-count "$count" \
    >"$work/out.txt" 2>&1 || true
  t1=$(date +%s.%N)
  unserve
  took=$(python3 -c "print('%.2f' % ($t1 - $t0))")
}

# The bad run ends in a write error, its old volume as it was.
judge_bad() {
  grep -q "Write error" "$work/out.txt" || { echo "the move met no write error:" >&2; cat "$work/out.txt" >&2; exit 1; }
  dd if="$work/disk.img" of="$work/old.img" bs=512 skip="$first" count="$count" status=none
  fsck.fat -n "$work/old.img" >/dev/null 2>&1 || { echo "the old volume is damaged after the put-back" >&2; exit 1; }
  rm -f "$work/old.img"
}

median() { python3 -c "import statistics, sys; print('%.2f' % statistics.median(float(x) for x in sys.argv[1:]))" "$@"; }

declare -a clean bad more all
for ((round = 1; round <= rounds; round++)); do
  if ((round % 2)); then
    run_move -
    c=$took
    run_move "$bad_sector"
    b=$took
    judge_bad
  else
    run_move "$bad_sector"
    b=$took
    judge_bad
    run_move -
    c=$took
  fi
  clean+=("$c") bad+=("$b") more+=("$(python3 -c "print('%.2f' % ($b - $c))")")
  all+=("$(printf 'round %d: clean %.2f s, one bad sector %.2f s' "$round" "$c" "$b")")
done

printf '\nFAT32 of %s MiB moved up by 4 MiB, sector %s bad, %d rounds\n' "$size_mib" "$bad_sector" "$rounds"
printf '%s\n' "${all[@]}"
printf '\nclean:                          %s s (median)\n' "$(median "${clean[@]}")"
printf 'one bad sector:                 %s s (median)\n' "$(median "${bad[@]}")"
printf 'bad - clean, median of rounds:  %s s\n' "$(median "${more[@]}")"
