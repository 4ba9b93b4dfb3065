# What the boot environment's init asks of the machine, as shell functions (POSIX sh, busybox ash in
# the image). Every function takes the directories it reads as arguments, so that the host tests
# can run it against a made-up /sys, /dev and /proc. scripts/boot-image reads the module lists
# from here to put the modules and their dependencies into the image.

# The modules of the boot tests' QEMU machines: display, virtio disks, PS/2 mouse, and the USB host
# and HID drivers of QEMU's usb-tablet.
test_modules="bochs virtio_pci virtio_blk psmouse xhci_pci usbhid hid_generic"
# Real use: disk controllers and disks (SATA/AHCI, old IDE ports, NVMe, virtio, SCSI disks, CD drives:
# the boot medium may be there), USB
# host controllers, storage, keyboards and mice, SD/MMC cards, the PS/2 mouse, the input layer's
# event devices (where the wiper finds a tablet's last position), and the display:
# bochs in QEMU; elsewhere the firmware's framebuffer the boot loader leaves set up (simplefb and
# vesafb are built into the kernel). A module without its hardware costs nothing but its loading.
real_use_modules="ahci ata_piix ata_generic sd_mod nvme virtio_pci virtio_blk virtio_scsi
    sr_mod xhci_pci ehci_pci ohci_pci uhci_hcd usb_storage uas usbhid hid_generic
    sdhci_pci sdhci_acpi mmc_block psmouse evdev bochs"

# The machine's whole disks by kernel name, one a line: SATA, SCSI and USB disks (sd*), virtio
# (vd*), NVMe namespaces (nvme*n*), old IDE (hd*) and MMC/SD cards (mmcblk*), in that order, each
# kind sorted. Partitions are not in SYS/block; CD-ROMs (sr*), loop, RAM and other virtual devices
# do not match; the boot and RPMB areas of an eMMC are not disks of their own; a device of no size
# (a card reader without a card) is left out.
whole_disks() { # SYS
    for pattern in 'sd[a-z]*' 'vd[a-z]*' 'nvme[0-9]*n[0-9]*' 'hd[a-z]*' 'mmcblk[0-9]*'; do
        for entry in "$1"/block/$pattern; do
            [ -e "$entry" ] || continue
            name=${entry##*/}
            case $name in
                *boot[0-9]* | *rpmb | nvme*c*) continue ;;
            esac
            size=$(cat "$entry/size" 2>/dev/null)
            [ -n "$size" ] && [ "$size" != 0 ] || continue
            echo "$name"
        done
    done
}

# The whole disks that hold the bootable medium this environment was started from: those whose ISO
# 9660 volume (its primary descriptor in the 2048-byte sector 16) has the medium's stamp, the
# 16 digits of its creation time that the boot loader puts on the kernel command line. Nothing
# without a stamp. (By the volume's own identity, not by size or bus: a USB stick that says it is
# fixed, a disk image written to a hard disk, a second stick of another build all look alike.)
medium_disks() { # DEV SYS STAMP
    case $3 in
        "" | *[!0-9]*) return 0 ;;
    esac
    for name in $(whole_disks "$2"); do
        holds_medium "$1/$name" "$3" && echo "$name"
    done
    return 0
}

# Whether the device (a disk or a CD drive) holds the ISO 9660 volume of that stamp.
holds_medium() { # DEVICE STAMP
    [ "$(dd if="$1" bs=1 skip=32769 count=5 2>/dev/null)" = CD001 ] &&
        [ "$(dd if="$1" bs=1 skip=33581 count=16 2>/dev/null)" = "$2" ]
}

# The whole disks that say their medium is removable (SYS/block/NAME/removable is 1: a SCSI or USB
# disk whose identity has the removable-medium bit, as USB sticks and memory card readers often
# have). The wiper leaves such a disk out of the disks it offers; the init says so on the console.
removable_disks() { # SYS
    for name in $(whole_disks "$1"); do
        [ "$(cat "$1/block/$name/removable" 2>/dev/null)" = 1 ] && echo "$name"
    done
    return 0
}

# The console's words for the disks holding this environment's medium, which are left out, the
# names joined by blanks; nothing without a name. CD_DRIVES names the CD drives holding the medium
# too (blank-separated, may be empty). The machine was started from the medium, but a copy of it on
# a second stick (or in a CD drive) carries the same stamp, and the kernel tells nothing that tells
# the copies apart: only where the medium is on one device alone is that device named as the one
# the machine was started from.
medium_left_out() { # CD_DRIVES NAME...
    drives=$1
    shift
    case $# in
        0) return 0 ;;
    esac
    if [ $# = 1 ] && [ -z "$drives" ]; then
        echo "The disk this environment was started from ($1) is left out: it is not offered for wiping."
        return 0
    fi
    elsewhere=""
    [ -n "$drives" ] && elsewhere=" or from the CD in $drives"
    if [ $# = 1 ]; then
        echo "The disk $1 holds this environment's bootable medium and is left out: it is not offered for" \
            "wiping. The machine was started from it$elsewhere."
    else
        echo "The disks $* hold this environment's bootable medium and are left out: they are not offered" \
            "for wiping. The machine was started from one of them$elsewhere."
    fi
}

# The CD drives (sr0 ...) holding the medium of that stamp, blank-separated.
medium_drives() { # DEV STAMP
    case $2 in
        "" | *[!0-9]*) return 0 ;;
    esac
    for drive in "$1"/sr[0-9]*; do
        { [ -b "$drive" ] || [ -f "$drive" ]; } && holds_medium "$drive" "$2" && echo "${drive##*/}"
    done
    return 0
}
removable_left_out() { # NAME...
    case $# in
        0) ;;
        1) echo "The disk $1 says its medium is removable (a USB stick or a memory card reader): the wiper" \
            "leaves it out and does not offer it for wiping." ;;
        *) echo "The disks $* say their media are removable (USB sticks or memory card readers): the wiper" \
            "leaves them out and does not offer them for wiping." ;;
    esac
}

