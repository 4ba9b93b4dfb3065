/*
 * Reads, computes and writes the header page that describes a Linux swap area. Open accepts either
 * header layout and derives the page counts from it, taking name and identifier from the newer
 * one. Layout works out the same members for a new, moved or resized area but writes nothing;
 * Create then puts them on disk, so Layout has to run first. SetLabel and CopyUsedBlocks count in
 * block_size, which Open or Layout must have set. Refusals leave as exceptions.
 */
#include "fsengine/swap/linux_swap_processor.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "files/byte_order.h"
#include "files/process.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/kinds.h"

namespace resizer {

// The literal is split because F is a hexadecimal digit: written in one piece, the escape would
// swallow it. The R of the next message is none, so that one needs no split.
const char SWAP_MSG_TOO_SMALL_NEW[] = "\x07"
                                     "Format impossible: a swap area needs at least 40 KiB (10 pages of 4 KiB)";
const char SWAP_MSG_TOO_SMALL_RESIZED[] =
    "\x08Resize impossible: a swap area needs at least 40 KiB (10 pages of 4 KiB)";
static_assert(LinuxSwapProcessor::MIN_PAGES * LinuxSwapProcessor::PAGE == 40 * 1024, "the messages name the size");

namespace {

FSProcessor* MakeLinuxSwapProcessor() {
    return new LinuxSwapProcessor();
}

// Header page, little-endian.
constexpr size_t SWAP_MAGIC = 4086;
constexpr size_t SWAP_VERSION = 1024;
constexpr size_t SWAP_LAST_PAGE = 1028;
constexpr size_t SWAP_BAD_COUNT = 1032;
constexpr size_t SWAP_UUID = 1036;
constexpr size_t SWAP_LABEL = 1052;
// 637 entries of 4 bytes from here end at 4084, just short of the magic at 4086.
constexpr size_t SWAP_BAD_PAGES = 1536;
constexpr char MAGIC_OLD[] = "SWAP-SPACE";
constexpr char MAGIC_NEW[] = "SWAPSPACE2";

// Stops counting at 64, so a name without a terminator comes out as too long.
size_t LabelLength(const uint8_t* label) {
    return strnlen(reinterpret_cast<const char*>(label), 64);
}

} // namespace

void RegisterLinuxSwapProcessor() {
    processor_factories[FS_KIND_SWAP] = MakeLinuxSwapProcessor;
}

LinuxSwapProcessor::LinuxSwapProcessor() {
    directory_count = 0;
    // Open sets no identifier for the old layout, so such an area keeps these zeros.
    std::memset(volume_id, 0, sizeof volume_id);
}

void LinuxSwapProcessor::Open() {
    // A page must be a whole number of sectors: 512-byte sectors give a block_size of 8, 4096-byte
    // ones give 1.
    if (sector_size == 0 || PAGE % sector_size) throw InvalidFileSystem();
    block_size = PAGE / sector_size;
    if (fs_size < block_size) throw InvalidFileSystem();
    std::vector<uint8_t> page(PAGE);
    ReadSectors(0, block_size, page.data());

    const uint8_t* magic = page.data() + SWAP_MAGIC;
    uint64_t pages = 0;
    if (std::memcmp(magic, MAGIC_NEW, 10) == 0) {
        old_layout = false;
        const uint32_t version = get_le32(page.data() + SWAP_VERSION);
        if (version > 1) throw Error(FS_MSG_UNSUPPORTED_VERSION);
        // The header stores the number of the last page, not a count. Widening before adding 1
        // keeps 0xFFFFFFFF from wrapping to 0; the range check below then refuses it.
        pages = uint64_t(get_le32(page.data() + SWAP_LAST_PAGE)) + 1;
        const uint32_t bad = get_le32(page.data() + SWAP_BAD_COUNT);
        if (version == 0 || pages <= 1 || bad > MAX_BAD_PAGES) throw InvalidFileSystem();
        std::set<uint32_t> seen;
        for (uint32_t i = 0; i < bad; ++i) {
            const uint32_t entry = get_le32(page.data() + SWAP_BAD_PAGES + 4 * i);
            // Page 0 is the header and cannot be listed as bad. A repeated entry would be
            // subtracted twice from free_blocks.
            if (entry == 0 || entry >= pages || !seen.insert(entry).second) throw InvalidFileSystem();
        }
        bad_blocks = bad;
        std::memcpy(volume_id, page.data() + SWAP_UUID, 16);
        std::memset(label, 0, sizeof label);
        std::memcpy(label, page.data() + SWAP_LABEL, LABEL_BYTES);
    } else if (std::memcmp(magic, MAGIC_OLD, 10) == 0) {
        old_layout = true;
        uint32_t highest = 0, set_bits = 0;
        // Bit 0 stands for the header page and is skipped. The 32688 bits fill 4086 bytes, so the
        // bitmap stops where the magic begins.
        for (uint32_t bit = 1; bit < OLD_LAYOUT_PAGES; ++bit) {
            if (page[bit / 8] & (1u << (bit % 8))) {
                highest = bit;
                ++set_bits;
            }
        }
        if (highest == 0) throw InvalidFileSystem();
        pages = uint64_t(highest) + 1;
        // With bits 1, 2 and 4 set, highest is 4 and set_bits 3: 5 pages, 1 bad, 3 free.
        bad_blocks = highest - set_bits; // clear bits between the header page and the highest set one
    } else {
        throw InvalidFileSystem();
    }
    // Besides the header and the bad pages at least one usable page must remain, so free_blocks
    // cannot fall below 1.
    if (pages > UINT32_MAX || pages < uint64_t(bad_blocks) + 2) throw InvalidFileSystem();
    block_count = uint32_t(pages);
    free_blocks = block_count - bad_blocks - 1;
    const uint64_t sectors = pages * block_size;
    if (sectors > size) throw ErrorInSuperblock(FS_MSG_INVALID_PARTITION_SIZE);
    fs_size = uint32_t(sectors);
}

void LinuxSwapProcessor::Layout(const fs_parameters& params, FSProcessor* source) {
    if (source && source->Kind() != FS_KIND_SWAP) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
    if (sector_size == 0 || PAGE % sector_size) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
    if (params.cluster_size != 0 && params.cluster_size != PAGE / sector_size)
        throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
    block_size = PAGE / sector_size;
    // Rounds down to whole pages: 100003 sectors of 512 bytes give 12500 pages, and fs_size
    // becomes 100000.
    uint64_t pages = std::min<uint64_t>(fs_size / block_size, MAX_PAGES);
    // Caps the count at 10 but never raises it, so a space that is too small still fails the next
    // check.
    if (params.minimum_size) pages = std::min<uint64_t>(pages, MIN_PAGES);
    if (pages < MIN_PAGES) throw Error(source ? SWAP_MSG_TOO_SMALL_RESIZED : SWAP_MSG_TOO_SMALL_NEW);
    block_count = uint32_t(pages);
    fs_size = uint32_t(pages * block_size);
    bad_blocks = 0;
    free_blocks = block_count - 1;

    // A moved or resized swap area keeps its name and identifier, so that whatever refers to it by
    // them still finds it; a new one gets a fresh random identifier.
    if (params.label_given) {
        // At most 15 bytes before the terminator means that the 16 copied below include the NUL.
        if (LabelLength(params.label) > MAX_LABEL_LENGTH) throw Error(FS_MSG_LABEL_FAILED);
        std::memset(label, 0, sizeof label);
        std::memcpy(label, params.label, LABEL_BYTES);
    } else if (source) {
        std::memcpy(label, source->label, sizeof label);
    } else {
        std::memset(label, 0, sizeof label);
    }
    if (source && !params.new_serial) {
        std::memcpy(volume_id, source->volume_id, sizeof volume_id);
    } else {
        random_bytes(volume_id, sizeof volume_id);
        // Only the version and variant bits are forced, the rest stays random: 0xAB becomes 0x4B
        // here, and 0x3C becomes 0xBC in byte 8.
        volume_id[6] = uint8_t((volume_id[6] & 0x0F) | 0x40); // a version-4 (random) UUID
        volume_id[8] = uint8_t((volume_id[8] & 0x3F) | 0x80);
    }
}

void LinuxSwapProcessor::Create() {
    // Always the current layout: kernels since 2.5 refuse the old one.
    std::vector<uint8_t> page(PAGE, 0);
    put_le32(page.data() + SWAP_VERSION, 1);
    // The inverse of the + 1 in Open.
    put_le32(page.data() + SWAP_LAST_PAGE, block_count - 1);
    put_le32(page.data() + SWAP_BAD_COUNT, 0);
    std::memcpy(page.data() + SWAP_UUID, volume_id, 16);
    std::memcpy(page.data() + SWAP_LABEL, label, LABEL_BYTES);
    std::memcpy(page.data() + SWAP_MAGIC, MAGIC_NEW, 10);

    // The pages after the header up to 68 KiB and the last 512 bytes are cleared as well, so that no
    // signature of an earlier file system makes the area look like two things at once.
    const uint64_t head =
        std::min<uint64_t>(fs_size, std::max<uint64_t>(block_size, 69631 / sector_size + 1));
    // With 512-byte sectors head is 136 and tail 1. The smallest area has only 80 sectors, so head
    // takes them all and tail is 0.
    const uint64_t tail = std::min<uint64_t>(fs_size - head, 511 / sector_size + 1);
    total_to_write = head + tail;
    const uint64_t written_before = written;
    std::vector<uint8_t> zeros((head - block_size + tail) * sector_size + 1, 0);
    WriteSectors(0, block_size, page.data());
    if (head > block_size) WriteSectors(block_size, head - block_size, zeros.data());
    if (tail) WriteSectors(fs_size - tail, tail, zeros.data());
    // Compares the difference because the counter may already hold sectors from earlier writes.
    if (written - written_before != total_to_write)
        throw Error("\x01Internal error: number of written sectors differs from counted in swap/fs_swap");
}

void LinuxSwapProcessor::CopyUsedBlocks(FSProcessor& target) {
    std::vector<uint8_t> page(PAGE);
    // The header goes over unchanged, bad-page list included; no other page is copied.
    ReadSectors(0, block_size, page.data());
    target.WriteSectors(0, block_size, page.data());
}

void LinuxSwapProcessor::SetLabel(const fs_parameters& params) {
    if (LabelLength(params.label) > MAX_LABEL_LENGTH) throw Error(FS_MSG_LABEL_FAILED);
    if (old_layout) throw Error(FS_MSG_LABEL_FAILED); // the old header has no room for a name
    std::vector<uint8_t> page(PAGE);
    // The page is read first so that size, identifier and bad-page list survive; only the 16 name
    // bytes change.
    ReadSectors(0, block_size, page.data());
    std::memset(page.data() + SWAP_LABEL, 0, LABEL_BYTES);
    std::memcpy(page.data() + SWAP_LABEL, params.label, LABEL_BYTES);
    WriteSectors(0, block_size, page.data());
    std::memset(label, 0, sizeof label);
    std::memcpy(label, params.label, LABEL_BYTES);
}

} // namespace resizer
