#!/usr/bin/env bash
# The file-system engine's relocation against the peer tools, on loop devices (root):
#
#   sudo bench/fs_relocation.sh [--help] [--] [BUILD_DIR] [SIZE_MIB] [ROUNDS]
#
# FAT32: a SIZE_MIB volume (default 1024) in the first partition of a loop device, filled with files
# spread over the whole volume (80 % of it written, every other file deleted again), shrunk by
# fatresize -s to 56 % (about the 600 MB of each GiB fatresize once was given) and, on a fresh copy,
# by fs-driver resize to the size fatresize made. ext2 and ext3 (128-byte inodes): the same fill
# through the kernel, shrunk to 70 % by resize2fs -f and by fs-driver. FAT32 in place (fat-in-place):
# a SIZE_MIB volume filled to 60 % with files written one after another, so that they lie at its
# start, grown by a fifth and shrunk to 80 % by fatresize and by fs-driver, where no cluster need
# move: what it costs is the FATs and the system area. A FAT32 volume is never shrunk below the
# smallest FAT32 volume of its cluster size (65525 clusters), which fatresize would reach only by
# converting it to FAT16: below about 450 MiB the FAT targets are that smallest size instead. Every
# filled volume and every result is checked by the kind's fsck. Prints each time and the ratio ours /
# peer per kind with its target, the median over ROUNDS (default 3); a peer tool that fails is said
# in its kind's row and the other kinds go on (exit status 1 at the end). Images live in BENCH_DIR
# (default /var/tmp), each kind's removed before the next kind's are made; KINDS (default "fat ext2
# ext3 fat-in-place") chooses what runs. BUILD_DIR is build/ of this tree by default. SIZE_MIB is at
# least 261 with fat or fat-in-place among the kinds (fatresize resizes no smaller FAT32 volume of
# mkfs.fat's), 32 with ext3, 7 with ext2 alone, and below 2 TiB (1747625 with fat-in-place, whose
# disk holds the grown volume; 2097150 with fat), the file-system engine's and the MBR's bound.
set -euo pipefail
. "$(dirname -- "$0")/../scripts/options.sh"
. "$(dirname -- "$0")/../scripts/trusted_path.sh"
read_command_line "" "BUILD_DIR SIZE_MIB ROUNDS" "$@"

build=${operand_1:-$(dirname -- "$0")/../build}
size_mib=1024 rounds=3
[ "$operand_count" -lt 2 ] || size_mib=$operand_2
[ "$operand_count" -lt 3 ] || rounds=$operand_3
# The smallest volume each kind is measured on, as the peer tools and the fill need it (found by
# running each size): fatresize does not resize the 512-byte clusters mkfs.fat gives a FAT32 volume
# of 260 MiB or less; the fill's files do not fit an ext3 volume below 32 MiB, where the journal
# takes its share, nor an ext2 volume of 6 MiB (every size from 7 MiB on ran). The largest: the
# engine takes areas of fewer than 2^32 sectors, and the MBR a partition that ends before them (the
# partition starts 1 MiB in, and the FAT disks hold 1 MiB more; fat-in-place's holds the grown
# volume, a fifth more).
smallest=1 largest=2097151
for kind in ${KINDS:-fat ext2 ext3 fat-in-place}; do
  case $kind in
    fat) least=261 most=2097150 ;;
    fat-in-place) least=261 most=1747625 ;;
    ext2) least=7 most=2097151 ;;
    ext3) least=32 most=2097151 ;;
    *) refuse_command_line "KINDS names fat, ext2, ext3 and fat-in-place, not $kind" ;;
  esac
  [ "$least" -le "$smallest" ] || smallest=$least
  [ "$most" -ge "$largest" ] || largest=$most
done
check_whole_number SIZE_MIB "$size_mib" "$smallest" "$largest"
check_whole_number ROUNDS "$rounds" 1 1000
# The driver runs as root from the build folder: root's or the user's alone (scripts/trusted_path.sh).
build=$(trusted_folder "build folder" "$build") || exit 2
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
on_end cleanup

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

