#!/usr/bin/env bash
# The file-system engine's relocation against the peer tools, on loop devices (root):
#
#   sudo bench/fs_relocation.sh [--help] [--] [BUILD_DIR] [SIZE_MIB] [ROUNDS]
#
# FAT32: a SIZE_MIB volume (default 1024) in the first partition of a loop device, filled with files
# spread over the whole volume (twice as many written, every other one deleted again), shrunk by
# fatresize -s (600 MB of each GiB, as fatresize counts) and, on a fresh copy, by fs-driver resize to
# the size fatresize made. ext2 and ext3 (128-byte inodes): the same fill through the kernel, shrunk
# to 70 % by resize2fs -f and by fs-driver. FAT32 in place (fat-in-place): a SIZE_MIB volume filled
# to 60 % with files written one after another, so that they lie at its start, grown by a fifth and
# shrunk to 80 % by fatresize and by fs-driver, where no cluster need move: what it costs is the FATs
# and the system area. Every result is checked by the kind's fsck. Prints each time and the ratio
# ours / peer per kind, the median over ROUNDS (default 3). Images live in BENCH_DIR (default
# /var/tmp); KINDS (default "fat ext2 ext3 fat-in-place") chooses what runs. SIZE_MIB is at least 261
# with fat or fat-in-place among the kinds (fatresize resizes no smaller FAT32 volume of mkfs.fat's),
# 32 with ext3, 7 with ext2 alone; less is refused.
set -euo pipefail
. "$(dirname -- "$0")/../scripts/options.sh"
read_command_line "" "BUILD_DIR SIZE_MIB ROUNDS" "$@"

build=${operand_1:-build}
size_mib=1024 rounds=3
[ "$operand_count" -lt 2 ] || size_mib=$operand_2
[ "$operand_count" -lt 3 ] || rounds=$operand_3
# The smallest volume each kind is measured on, as the peer tools and the fill need it (found by
# running each size): fatresize does not resize the 512-byte clusters mkfs.fat gives a FAT32 volume
# of 260 MiB or less; the fill's files do not fit an ext3 volume below 32 MiB, where the journal
# takes its share, nor an ext2 volume of 6 MiB (every size from 7 MiB on ran).
smallest=1
for kind in ${KINDS:-fat ext2 ext3 fat-in-place}; do
  case $kind in
    fat | fat-in-place) least=261 ;;
    ext2) least=7 ;;
    ext3) least=32 ;;
    *) refuse_command_line "KINDS names fat, ext2, ext3 and fat-in-place, not $kind" ;;
  esac
  [ "$least" -le "$smallest" ] || smallest=$least
done
check_whole_number SIZE_MIB "$size_mib" "$smallest" 16777216
check_whole_number ROUNDS "$rounds" 1 1000
bench_dir=${BENCH_DIR:-/var/tmp}
# As root, the images go only where no link or folder another user controls leads.
bench_dir=$(python3 "$(dirname -- "$0")/../scripts/trusted_path.py" -- "$bench_dir") || exit 2
driver=$(readlink -f -- "$build/bin/fs-driver" || true)
[ -x "$driver" ] || { echo "fs-driver not found in $build/bin (build it first)" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "needs root for loop devices and mounts" >&2; exit 2; }
# The image, the files filled in or two copies of it at once: three times SIZE_MIB, and a little.
free=$(free_mib "$bench_dir") || { echo "BENCH_DIR $bench_dir is not a folder" >&2; exit 2; }
if [ $((3 * size_mib + 4)) -gt "$free" ]; then
  echo "SIZE_MIB $size_mib needs $((3 * size_mib + 4)) MiB in BENCH_DIR $bench_dir, which has $free MiB free" >&2
  exit 2
fi
for tool in fatresize resize2fs mkfs.fat mke2fs fsck.fat e2fsck sfdisk losetup mount mcopy mdel python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (Debian: fatresize, e2fsprogs, dosfstools, fdisk)" >&2; exit 2; }
done

