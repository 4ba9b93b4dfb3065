#!/bin/sh
# Builds the boot image for the boot tests. Where it cannot be built (a package cannot be had, a
# sanitizer build cannot link its static programs), the reason goes to OUT_DIR/unavailable, this
# step skips (exit status 77) and the tests that need the image skip with it.
#
#     prepare_image.sh OUT_DIR BUILD_DIR
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
rm -f "$1/unavailable"
if ! command -v qemu-system-x86_64 >/dev/null; then
    echo "SKIPPED: qemu-system-x86_64 is not installed: no boot image is built"
    exit 77
fi
"$here/scripts/boot-image" "$1" "$2" 2> "$1/errors"
status=$?
cat "$1/errors" >&2
if [ $status -eq 77 ]; then
    cp "$1/errors" "$1/unavailable"
    echo "SKIPPED: the boot image cannot be built: $(cat "$1/unavailable")"
    exit 77
fi
exit $status
