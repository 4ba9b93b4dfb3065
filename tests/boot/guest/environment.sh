# What the boot environment's init asks of the machine, as shell functions (POSIX sh, busybox ash in
# the image). Every function takes the directories it reads as arguments, so that the host tests
# can run it against a made-up /sys, /dev and /proc. scripts/boot-image reads the module lists
# from here to put the modules and their dependencies into the image.

# The modules of the boot tests' QEMU machine: display, virtio disks, PS/2 mouse.
test_modules="bochs virtio_pci virtio_blk psmouse"
# Real use: disk controllers and disks (SATA/AHCI, old IDE ports, NVMe, virtio, SCSI disks), USB
# host controllers, storage, keyboards and mice, SD/MMC cards, the PS/2 mouse, and the display:
# bochs in QEMU; elsewhere the firmware's framebuffer the boot loader leaves set up (simplefb and
# vesafb are built into the kernel). A module without its hardware costs nothing but its loading.
real_use_modules="ahci ata_piix ata_generic sd_mod nvme virtio_pci virtio_blk virtio_scsi
    xhci_pci ehci_pci ohci_pci uhci_hcd usb_storage uas usbhid hid_generic
    sdhci_pci sdhci_acpi mmc_block psmouse bochs"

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

# The device tree disk discovery reads: DEV/discs/discN/disc, a link to DEV/NAME for each whole
# disk, numbered from 0 in the order above. Made afresh each time (a disk plugged in since the last
# time gets its place). Prints the number of disks.
make_disc_tree() { # DEV SYS
    rm -rf "$1/discs"
    mkdir -p "$1/discs"
    count=0
    for name in $(whole_disks "$2"); do
        mkdir -p "$1/discs/disc$count"
        ln -s "$1/$name" "$1/discs/disc$count/disc"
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