# Files of 0.3 to 1.3 MiB in 16 directories under ROOT, 80 % of SIZE_MIB in all (the last one
# smaller, to make it no more); the names of every
# other one go to ROOT.doomed, to be deleted once they are on the volume, so that the rest lie all
# over it, 40 % of it used.
fill() { # ROOT SIZE_MIB
  python3 - "$1" "$2" <<'EOF'
import os, random, sys
root, size = sys.argv[1], int(sys.argv[2])
r = random.Random(81)
names = []
total = 0
# The last file is cut to what is left: a whole one could pass the share by 1.3 MiB.
limit = size * 1024 * 1024 * 8 // 10
while total < limit:
    d = 'dir%d' % (len(names) % 16)
    os.makedirs(os.path.join(root, d), exist_ok=True)
    n = min(r.randrange(300 * 1024, 1300 * 1024), limit - total)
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
limit = size * 1024 * 1024 * 6 // 10
n = total = 0
while total < limit:
    d = os.path.join(root, 'dir%02d' % int(total * 16 // limit))
    os.makedirs(d, exist_ok=True)
    k = min(r.randrange(300 * 1024, 1300 * 1024), limit - total)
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

# The size in MiB to shrink the FAT32 volume on DEVICE to: MIB, or the smallest FAT32 volume of its
# cluster size and a MiB more where that is larger. A FAT32 volume holds at least 65525 clusters;
# asked for less, fatresize converts it to FAT16 (below about 257 MiB for the 4 KiB clusters mkfs.fat
# gives a volume of 261 MiB to 8 GiB), which is not the work fs-driver does, keeping FAT32.
fat_target_mib() { # DEVICE MIB
  python3 -c "
import struct, sys
b = open(sys.argv[1], 'rb').read(512)
sector, per_cluster, reserved, fats = struct.unpack_from('<H', b, 11)[0], b[13], struct.unpack_from('<H', b, 14)[0], b[16]
clusters = 65525
fat_sectors = -(-(clusters + 2) * 4 // sector)
least = reserved + fats * fat_sectors + clusters * per_cluster
print(max(int(sys.argv[2]), -(-least * sector // 1048576) + 1))" "$1" "$2"
}

# Ends the run where a volume just filled is damaged: its figures would measure the damage (a fill
# that met a full BENCH_DIR through the loop device, say).
check_filled() { # KIND FSCK... (the device last)
  local kind=$1
  shift
  "$@" >"$work/fsck.txt" 2>&1 && return 0
  echo "the filled $kind volume is damaged before any resize, as $1 sees it (is BENCH_DIR full?):" >&2
  head -20 "$work/fsck.txt" >&2
  exit 1
}

# Times the peer's command into the caller's theirs; fails where the peer failed (said by seconds),
# which the caller marks in peer_failed, so that its kind's row says so and the other kinds still run.
peer() { # COMMAND...
  local t
  t=$(seconds "$@") || return 1
  theirs+=("$t")
}

# One round on fresh copies of the disk MASTER: fatresize -s TARGET_MIB, then fs-driver resize of
# the partition to the size fatresize made (to TARGET_MIB where fatresize failed), each result
# checked by fsck.fat -n; the times are added to the caller's theirs and ours.
fat_round() { # MASTER TARGET_MIB
  local l to_count=$(( $2 * 2048 )) resized=1
  # Written out before the clock starts: neither tool's own syncs should pay for the copy.
  cp --sparse=always "$1" "$work/peer.img" && sync
  attach "$work/peer.img"; l=$dev
  peer fatresize -f -q -n 1 -s "${2}Mi" "$l" || { peer_failed=1; resized=""; }
  detach "$l"
  if [ -n "$resized" ]; then
    # fatresize rounds the partition's end as it likes: the rest of the disk holds it.
    attach_rest "$work/peer.img"; l=$dev
    to_count=$(total_sectors_fat "$l")
    fsck.fat -n "$l" >"$work/fsck.txt" 2>&1 || { echo "fatresize's result, as fsck.fat -n sees it:" >&2; head -5 "$work/fsck.txt" >&2; }
    detach "$l"
  fi
  rm -f "$work/peer.img"
  cp --sparse=always "$1" "$work/ours.img" && sync
  attach_rest "$work/ours.img"; l=$dev
  ours+=("$(seconds "$driver" resize "$l" --first 0 --count $(( size_mib * 2048 )) --to-first 0 --to-count "$to_count")")
  fsck.fat -n "$l" >"$work/fsck.txt" 2>&1 || { echo "fs-driver left errors:" >&2; cat "$work/fsck.txt" >&2; exit 1; }
  detach "$l"
  rm -f "$work/ours.img"
}

# A fresh FAT32 volume in the partition of the disk MASTER (make_disk's); its shrink target for a
# wished MIB (fat_target_mib) on stdout.
make_fat() { # MASTER MIB
  local l target
  attach_part "$1"; l=$dev
  mkfs.fat -I -F 32 -n BENCH "$l" >/dev/null
  target=$(fat_target_mib "$l" "$2")
  detach "$l"
  echo "$target"
}

check_filled_fat() { # MASTER
  local l
  attach_part "$1"; l=$dev
  check_filled FAT32 fsck.fat -n "$l"
  detach "$l"
}

run_fat() {
  local master=$work/fat.img target
  make_disk "$master"
  target=$(make_fat "$master" $(( size_mib * 56 / 100 )))
  # The kernel here may have no FAT driver: the files go in through mtools.
  local on="$master@@$(( 2048 * 512 ))"
  echo "FAT32: $(fill "$work/tree" "$size_mib") files on $size_mib MiB" >&2
  (cd "$work/tree" && MTOOLS_SKIP_CHECK=1 mcopy -s -i "$on" -- * ::/)
  sed 's|^|::/|' "$work/tree.doomed" | xargs env MTOOLS_SKIP_CHECK=1 mdel -i "$on"
  rm -rf "$work/tree" "$work/tree.doomed"
  check_filled_fat "$master"
  local theirs=() ours=() peer_failed=""
  for ((i = 0; i < rounds; i++)); do
    fat_round "$master" "$target"
  done
  report "FAT32 to $target MiB" fatresize
  rm -f "$master"
}

run_fat_in_place() {
  local master=$work/fat-in-place.img grow_mib=$(( size_mib * 6 / 5 )) shrink_mib
  make_disk "$master" $(( grow_mib - size_mib + 1 ))
  shrink_mib=$(make_fat "$master" $(( size_mib * 4 / 5 )))
  echo "FAT32 in place: $(fill_in_order "$work/tree" "$size_mib") files on $size_mib MiB" >&2
  (cd "$work/tree" && MTOOLS_SKIP_CHECK=1 mcopy -s -i "$master@@$(( 2048 * 512 ))" -- * ::/)
  rm -rf "$work/tree"
  check_filled_fat "$master"
  local change target
  for change in grow shrink; do
    [ "$change" = grow ] && target=$grow_mib || target=$shrink_mib
    local theirs=() ours=() peer_failed=""
    for ((i = 0; i < rounds; i++)); do
      fat_round "$master" "$target"
    done
    report "FAT32 $change to $target MiB" fatresize
  done
  rm -f "$master"
}

run_ext() { # ext2|ext3
  local type=$1 master=$work/$1.img
  truncate -s $(( size_mib * 1024 * 1024 )) "$master"
  # The features and inode size the engine takes.
  mke2fs -q -F -t "$type" -O ^dir_index,^resize_inode,^metadata_csum,^64bit,^flex_bg -I 128 -b 4096 "$master" >&2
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
  check_filled "$type" e2fsck -fn "$l"
  detach "$l"
  local to_count=$(( size_mib * 2048 * 7 / 10 / 8 * 8 ))
  local theirs=() ours=() peer_failed=""
  for ((i = 0; i < rounds; i++)); do
    cp --sparse=always "$master" "$work/peer.img"
    attach "$work/peer.img"; l=$dev
    peer resize2fs -f "$l" $(( to_count / 8 )) || peer_failed=1
    e2fsck -fn "$l" >"$work/fsck.txt" 2>&1 || { echo "resize2fs's result, as e2fsck -fn sees it:" >&2; head -5 "$work/fsck.txt" >&2; }
    detach "$l"
    rm -f "$work/peer.img"
    cp --sparse=always "$master" "$work/ours.img"
    attach "$work/ours.img"; l=$dev
    ours+=("$(seconds "$driver" resize "$l" --first 0 --count $(( size_mib * 2048 )) --to-first 0 --to-count "$to_count")")
    e2fsck -fn "$l" >"$work/fsck.txt" 2>&1 || { echo "fs-driver left errors:" >&2; cat "$work/fsck.txt" >&2; exit 1; }
    detach "$l"
    rm -f "$work/ours.img"
  done
  report "$type to $(( to_count / 2048 )).$(( to_count % 2048 * 10 / 2048 )) MiB" resize2fs
  rm -f "$master"
}

# One row from the caller's theirs, ours and peer_failed: the medians, each round's time and the
# ratio ours / peer; a peer that failed in a round is said there instead of its figures (and the run
# ends with exit status 1).
status=0
report() { # KIND PEER
  local peer_median ours_median
  ours_median=$(median "${ours[@]}")
  if [ -n "$peer_failed" ]; then
    printf '%-26s %-10s peer failed (its words above)  fs-driver %8ss (%s)\n' "$1" "$2" "$ours_median" "${ours[*]}"
    status=1
    return
  fi
  peer_median=$(median "${theirs[@]}")
  printf '%-26s %-10s peer %8ss (%s)  fs-driver %8ss (%s)  ratio %s\n' "$1" "$2" "$peer_median" "${theirs[*]}" \
    "$ours_median" "${ours[*]}" "$(python3 -c "print('%.2f' % ($ours_median / $peer_median))")"
}

for kind in ${KINDS:-fat ext2 ext3 fat-in-place}; do
  case $kind in
    fat) run_fat ;;
    ext2 | ext3) run_ext "$kind" ;;
    fat-in-place) run_fat_in_place ;;
  esac
done
exit "$status"
