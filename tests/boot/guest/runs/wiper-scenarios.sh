# The wiper's scenarios: the wiper started once for each, driven by the harness through QEMU's
# keyboard alone. Nothing here chooses or starts a wipe. After each start the wiper's exit status,
# once everything it wrote is on the disks, so that the harness may read the disk images then.
#
# gpm makes its control socket a moment after it starts; the wiper takes the mouse only when the
# socket answers, so it is waited for, that the wiper runs as it does with a mouse.
waited=0
while [ ! -S /dev/gpmctl ] && [ $waited -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
done
[ -S /dev/gpmctl ] || echo "@@ no gpm control socket"
status=0
for scenario in whole format cancel; do
    echo "@@ wiper start $scenario"
    wiper
    result=$?
    sync
    echo "@@ wiper exit $scenario $result"
    [ $result -eq 0 ] || status=1
done
exit $status
