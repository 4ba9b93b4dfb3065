#!/bin/sh
# Makes the bootable medium of the boot image already in OUT_DIR, as OUT_DIR/wiper-boot.iso. Where it
# cannot be made for want of a tool, the reason goes to OUT_DIR/medium-unavailable and the test
# that boots it skips with it.
#
#     prepare_medium.sh OUT_DIR BUILD_DIR
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
rm -f "$1/medium-unavailable"
[ -f "$1/initramfs.img" ] || exit 0 # no boot image: its own reason is in OUT_DIR/unavailable
"$here/scripts/boot-medium" --image "$1" "$1/wiper-boot.iso" "$2" 2> "$1/medium-errors"
status=$?
cat "$1/medium-errors" >&2
if [ $status -eq 77 ]; then
    cp "$1/medium-errors" "$1/medium-unavailable"
    echo "the medium cannot be made: $(cat "$1/medium-unavailable")"
    exit 0
fi
exit $status