# A choice typed at the menu without the escape sequences of the keys that type no letter (the
# arrows, Home, F1 ...: ESC [ ... or ESC O and a letter), and without blanks around it.
menu_choice() { # LINE
    esc=$(printf '\033')
    printf '%s\n' "$1" | sed -e "s/$esc\[[0-9;?]*[@-~]//g" -e "s/${esc}O.//g" -e "s/$esc//g" \
        -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//'
}

# The device tree disk discovery reads: DEV/discs/discN/disc, a link to DEV/NAME for each whole
# disk, numbered from 0 in the order above, but for the disks named after SYS (the boot medium's),
# which are never offered. Made afresh each time (a disk plugged in since the last time gets its
# place). Prints the number of disks.
make_disc_tree() { # DEV SYS [LEFT_OUT...]
    dev=$1
    sys=$2
    shift 2
    left_out=" $* "
    rm -rf "$dev/discs"
    mkdir -p "$dev/discs"
    count=0
    for name in $(whole_disks "$sys"); do
        case $left_out in *" $name "*) continue ;; esac
        mkdir -p "$dev/discs/disc$count"
        ln -s "$dev/$name" "$dev/discs/disc$count/disc"
        count=$((count + 1))
    done
    echo "$count"
}

# Whether an input device that types letters and Return is there (a keyboard rather than a power
# button or a PC speaker, which also have keys): in the devices list of the input layer
# (/proc/bus/input/devices) a KEY bitmap whose lowest word has KEY_ENTER (28) and KEY_A (30) set.
keyboard_present() { # DEVICES_FILE
    awk '
        /^B: KEY=/ {
            n = split(substr($0, 8), words, " ")
            word = words[n]
            if (length(word) < 8) next
            digit = index("0123456789abcdef", tolower(substr(word, length(word) - 7, 1))) - 1
            # Bit 28 is the low bit of that digit, bit 30 its third.
            if (digit % 2 == 1 && int(digit / 4) % 2 == 1) found = 1
        }
        END { exit found ? 0 : 1 }
    ' "$1" 2>/dev/null
}

# Whether a framebuffer device node is there.
framebuffer_present() { # DEV
    for fb in "$1"/fb[0-9]*; do
        [ -e "$fb" ] && return 0
    done
    return 1
}

# Whether a pointing device that reports positions is there (a tablet, a touch screen, QEMU's
# usb-tablet): in the input layer's devices list, one read through the mouse handler with the ABS
# bitmap's X and Y bits (0 and 1) set and no BTN_TOOL_FINGER (key 325, bit 5 of the KEY bitmap's
# sixth word from the right), which the kernel's mouse device turns into relative moves of a
# touchpad instead.
absolute_pointer() { # DEVICES_FILE
    awk '
        /^I:/ { abs = 0; finger = 0; mouse = 0 }
        /^H:/ && /[= ]mouse[0-9]/ { mouse = 1 }
        /^B: ABS=/ {
            n = split(substr($0, 8), words, " ")
            digit = index("0123456789abcdef", tolower(substr(words[n], length(words[n]), 1))) - 1
            if (digit % 4 == 3) abs = 1
        }
        /^B: KEY=/ {
            n = split(substr($0, 8), words, " ")
            if (n >= 6) {
                word = words[n - 5]
                digit = index("0123456789abcdef", tolower(substr(word, length(word) - 1, 1))) - 1
                if (length(word) >= 2 && int(digit / 2) % 2 == 1) finger = 1
            }
        }
        /^$/ { if (abs && mouse && !finger) found = 1; abs = 0; mouse = 0; finger = 0 }
        END { if (abs && mouse && !finger) found = 1; exit found ? 0 : 1 }
    ' "$1" 2>/dev/null
}

# The screen's width and height in pixels ("W H") as the framebuffer's driver gives them, empty
# without a framebuffer.
screen_size() { # SYS
    size=$(cat "$1/class/graphics/fb0/virtual_size" 2>/dev/null)
    case $size in
        [0-9]*,[0-9]*) echo "${size%,*} ${size#*,}" ;;
    esac
}
