# The boot code of a new MBR: 16-bit real-mode code the BIOS loads at 0:7C00 and jumps to with
# the boot drive in DL. Written for this program; it must fit in the first 426 bytes of the sector
# (the boot-manager area, disk signature and entries follow).
#
# It copies itself to 0:0600 so that the boot sector it loads can take 0:7C00, then picks what to
# boot: the partition a valid boot-manager area names (drive byte with bit 7, first sector), else
# the first active entry whose type is not 0, 5 or 0Fh. The boot sector is read with the BIOS
# extended read when the drive offers it, else with a CHS read computed from the drive's geometry;
# five tries, a disk reset between them. A sector without 55AAh is refused. Errors print
# "MBR Error <n>" (1 nothing to boot, 2 unreadable, 3 no signature), wait for a key and boot the
# first floppy drive.
#
# Addresses are written as offsets from the start plus the place we run at, so the object needs no
# linking: objcopy takes the bytes as they are.

#define AT(label) (label - _start + RUN_AT)

        .code16
        .text
        .globl  _start

        .set    RUN_AT, 0x0600          # where the code runs after copying itself
        .set    LOAD_AT, 0x7C00         # where the BIOS put us and where the boot sector goes
        .set    AREA, RUN_AT + 426      # boot-manager area
        .set    ENTRIES, RUN_AT + 446   # the four entries
        .set    DRIVE, 0x0510           # the drive to boot from
        .set    ENTRY, 0x0516           # the entry booted (handed on in SI), 0 for the area
        .set    LBA, AT(dap) + 8        # the first sector to load lives in the read packet


_start:
        cli
        xorw    %ax, %ax
        movw    %ax, %ss
        movw    $LOAD_AT, %sp
        movw    %ax, %ds
        movw    %ax, %es
        sti
        cld
        movw    $LOAD_AT, %si
        movw    $RUN_AT, %di
        movw    $256, %cx
        rep movsw
        ljmp    $0, $AT(moved)

moved:
        movb    %dl, DRIVE
        movw    %ax, ENTRY              # still zero

        # A boot-manager area in its 14-byte form names the drive and the first sector.
        cmpw    $14, AREA + 12
        jne     scan_entries
        movw    $AREA, %si
        movw    $14, %cx
        xorb    %al, %al
sum_area:
        addb    (%si), %al
        incw    %si
        loop    sum_area
        testb   %al, %al
        jnz     scan_entries
        movb    AREA + 8, %al
        testb   $0x80, %al
        jz      scan_entries
        movb    %al, DRIVE
        movl    AREA, %eax
        movl    %eax, LBA
        jmp     load

scan_entries:
        movw    $ENTRIES, %si
        movw    $4, %cx
next_entry:
        movb    4(%si), %al
        testb   %al, %al
        jz      skip_entry
        cmpb    $0x05, %al
        je      skip_entry
        cmpb    $0x0F, %al
        je      skip_entry
        testb   $0x80, (%si)
        jz      skip_entry
        movw    %si, ENTRY
        movl    8(%si), %eax
        movl    %eax, LBA
        jmp     load
skip_entry:
        addw    $16, %si
        loop    next_entry
        movb    $'1', %al
        jmp     fail

load:
        movw    $5, %bp                 # tries left
try_read:
        call    read_sector
        jnc     loaded
        movb    $0, %ah                 # reset the drive before the next try
        movb    DRIVE, %dl
        int     $0x13
        decw    %bp
        jnz     try_read
        movb    $'2', %al
        jmp     fail

loaded:
        cmpw    $0xAA55, LOAD_AT + 510
        je      start_it
        movb    $'3', %al
        jmp     fail

start_it:
        movb    DRIVE, %dl
        movw    ENTRY, %si
        ljmp    $0, $LOAD_AT

# Reads sector LBA of DRIVE to 0:7C00; carry set on failure.
read_sector:
        movb    DRIVE, %dl
        movw    $0x55AA, %bx
        movb    $0x41, %ah
        int     $0x13
        jc      chs_read
        cmpw    $0xAA55, %bx
        jne     chs_read
        testb   $1, %cl
        jz      chs_read
        movw    $AT(dap), %si               # DL still holds the drive
        movb    $0x42, %ah
        int     $0x13
        ret

chs_read:
        movb    DRIVE, %dl
        movb    $0x08, %ah
        pushw   %es
        int     $0x13
        popw    %es
        jc      read_failed
        movzbl  %cl, %ebx
        andb    $0x3F, %bl              # sectors per track
        jz      read_failed
        movzbl  %dh, %edi
        incl    %edi                    # heads
        movl    LBA, %eax
        xorl    %edx, %edx
        divl    %ebx                    # eax = track, edx = sector - 1
        movw    %dx, %cx
        incw    %cx                     # sector
        xorl    %edx, %edx
        divl    %edi                    # eax = cylinder, edx = head
        cmpl    $1023, %eax
        ja      read_failed
        movb    %dl, %dh                # head
        movb    %al, %ch                # cylinder bits 0-7
        shlb    $6, %ah
        orb     %ah, %cl                # cylinder bits 8-9 above the sector
        movb    DRIVE, %dl
        movw    $LOAD_AT, %bx
        movw    $0x0201, %ax
        int     $0x13
        ret
read_failed:
        stc
        ret

# Prints "MBR Error <AL>", asks for a key and boots the first floppy drive.
fail:
        pushw   %ax
        movw    $AT(error_text), %si
        call    print
        popw    %ax
        call    print_char
        movw    $AT(floppy_text), %si
        call    print
        xorb    %ah, %ah
        int     $0x16
        movw    $0x0201, %ax            # the floppy: cylinder 0, head 0, sector 1
        movw    $0x0001, %cx
        xorw    %dx, %dx
        movw    $LOAD_AT, %bx
        int     $0x13
        movb    $'2', %al
        jc      fail
        xorw    %dx, %dx
        xorw    %si, %si
        ljmp    $0, $LOAD_AT

print:
        lodsb
        testb   %al, %al
        jz      printed
        call    print_char
        jmp     print
printed:
        ret

print_char:
        movb    $0x0E, %ah
        movw    $0x0007, %bx
        int     $0x10
        ret

# Disk address packet of the extended read: size 16, one sector to 0:7C00 from LBA (64 bits).
dap:
        .byte   16, 0
        .word   1, LOAD_AT, 0
        .long   0, 0
error_text:
        .asciz  "MBR Error "
floppy_text:
        .asciz  "\r\nPress any key to boot from floppy\r\n"

        # Pads to 426 bytes; the assembler refuses to move backwards when the code is longer.
        .org    426