work=$(mktemp -d "$bench_dir/fs_relocation.XXXXXX")
loops=()
mounted=""
cleanup() {
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null || true
  for l in "${loops[@]}"; do losetup -d "$l" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

attach() { # IMAGE [OFFSET_BYTES SIZE_BYTES]: a loop device over the image or that part of it, in $dev
  if [ $# -gt 1 ]; then dev=$(losetup -f --show -o "$2" --sizelimit "$3" "$1"); else dev=$(losetup -f --show "$1"); fi
  loops+=("$dev")
}
# The partition of make_disk as a device of its own (loop devices here may scan no partitions).
attach_part() { attach "$1" $(( 2048 * 512 )) $(( size_mib * 1024 * 1024 )); }
# From the partition's start to the disk's end.
attach_rest() { attach "$1" $(( 2048 * 512 )) $(( $(stat -c %s "$1") - 2048 * 512 )); }
detach() {
  losetup -d "$1"
  local kept=()
  for l in "${loops[@]}"; do [ "$l" != "$1" ] && kept+=("$l"); done
  loops=("${kept[@]+"${kept[@]}"}")
}

# Files of 0.3 to 1.3 MiB in 16 directories under ROOT, 80 % of SIZE_MIB in all; the names of every
# other one go to ROOT.doomed, to be deleted once they are on the volume, so that the rest lie all
# over it, 40 % of it used.
fill() { # ROOT SIZE_MIB
  python3 - "$1" "$2" <<'EOF'
import os, random, sys
root, size = sys.argv[1], int(sys.argv[2])
r = random.Random(81)
names = []
total = 0
while total < size * 1024 * 1024 * 0.8:
    d = 'dir%d' % (len(names) % 16)
    os.makedirs(os.path.join(root, d), exist_ok=True)
    n = r.randrange(300 * 1024, 1300 * 1024)
    p = os.path.join(d, 'file%04d.bin' % len(names))
    with open(os.path.join(root, p), 'wb') as f:
        f.write(r.randbytes(n))
    names.append(p)
    total += n
with open(root + '.doomed', 'w') as f:
    f.write('\n'.join(names[::2]) + '\n')
print(len(names) - len(names[::2]))
EOF
}

seconds() { # COMMAND... -> elapsed seconds on stdout, the command's output to stderr; fails with it
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >&2 || { echo "failed: $*" >&2; return 1; }
  t1=$(date +%s.%N)
  python3 -c "print('%.2f' % ($t1 - $t0))"
}

median() { python3 -c "import statistics, sys; print('%.2f' % statistics.median(float(x) for x in sys.argv[1:]))" "$@"; }

# The partition: 1 MiB in, SIZE_MIB long, on a disk with 1 MiB to spare (or SPARE_MIB).
make_disk() { # IMAGE [SPARE_MIB]
  truncate -s $(( (size_mib + ${2:-1} + 1) * 1024 * 1024 )) "$1"
  echo "start=2048,size=$(( size_mib * 2048 )),type=c" | sfdisk -q "$1"
}

# Files of 0.3 to 1.3 MiB in 16 directories under ROOT, 60 % of SIZE_MIB in all, nothing deleted:
# copied one directory after another, they fill the volume from its start.
fill_in_order() { # ROOT SIZE_MIB
  python3 - "$1" "$2" <<'EOF2'
import os, random, sys
root, size = sys.argv[1], int(sys.argv[2])
r = random.Random(82)
limit = size * 1024 * 1024 * 0.6
n = total = 0
while total < limit:
    d = os.path.join(root, 'dir%02d' % int(total * 16 // limit))
    os.makedirs(d, exist_ok=True)
    k = r.randrange(300 * 1024, 1300 * 1024)
    with open(os.path.join(d, 'file%04d.bin' % n), 'wb') as f:
        f.write(r.randbytes(k))
    n += 1
    total += k
print(n)
EOF2
}

total_sectors_fat() { # DEVICE -> the FAT volume's sector count from its boot sector
  python3 -c "
import struct, sys
b = open(sys.argv[1], 'rb').read(512)
print(struct.unpack_from('<H', b, 19)[0] or struct.unpack_from('<I', b, 32)[0])" "$1"
}

# One round on fresh copies of the disk MASTER: fatresize -s SIZE, then fs-driver resize of the
# partition to the size fatresize made, each result checked by fsck.fat -n; the times are added to
# the caller's theirs and ours.
fat_round() { # MASTER SIZE
  local l to_count
  # Written out before the clock starts: neither tool's own syncs should pay for the copy.
  cp --sparse=always "$1" "$work/peer.img" && sync
  attach "$work/peer.img"; l=$dev
  theirs+=("$(seconds fatresize -f -q -n 1 -s "$2" "$l")")
  detach "$l"
  # fatresize rounds the partition's end as it likes: the rest of the disk holds it.
  attach_rest "$work/peer.img"; l=$dev
  to_count=$(total_sectors_fat "$l")
  fsck.fat -n "$l" >"$work/fsck.txt" 2>&1 || { echo "fatresize's result, as fsck.fat -n sees it:" >&2; head -5 "$work/fsck.txt" >&2; }
  detach "$l"
  cp --sparse=always "$1" "$work/ours.img" && sync
  attach_rest "$work/ours.img"; l=$dev
  ours+=("$(seconds "$driver" resize "$l" --first 0 --count $(( size_mib * 2048 )) --to-first 0 --to-count "$to_count")")
  fsck.fat -n "$l" >"$work/fsck.txt" 2>&1 || { echo "fs-driver left errors:" >&2; cat "$work/fsck.txt" >&2; exit 1; }
  detach "$l"
}

run_fat() {
  local master=$work/fat.img
  make_disk "$master"
  local l
  attach_part "$master"; l=$dev
  mkfs.fat -I -F 32 -n BENCH "$l" >/dev/null
  detach "$l"
  # The kernel here may have no FAT driver: the files go in through mtools.
  local on="$master@@$(( 2048 * 512 ))"
  echo "FAT32: $(fill "$work/tree" "$size_mib") files on $size_mib MiB" >&2
  (cd "$work/tree" && MTOOLS_SKIP_CHECK=1 mcopy -s -i "$on" -- * ::/)
  sed 's|^|::/|' "$work/tree.doomed" | xargs env MTOOLS_SKIP_CHECK=1 mdel -i "$on"
  rm -rf "$work/tree" "$work/tree.doomed"
  local theirs=() ours=()
  for ((i = 0; i < rounds; i++)); do
    fat_round "$master" $(( size_mib * 600 / 1024 ))M
  done
  report FAT32 fatresize "${theirs[*]}" "${ours[*]}"
}

run_fat_in_place() {
  local master=$work/fat-in-place.img grow_mib=$(( size_mib * 6 / 5 )) shrink_mib=$(( size_mib * 4 / 5 ))
  make_disk "$master" $(( grow_mib - size_mib + 1 ))
  local l
  attach_part "$master"; l=$dev
  mkfs.fat -I -F 32 -n BENCH "$l" >/dev/null
  detach "$l"
  echo "FAT32 in place: $(fill_in_order "$work/tree" "$size_mib") files on $size_mib MiB" >&2
  (cd "$work/tree" && MTOOLS_SKIP_CHECK=1 mcopy -s -i "$master@@$(( 2048 * 512 ))" -- * ::/)
  rm -rf "$work/tree"
  local change target
  for change in grow shrink; do
    [ "$change" = grow ] && target=$grow_mib || target=$shrink_mib
    local theirs=() ours=()
    for ((i = 0; i < rounds; i++)); do
      fat_round "$master" "${target}Mi"
    done
    report "FAT32 $change" fatresize "${theirs[*]}" "${ours[*]}"
  done
}

run_ext() { # ext2|ext3
  local type=$1 master=$work/$1.img
  truncate -s $(( size_mib * 1024 * 1024 )) "$master"
  # The features and inode size the engine takes.
  mke2fs -q -F -t "$type" -O ^dir_index,^resize_inode,^metadata_csum,^64bit,^flex_bg -I 128 -b 4096 "$master"
  local l
  attach "$master"; l=$dev
  mkdir -p "$work/mnt"
  mount -t "$type" "$l" "$work/mnt"
  mounted=$work/mnt
  echo "$type: $(fill "$work/mnt/tree" "$size_mib") files on $size_mib MiB" >&2
  (cd "$work/mnt/tree" && xargs rm -f < "$work/mnt/tree.doomed")
  rm -f "$work/mnt/tree.doomed"
  umount "$work/mnt"
  mounted=""
  detach "$l"
  local to_count=$(( size_mib * 2048 * 7 / 10 / 8 * 8 ))
  local theirs=() ours=()
  for ((i = 0; i < rounds; i++)); do
    cp --sparse=always "$master" "$work/peer.img"
    attach "$work/peer.img"; l=$dev
    theirs+=("$(seconds resize2fs -f "$l" $(( to_count / 8 )))")
    e2fsck -fn "$l" >"$work/fsck.txt" 2>&1 || { echo "resize2fs's result, as e2fsck -fn sees it:" >&2; head -5 "$work/fsck.txt" >&2; }
    detach "$l"
    cp --sparse=always "$master" "$work/ours.img"
    attach "$work/ours.img"; l=$dev
    ours+=("$(seconds "$driver" resize "$l" --first 0 --count $(( size_mib * 2048 )) --to-first 0 --to-count "$to_count")")
    e2fsck -fn "$l" >"$work/fsck.txt" 2>&1 || { echo "fs-driver left errors:" >&2; cat "$work/fsck.txt" >&2; exit 1; }
    detach "$l"
  done
  report "$type" resize2fs "${theirs[*]}" "${ours[*]}"
}

report() { # KIND PEER "PEER TIMES" "OUR TIMES"
  local peer ours
  # shellcheck disable=SC2086
  peer=$(median $3)
  # shellcheck disable=SC2086
  ours=$(median $4)
  printf '%-12s %-10s peer %8ss (%s)  fs-driver %8ss (%s)  ratio %s\n' "$1" "$2" "$peer" "$3" "$ours" "$4" \
    "$(python3 -c "print('%.2f' % ($ours / $peer))")"
}

for kind in ${KINDS:-fat ext2 ext3 fat-in-place}; do
  case $kind in
    fat) run_fat ;;
    ext2 | ext3) run_ext "$kind" ;;
    fat-in-place) run_fat_in_place ;;
    *) echo "unknown kind $kind (fat, ext2, ext3, fat-in-place)" >&2; exit 2 ;;
  esac
done
