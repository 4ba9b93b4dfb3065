#include "disks/foreign_signature.h"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <blkid.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "disks/disk.h"
#include "disks/disk_probe.h"
#include "disks/mbr_entry.h"
#include "disks/volume_size.h"
#include "files/byte_order.h"
#include "files/formatting.h"

namespace {

// The length of the valid, printable UTF-8 character at `at`, or 0 when the bytes there are not one.
size_t printable_utf8_length(const std::string& s, size_t at) {
    const auto byte = [&](size_t i) { return uint8_t(s[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    size_t length;
    uint32_t code, least;
    if ((lead & 0xE0) == 0xC0) length = 2, code = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0) length = 4, code = lead & 0x07, least = 0x10000;
    else return 0;
    if (at + length > s.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates, values past Unicode and the C1 controls are no text to show.
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF || (code >= 0x80 && code < 0xA0))
        return 0;
    return length;
}

std::string joined_types(const std::vector<std::string>& types) {
    std::string out;
    for (const std::string& t : types) {
        if (!out.empty()) out += " / ";
        out += t;
    }
    return out;
}

// The type a probe's values name (TYPE before PTTYPE); empty when they name none that counts.
std::string type_of(const std::vector<probed_value>& values) {
    std::string table;
    for (const probed_value& v : values) {
        if (v.name == "TYPE") {
            if (std::string t = bounded_type_name(v.data); !t.empty()) return t;
        } else if (v.name == "PTTYPE" && table.empty()) {
            // An MBR is the engine's own table: one it found no partitions in is an empty table.
            if (std::string t = bounded_type_name(v.data); t != "dos") table = t;
        }
    }
    return table;
}

// The label the values give, as the engine reads the kind's labels (a FAT's in its OEM code page:
// libblkid hands the bytes over as they are), bounded; a FAT's kept only in its boot sector where its
// root directory holds none.
std::string label_as_read(const std::vector<probed_value>& values, const std::string& type) {
    std::string label;
    bool root_label = false;
    for (const probed_value& v : values) {
        if (v.name == "LABEL") {
            label = bounded_label(label_utf8_of_kind(v.data, type));
            root_label = true;
        } else if (v.name == "LABEL_FATBOOT" && !root_label) {
            label = bounded_label(label_utf8_of_kind(v.data, type));
        }
    }
    return label;
}

} // namespace

std::string bounded_type_name(const std::string& data) {
    std::string out;
    for (char c : data) {
        if (c == '\0' || out.size() >= FOREIGN_TYPE_MAX) break;
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '.' || c == '-';
        out += kept ? c : '?';
    }
    return out;
}

std::string bounded_label(const std::string& data) {
    static const std::string cut_mark = "\xe2\x80\xa6"; // "…"
    const std::string text = data.substr(0, data.find('\0'));
    std::string out;
    // How much of the output still leaves room for the mark after it.
    size_t room_for_mark = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t length = printable_utf8_length(text, at);
        const size_t taken = length ? length : 1;
        if (out.size() + taken > FOREIGN_LABEL_MAX) break;
        if (length) out.append(text, at, length);
        else out += '?';
        if (out.size() + cut_mark.size() <= FOREIGN_LABEL_MAX) room_for_mark = out.size();
        at += taken;
    }
    // A cut that leaves out more than trailing blanks is marked.
    if (text.find_first_not_of(' ', at) != std::string::npos) out.resize(room_for_mark);
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    if (text.find_first_not_of(' ', at) != std::string::npos) out += cut_mark;
    return out;
}

std::optional<foreign_signature> signature_from_values(const std::vector<probed_value>& values) {
    foreign_signature s;
    s.type = type_of(values);
    if (s.type.empty()) return std::nullopt;
    for (const probed_value& v : values) {
        if (v.name == "LABEL") s.label = bounded_label(v.data);
        if (v.name == "UUID") s.uuid = bounded_label(v.data);
    }
    return s;
}

std::optional<foreign_signature> signature_from_findings(const std::vector<std::vector<probed_value>>& findings) {
    std::vector<std::string> types;
    for (const std::vector<probed_value>& values : findings) {
        if (types.size() >= FOREIGN_TYPES_MAX) break;
        std::string t = type_of(values);
        bool seen = t.empty();
        for (const std::string& known : types)
            seen |= known == t;
        if (!seen) types.push_back(std::move(t));
    }
    if (types.empty()) return std::nullopt;
    return foreign_signature{joined_types(types), {}, false, {}};
}

namespace {

// What libblkid's verdict names in one range of the disk: its type and label, bounded; both empty
// for nothing or for several that fit.
void probe_range(disk_probe& look, uint64_t offset, uint64_t size, foreign_partition& out) {
    const stretch_findings* found = look.findings(offset, size);
    if (!found || found->verdict != 0 || found->named.empty()) return;
    const std::vector<probed_value>& values = found->named.front();
    std::string type;
    for (const probed_value& v : values)
        if (v.name == "TYPE") out.type = bounded_type_name(type = v.data.substr(0, v.data.find('\0')));
    out.label = label_as_read(values, type);
}

// The entries of the partition table the probe found, each looked into.
std::vector<foreign_partition> partitions_of(blkid_probe probe, disk_probe& look) {
    const stddisk& disk = look.disk();
    std::vector<foreign_partition> out;
    blkid_partlist list = blkid_probe_get_partitions(probe);
    if (!list) return out;
    const uint64_t units = disk.sectorCount() * disk.sectorSize() / 512;
    const int count = blkid_partlist_numof_partitions(list);
    for (int i = 0; i < count && out.size() < FOREIGN_PARTITIONS_MAX; ++i) {
        blkid_partition p = blkid_partlist_get_partition(list, i);
        if (!p) continue;
        const char* name = blkid_partition_get_name(p);
        const blkid_loff_t first = blkid_partition_get_start(p), size = blkid_partition_get_size(p);
        if (first < 0 || size <= 0) continue;
        std::optional<foreign_partition> entry =
            bounded_partition(uint64_t(first), uint64_t(size), name ? std::string(name, strnlen(name, 4096)) : "", units);
        if (!entry) continue;
        entry->number = uint32_t(std::max(blkid_partition_get_partno(p), 0));
        // The type says what the entry is for where nothing is found inside; only a GUID is kept
        // (other tables' types are numbers, and the engine reads MBR types itself).
        if (const char* guid = blkid_partition_get_type_string(p); guid && strnlen(guid, 37) == 36)
            entry->type_guid = guid;
        else if (const int type = blkid_partition_get_type(p); type > 0 && type <= 0xFF)
            entry->mbr_type = uint8_t(type);
        out.push_back(std::move(*entry));
    }
    // Looked into once the list is read whole: an entry over the whole disk is asked through the
    // whole disk's probe, which the list belongs to.
    for (foreign_partition& entry : out)
        probe_range(look, entry.first * 512, entry.count * 512, entry);
    return out;
}

// Whether the values name a partition table and no volume (the type came from PTTYPE).
bool names_table(const std::vector<probed_value>& values) {
    bool table = false;
    for (const probed_value& v : values) {
        if (v.name == "TYPE" && !bounded_type_name(v.data).empty()) return false;
        if (v.name == "PTTYPE" && !bounded_type_name(v.data).empty()) table = true;
    }
    return table;
}

} // namespace

std::optional<foreign_partition> bounded_partition(uint64_t first, uint64_t count, const std::string& name,
                                                   uint64_t disk_units) {
    if (count == 0 || first >= disk_units) return std::nullopt;
    foreign_partition p;
    p.first = first;
    // A table may claim more than the disk holds: what is named is what is there.
    p.count = std::min(count, disk_units - first);
    p.name = bounded_label(name);
    return p;
}

namespace {

// How many devices the btrfs whose superblock libblkid found spans (its num_devices); 0 where the
// superblock cannot be read or gives no sound count.
uint64_t btrfs_devices(int fd, uint64_t base = 0) {
    const off_t super_offset = off_t(base + 64 * 1024);
    uint8_t super[0x100];
    ssize_t got;
    do
        got = ::pread(fd, super, sizeof super, super_offset);
    while (got < 0 && errno == EINTR);
    if (got != ssize_t(sizeof super) || std::memcmp(super + 0x40, "_BHRfS_M", 8) != 0) return 0;
    const uint64_t devices = get_le64(super + 0x88);
    return devices <= 0xFFFF ? devices : 0;
}

// How many devices a btrfs chunk of the profile bits `type` can lose with its data kept: none for
// a single, DUP or RAID0 chunk, one for RAID1, RAID10 and RAID5, two for RAID6 and RAID1C3, three
// for RAID1C4.
uint64_t btrfs_chunk_losses(uint64_t type) {
    if (type & (uint64_t(1) << 10)) return 3;
    if (type & ((uint64_t(1) << 8) | (uint64_t(1) << 9))) return 2;
    if (type & ((uint64_t(1) << 4) | (uint64_t(1) << 6) | (uint64_t(1) << 7))) return 1;
    return 0;
}

// How many of its devices the btrfs whose superblock lies at `base` + 64 KiB can lose with all of its
// data kept: the least its chunks' profiles allow, read from the chunk tree's root (found through the
// superblock's system chunks, on this device's stripe). 0 where anything cannot be read soundly or
// the chunk tree is more than one leaf: nothing is then said to survive.
uint64_t btrfs_losses_kept(const volume_header_reader& read) {
    uint8_t super[0x32B + 2048];
    if (!read(64 * 1024, super, sizeof super) || std::memcmp(super + 0x40, "_BHRfS_M", 8) != 0) return 0;
    const uint64_t chunk_root = get_le64(super + 0x58), devid = get_le64(super + 0xC9);
    const uint32_t nodesize = get_le32(super + 0x94), array_size = get_le32(super + 0xA0);
    if (nodesize < 4096 || nodesize > 65536 || (nodesize & (nodesize - 1)) || array_size > 2048) return 0;
    // The system chunks: a key of 17 bytes, then the chunk (48 bytes) and its stripes (32 each).
    uint64_t least = UINT64_MAX, root_at = UINT64_MAX;
    for (uint32_t at = 0; at + 17 + 48 <= array_size;) {
        const uint8_t* key = super + 0x32B + at;
        const uint8_t* chunk = key + 17;
        const uint64_t logical = get_le64(key + 9), length = get_le64(chunk);
        const uint16_t stripes = get_le16(chunk + 44);
        if (key[8] != 228 || stripes == 0 || at + 17 + 48 + uint32_t(stripes) * 32 > array_size) return 0;
        least = std::min(least, btrfs_chunk_losses(get_le64(chunk + 24)));
        if (chunk_root >= logical && chunk_root - logical < length)
            for (uint16_t i = 0; i < stripes; ++i)
                if (get_le64(chunk + 48 + i * 32) == devid) root_at = get_le64(chunk + 48 + i * 32 + 8) + (chunk_root - logical);
        at += 17 + 48 + uint32_t(stripes) * 32;
    }
    if (root_at == UINT64_MAX || least == 0) return 0;
    std::vector<uint8_t> node(nodesize);
    if (!read(root_at, node.data(), node.size()) || get_le64(node.data() + 48) != chunk_root || node[100] != 0)
        return 0;
    // A leaf: items of a key, an offset and a size after the header's 101 bytes; the data of each
    // counts from the header's end.
    const uint32_t items = get_le32(node.data() + 96);
    if (items == 0 || items > (nodesize - 101) / 25) return 0;
    for (uint32_t i = 0; i < items; ++i) {
        const uint8_t* item = node.data() + 101 + i * 25;
        if (item[8] != 228) continue;
        const uint32_t offset = get_le32(item + 17), size = get_le32(item + 21);
        if (size < 48 || offset > nodesize - 101 || size > nodesize - 101 - offset) return 0;
        least = std::min(least, btrfs_chunk_losses(get_le64(node.data() + 101 + offset + 24)));
    }
    return least;
}

// How many devices the md RAID set whose superblock libblkid found at `magic_at` spans (its
// raid_disks: word 10 of a 0.90 superblock, the 32-bit field at 92 of a version-1 one), and how
// many of them it can lose with all of its data kept on the others, as its level (word 7, or the
// field at 72) and layout (word 64, or the field at 76) give it: a mirror all but one, RAID4 and 5
// one, RAID6 two, RAID10 one fewer than the copies its layout keeps; none for a stripe or a
// concatenation. {0, 0} where the superblock cannot be read or gives no sound count. Both versions
// are read as x86 machines write them.
std::pair<uint64_t, uint64_t> md_shape(int fd, uint64_t magic_at) {
    uint8_t super[260];
    ssize_t got;
    do
        got = ::pread(fd, super, sizeof super, off_t(magic_at));
    while (got < 0 && errno == EINTR);
    if (got != ssize_t(sizeof super) || get_le32(super) != 0xA92B4EFCu) return {0, 0};
    const uint32_t major = get_le32(super + 4);
    if (major != 0 && major != 1) return {0, 0};
    const uint32_t devices = get_le32(super + (major == 0 ? 40 : 92));
    const auto level = int32_t(get_le32(super + (major == 0 ? 28 : 72)));
    const uint32_t layout = get_le32(super + (major == 0 ? 256 : 76));
    // A set holds at most a few hundred devices (1.x superblocks list up to 384 roles).
    if (devices > 384) return {0, 0};
    uint64_t losses = 0;
    if (level == 1) losses = devices ? devices - 1 : 0;
    else if (level == 4 || level == 5) losses = 1;
    else if (level == 6) losses = 2;
    else if (level == 10) {
        // Near copies in the low byte, far copies in the next; each block lies on that many devices.
        const uint64_t copies = uint64_t(layout & 0xFF) * ((layout >> 8) & 0xFF);
        losses = copies ? copies - 1 : 0;
    }
    // No set survives the loss of all its devices, nor of more than it has beside one.
    return {devices, std::min<uint64_t>(losses, devices ? devices - 1 : 0)};
}

// Whether the disk's second sector holds a GUID partition table's primary header.
bool primary_gpt_header(int fd, uint32_t sector_size) {
    char signature[8];
    ssize_t got;
    do
        got = ::pread(fd, signature, sizeof signature, off_t(sector_size));
    while (got < 0 && errno == EINTR);
    return got == ssize_t(sizeof signature) && std::memcmp(signature, "EFI PART", 8) == 0;
}

// A decimal value of the probe's values; nothing without it or where it is no number that fits.
std::optional<uint64_t> decimal_value(const std::vector<probed_value>& values, const char* name) {
    for (const probed_value& v : values) {
        if (v.name != name) continue;
        const std::string text = v.data.substr(0, v.data.find('\0'));
        if (text.empty()) return std::nullopt;
        uint64_t n = 0;
        for (char c : text) {
            if (c < '0' || c > '9' || n > (UINT64_MAX - 9) / 10) return std::nullopt;
            n = n * 10 + uint64_t(c - '0');
        }
        return n;
    }
    return std::nullopt;
}

// The magic libblkid matched (SBMAGIC, bounded) and its offset (SBMAGIC_OFFSET); neither when either
// is missing or out of bounds.
void set_magic(const std::vector<probed_value>& values, foreign_signature& s) {
    std::string magic, offset;
    for (const probed_value& v : values) {
        if (v.name == "SBMAGIC") magic = v.data;
        if (v.name == "SBMAGIC_OFFSET") offset = v.data.substr(0, v.data.find('\0'));
    }
    if (magic.empty() || magic.size() > FOREIGN_MAGIC_MAX || offset.empty() || offset.size() > 19 ||
        offset.find_first_not_of("0123456789") != std::string::npos)
        return;
    s.magic = magic;
    s.magic_offset = std::stoull(offset);
}

// everything: what claims a disk without a table; raid_members: what claims a disk with one whole;
// beside_table: a volume beside a valid table, as `blkid -p` sees the disk.
enum class probe_scope { everything, raid_members, beside_table };

// Reads header bytes of the disk for volumeSizeFromHeader.
volume_header_reader header_reader(int fd, uint64_t base = 0) {
    return [fd, base](uint64_t at, void* into, size_t length) {
        const uint64_t offset = base + at;
        size_t done = 0;
        while (done < length) {
            const ssize_t got = ::pread(fd, static_cast<char*>(into) + done, length - done, off_t(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += size_t(got);
        }
        return true;
    };
}

// The volume group an LVM physical volume belongs to, as its metadata area's text gives it: the
// group's name and how many physical volumes it lists; nothing where the label or the text cannot be
// read soundly (a label without a metadata area, a text cut short).
std::pair<std::string, uint64_t> lvm_group(int fd, uint64_t base) {
    const volume_header_reader read = header_reader(fd, base);
    uint8_t label[512];
    for (uint64_t sector = 0; sector < 4; ++sector) {
        if (!read(sector * 512, label, sizeof label) || std::memcmp(label, "LABELONE", 8) != 0 ||
            std::memcmp(label + 24, "LVM2 001", 8) != 0)
            continue;
        // The PV header: its UUID and size, then the data areas and the metadata areas, each list
        // of (offset, size) pairs ended by a zero pair.
        const uint32_t header = get_le32(label + 20);
        if (header < 32 || header > 512 - 40) return {};
        size_t at = header + 40;
        for (int list = 0; list < 2; ++list) {
            for (;; at += 16) {
                if (at + 16 > sizeof label) return {};
                const uint64_t offset = get_le64(label + at);
                if (offset == 0) break;
                if (list == 0) continue;
                uint8_t mda[64];
                if (!read(offset, mda, sizeof mda) || std::memcmp(mda + 4, " LVM2 x[5A%r0N*>", 16) != 0) return {};
                const uint64_t start = get_le64(mda + 24), text_at = get_le64(mda + 40), size = get_le64(mda + 48);
                // A metadata text is a few KiB; one said to be larger is not read.
                if (start != offset || size == 0 || size > (1 << 20) || text_at > (64u << 20)) return {};
                std::string text(size_t(size), '\0');
                if (!read(offset + text_at, text.data(), text.size())) return {};
                text.resize(strnlen(text.data(), text.size()));
                const size_t brace = text.find(" {");
                if (brace == 0 || brace == std::string::npos || brace > 128) return {};
                return {bounded_label(text.substr(0, brace)), lvmPhysicalVolumeCount(text)};
            }
            at += 16;
        }
        return {};
    }
    return {};
}

} // namespace

uint64_t lvmPhysicalVolumeCount(const std::string& text) {
    // The text is sections ("name {" ... "}") of "key = value" lines, with quoted strings and "#"
    // comments that may hold any of these characters.
    size_t depth = 0, section = 0; // section: the depth inside physical_volumes; 0 before it is met
    uint64_t volumes = 0;
    std::string word;
    bool in_word = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool word_char = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-' || c == '+';
        if (word_char) {
            if (!in_word) word.clear();
            in_word = true;
            word += c;
            continue;
        }
        in_word = false;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '{') {
            ++depth;
            // The group's own section is the first; its physical_volumes section lies directly in it.
            if (!section && depth == 2 && word == "physical_volumes") section = depth;
            else if (section && depth == section + 1) ++volumes;
        } else if (c == '}') {
            if (depth == 0) return 0;
            if (depth == section) return volumes;
            --depth;
        }
        word.clear();
    }
    // A text cut short of the section's end lists no sound count.
    return 0;
}

namespace {

// The tie between a file system and its external journal or log (probed_signature::log_tie): an ext
// file system's EXT_JOURNAL, a journal's or an XFS log device's LOGUUID, and an XFS's own UUID where
// its superblock's log start (the big-endian field at 48) is 0, its log being on another device.
std::string log_tie_of(const std::vector<probed_value>& values, const std::string& type, const std::string& uuid,
                       const volume_header_reader& read) {
    for (const probed_value& v : values)
        if (v.name == (type == "jbd" || type == "xfs_external_log" ? "LOGUUID" : "EXT_JOURNAL"))
            return bounded_label(v.data);
    uint8_t start[8];
    if (type == "xfs" && !uuid.empty() && read(48, start, sizeof start) && get_be64(start) == 0) return uuid;
    return {};
}

// Whether the magic the values name lies inside one of the byte ranges `taken`; a finding without
// a magic offset counts as inside (nothing says it lies beside them).
bool magic_inside(const std::vector<probed_value>& values, const std::vector<std::pair<uint64_t, uint64_t>>& taken) {
    foreign_signature s;
    set_magic(values, s);
    if (s.magic.empty()) return true;
    return std::any_of(taken.begin(), taken.end(),
                       [&](const auto& range) { return s.magic_offset < range.second && s.magic_offset >= range.first; });
}

// The first volume of libblkid's full probe of the disk (as `wipefs -n` lists its signatures, not
// only the verdict) whose magic lies outside `taken`; its values, or empty for none.
std::vector<probed_value> first_volume_of_full_probe(disk_probe& look,
                                                     const std::vector<std::pair<uint64_t, uint64_t>>& taken) {
    if (const stretch_findings* found = look.findings(0, look.diskBytes()))
        for (const std::vector<probed_value>& values : found->signatures)
            if (!names_table(values) && !type_of(values).empty() && !magic_inside(values, taken)) return values;
    return {};
}

// Sets every chain setting of the whole disk's probe that a question relies on: the probe serves
// each question of the look in turn, and none may inherit another's.
void pose_whole_disk_question(disk_probe& look, blkid_probe probe, bool superblocks, bool partitions,
                              int partition_flags) {
    blkid_reset_probe(probe);
    blkid_probe_enable_superblocks(probe, superblocks);
    blkid_probe_reset_superblocks_filter(probe);
    if (superblocks) look.spareWholeDiskProbers();
    blkid_probe_set_superblocks_flags(probe, superblockProbeFlags());
    blkid_probe_enable_partitions(probe, partitions);
    blkid_probe_set_partitions_flags(probe, partition_flags);
}

std::optional<foreign_signature> probe_disk(disk_probe& look, probe_scope scope,
                                            const std::vector<std::pair<uint64_t, uint64_t>>& taken = {}) {
    const stddisk& disk = look.disk();
    const blkid_probe probe = look.wholeDisk();
    const int fd = look.descriptor();
    if (!probe) return std::nullopt;
    const bool raid = scope == probe_scope::raid_members;
    const bool beside = scope == probe_scope::beside_table;
    pose_whole_disk_question(look, probe, true, true, 0);
    if (beside) {
        // The table is weighed as libblkid weighs it for the whole disk, without forcing a GUID
        // table: a superblock that a partition covers is left out, one outside them is named.
    } else if (raid) {
        // Only the RAID formats are asked: a stale file system or ISO 9660 superblock beside a
        // valid table says nothing against the table, and the few reads keep the start quick. The
        // table is weighed with them, as libblkid weighs it for the whole disk: a label that a table
        // written later rules out (a stale LVM one) is then no longer named.
        if (blkid_probe_filter_superblocks_usage(probe, BLKID_FLTR_ONLYIN, BLKID_USAGE_RAID) != 0)
            return std::nullopt;
    } else {
        // A GUID partition table whose protective MBR was cleared still describes the disk.
        blkid_probe_set_partitions_flags(probe, BLKID_PARTS_FORCE_GPT);
    }
    int found = blkid_do_safeprobe(probe);
    std::vector<probed_value> values = found == 0 ? probedValues(probe) : std::vector<probed_value>{};
    if (beside && found != -2 && (found != 0 || names_table(values))) {
        // The verdict names no volume; the full probe may still find one beside the partitions.
        values = first_volume_of_full_probe(look, taken);
        found = values.empty() ? 1 : 0;
    }
    if (found == 0) {
        // Beside a table only a member's superblock claims the disk; the table itself is the engine's.
        if (raid) std::erase_if(values, [](const probed_value& v) { return v.name == "PTTYPE"; });
        // Beside a table only a volume counts: the table libblkid reads is the engine's own.
        if (beside && names_table(values)) return std::nullopt;
        std::optional<foreign_signature> s = signature_from_values(values);
        if (s) s->raid_member = raid;
        // An md member of metadata 1.1 or 1.2 keeps the set's data from its data offset on: its
        // header says where that ends, and the disk's first sector is not the set's.
        if (s && raid) {
            s->volume_bytes = volumeSizeFromHeader(s->type, header_reader(fd), disk.sectorCount() * disk.sectorSize());
            // Metadata 1.1 lies in the first sector, where a wipe of the member beside the table
            // leaves its magic to be erased.
            if (s->volume_bytes) set_magic(values, *s);
        }
        if (s && s->type == "btrfs") s->devices = btrfs_devices(fd);
        // A table's entries are what a wipe of the disk destroys: they are named with it.
        if (s && names_table(values)) {
            s->table = true;
            s->partitions = partitions_of(probe, look);
            s->backup_header = s->type == "gpt" && !primary_gpt_header(fd, disk.sectorSize());
        }
        if (s && beside) {
            s->beside_table = true;
            s->volume_bytes = reported_extent(values);
            if (!s->volume_bytes)
                s->volume_bytes =
                    volumeSizeFromHeader(s->type, header_reader(fd), disk.sectorCount() * disk.sectorSize());
            set_magic(values, *s);
        }
        return s;
    }
    if (found != -2) return std::nullopt;
    // More than one superblock fits the bytes: every one of them is named, and any one of them
    // claims the disk.
    std::vector<std::vector<probed_value>> findings;
    blkid_reset_probe(probe);
    for (size_t i = 0; i < 16 && blkid_do_probe(probe) == 0; ++i) {
        findings.push_back(probedValues(probe));
        if (raid) std::erase_if(findings.back(), [](const probed_value& v) { return v.name == "PTTYPE"; });
    }
    std::optional<foreign_signature> s = signature_from_findings(findings);
    if (!s) s = foreign_signature{"?", {}, false, {}};
    s->raid_member = raid;
    s->beside_table = beside;
    return s;
}

} // namespace

std::optional<foreign_signature> probe_foreign_signature(disk_probe& look) {
    return probe_disk(look, probe_scope::everything);
}

std::optional<foreign_signature> probe_raid_member(disk_probe& look) {
    return probe_disk(look, probe_scope::raid_members);
}

std::optional<foreign_signature>
probe_volume_beside_table(disk_probe& look, const std::vector<std::pair<uint64_t, uint64_t>>& taken) {
    return probe_disk(look, probe_scope::beside_table, taken);
}

std::optional<foreign_signature> probe_foreign_signature(const stddisk& disk) {
    disk_probe look(disk);
    return probe_foreign_signature(look);
}

std::optional<foreign_signature> probe_raid_member(const stddisk& disk) {
    disk_probe look(disk);
    return probe_raid_member(look);
}

std::optional<foreign_signature>
probe_volume_beside_table(const stddisk& disk, const std::vector<std::pair<uint64_t, uint64_t>>& taken) {
    disk_probe look(disk);
    return probe_volume_beside_table(look, taken);
}

bool magicInBootCode(const foreign_signature& signature) {
    return signature.beside_table && !signature.magic.empty() &&
           signature.magic_offset + signature.magic.size() <= MBR_SIGNATURE_OFFSET;
}

std::pair<uint64_t, uint64_t> volume_extent(uint64_t first, uint64_t bytes, uint32_t sector_size,
                                            uint64_t disk_sectors) {
    if (first >= disk_sectors || sector_size == 0) return {first, 0};
    uint64_t end = disk_sectors;
    if (bytes) {
        // A part of a sector the volume reaches into is its sector too.
        const uint64_t sectors = bytes / sector_size + (bytes % sector_size ? 1 : 0);
        if (sectors < disk_sectors - first) end = first + sectors;
    }
    return {first, end - first};
}

std::optional<foreign_signature> probe_partition_table(disk_probe& look) {
    if (look.partition_table) return *look.partition_table;
    std::optional<foreign_signature>& kept = look.partition_table.emplace();
    const blkid_probe probe = look.wholeDisk();
    if (!probe) return kept;
    pose_whole_disk_question(look, probe, false, true, BLKID_PARTS_FORCE_GPT);
    if (blkid_do_safeprobe(probe) != 0) return kept;
    foreign_signature s;
    for (const probed_value& v : probedValues(probe))
        if (v.name == "PTTYPE") s.type = bounded_type_name(v.data);
    if (s.type.empty()) return kept;
    s.table = true;
    s.partitions = partitions_of(probe, look);
    kept = std::move(s);
    return kept;
}

std::optional<foreign_signature> probe_partition_table(const stddisk& disk) {
    disk_probe look(disk);
    return probe_partition_table(look);
}

bool raidSetType(const std::string& type) {
    // libblkid names md and every firmware RAID format "..._raid_member"; its other members
    // (LVM2_member, VMFS_volume_member, zfs_member, drbd) are volumes of another kind.
    const std::string suffix = "_raid_member";
    return type.size() > suffix.size() && type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::optional<foreign_signature> probe_area(disk_probe& look, uint64_t first, uint64_t count) {
    const stddisk& disk = look.disk();
    if (count == 0 || first >= disk.sectorCount() || count > disk.sectorCount() - first) return std::nullopt;
    // What the area holds is asked, not how it is divided: a table inside a partition is no volume
    // the words could name by a kind and label.
    const stretch_findings* found = look.findings(first * disk.sectorSize(), count * disk.sectorSize());
    if (!found) return std::nullopt;
    if (found->verdict == 0 && !found->named.empty()) {
        const std::vector<probed_value>& values = found->named.front();
        std::optional<foreign_signature> s = signature_from_values(values);
        // The label as the engine reads the kind's labels, as every other word of the volume has it.
        if (s) s->label = label_as_read(values, s->type);
        return s;
    }
    // Several superblocks fit the bytes: each is named, none is taken for the one.
    if (found->verdict == -2) return signature_from_findings(found->named);
    return std::nullopt;
}

std::optional<foreign_signature> probe_area(const stddisk& disk, uint64_t first, uint64_t count) {
    disk_probe look(disk);
    return probe_area(look, first, count);
}

uint64_t reported_extent(const std::vector<probed_value>& values) {
    const std::optional<uint64_t> last = decimal_value(values, "FSLASTBLOCK");
    const std::optional<uint64_t> block = decimal_value(values, "FSBLOCKSIZE");
    if (!last || !block || *last == 0 || *block == 0 || *last > UINT64_MAX / *block) return 0;
    return *last * *block;
}

std::vector<probed_signature> probe_all_signatures(disk_probe& look, uint64_t first_byte, uint64_t bytes) {
    std::vector<probed_signature> out;
    const stretch_findings* findings = look.findings(first_byte, bytes);
    if (!findings) return out;
    const uint64_t disk_bytes = look.diskBytes();
    const int fd = look.descriptor();
    for (const std::vector<probed_value>& values : findings->signatures) {
        std::optional<foreign_signature> s = signature_from_values(values);
        if (!s || names_table(values)) continue;
        set_magic(values, *s);
        probed_signature found{s->type, label_as_read(values, s->type), s->uuid};
        found.extent_bytes = reported_extent(values);
        // What the header says holds up to the disk's end, past the stretch probed (a partition
        // whose entry was made smaller than its volume).
        const uint64_t to_end = disk_bytes - first_byte;
        if (!found.extent_bytes)
            found.extent_bytes = volumeSizeFromHeader(s->type, header_reader(fd, first_byte), to_end);
        found.extent_bytes = std::min(found.extent_bytes, to_end);
        if (s->type == "btrfs") {
            found.devices = btrfs_devices(fd, first_byte);
            found.losses_kept = btrfs_losses_kept(header_reader(fd, first_byte));
            found.group = s->uuid;
        } else if (s->type == "LVM2_member") {
            std::tie(found.group, found.devices) = lvm_group(fd, first_byte);
        } else if (s->type == "linux_raid_member" && !s->magic.empty()) {
            // An md set is known by its UUID on every member; its superblock says how many there are.
            std::tie(found.devices, found.losses_kept) = md_shape(fd, first_byte + s->magic_offset);
            found.group = s->uuid;
        }
        found.log_tie = log_tie_of(values, s->type, s->uuid, header_reader(fd, first_byte));
        if (std::none_of(out.begin(), out.end(), [&](const probed_signature& o) { return o == found; }))
            out.push_back(std::move(found));
    }
    return out;
}

std::vector<probed_signature> probe_all_signatures(const stddisk& disk, uint64_t first_byte, uint64_t bytes) {
    disk_probe look(disk);
    return probe_all_signatures(look, first_byte, bytes);
}
