#!/bin/sh
# Makes the bootable medium of the boot image already in OUT_DIR, as OUT_DIR/wiper-boot.iso. Where it
# cannot be made for want of a tool, the reason goes to OUT_DIR/medium-unavailable and the test
# that boots it skips with it; without a boot image (its reason in OUT_DIR/unavailable) this step
# skips (exit status 77).
#
#     prepare_medium.sh OUT_DIR BUILD_DIR
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
rm -f "$1/medium-unavailable"
if [ -f "$1/unavailable" ] || [ ! -f "$1/initramfs.img" ]; then
    echo "SKIPPED: there is no boot image to make the medium of: $(cat "$1/unavailable" 2>/dev/null)"
    exit 77
fi
"$here/scripts/boot-medium" --image "$1" "$1/wiper-boot.iso" "$2" 2> "$1/medium-errors"
status=$?
cat "$1/medium-errors" >&2
if [ $status -eq 77 ]; then
    cp "$1/medium-errors" "$1/medium-unavailable"
    echo "the medium cannot be made: $(cat "$1/medium-unavailable")"
    exit 0
fi
exit $status
