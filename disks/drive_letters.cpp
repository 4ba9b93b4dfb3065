/*
 * Gives partitions their letters in each letter set. The entry points collect disks into a scope,
 * and assign clears the old letters, fills sets 0 and 5 in a plain walk, runs letter_pass objects
 * for the other sets and last lets the volume handlers overwrite one set if the computer asks for
 * it. The clearing must come first, because a pass gives letters only to partitions that have none
 * in its set. Passes of one set share a counter, while each set has its own.
 */
#include "disks/drive_letters.h"

#include <algorithm>
#include <functional>

#include "disks/chs.h"
#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/holder.h"
#include "disks/partition_types.h"
#include "disks/table_io.h"
#include "disks/vol_handler.h"

namespace {

constexpr uint32_t VALUE_BIOS = 1; // the pass runs over the BIOS list
constexpr uint32_t VALUE_LBA = 2;  // the partition is reached by LBA only

struct scope {
    da_computer* computer = nullptr;
    std::vector<stddisk*> disks; // present disks in list order
    uint32_t order_mode = 0;
    // The default is not below LETTER_SETS, so no set is taken from the volume handlers unless the
    // computer names one.
    uint32_t handler_set = 8;
};

std::vector<holder*> partitions_of(stddisk* d) {
    std::vector<holder*> out;
    if (table_holder* root = d->rootTable())
        forEachHolder(root, [&](holder* h) {
            if (h->isPartition()) out.push_back(h);
        });
    return out;
}

std::vector<holder*> primaries_of(stddisk* d) {
    std::vector<holder*> out;
    if (table_holder* root = d->rootTable())
        for (table_entry& e : root->slots)
            if (e.child && e.child->isPartition()) out.push_back(e.child);
    return out;
}

// Climbs from the partition's own table towards the root and checks the entry that links each
// table into its parent. A partition in the root table has no such link and answers false at once.
bool below_hidden_or_lba_link(const holder* h) {
    for (const table_holder* t = h->parent_table; t && !t->isRoot(); t = t->parent_table) {
        const table_entry* e = t->parentEntry();
        if (e && (e->state != ENTRY_NORMAL || e->entry.type() == 0x0F)) return true;
    }
    return false;
}

// In order mode 0 every disk with a BIOS number counts, sorted by that number. In the other modes
// list order rules and the first disk without a number ends the list: with known, unknown, known,
// only the first disk is taken and the third falls to others().
std::vector<stddisk*> bios_list(const scope& sc) {
    std::vector<stddisk*> out;
    if (sc.order_mode == 0) {
        for (stddisk* d : sc.disks)
            if (d->biosKnown()) out.push_back(d);
        std::stable_sort(out.begin(), out.end(),
                         [](stddisk* a, stddisk* b) { return a->biosNumber() < b->biosNumber(); });
    } else {
        for (stddisk* d : sc.disks) {
            if (!d->biosKnown()) break;
            out.push_back(d);
        }
    }
    return out;
}

int kind_rank(uint32_t kind, bool ide_first) {
    if (ide_first)
        return kind == DISK_KIND_IDE ? 0 : kind == DISK_KIND_SCSI ? 1 : kind == 4 ? 2 : kind == 7 ? 3 : 4;
    return kind == DISK_KIND_SCSI ? 0 : kind == DISK_KIND_IDE ? 1 : kind == 4 ? 2 : kind == 7 ? 3 : 4;
}

// Works on its own copy, so the caller's list keeps its order. Disks of equal kind are ordered by
// host, then bus, then target.
std::vector<stddisk*> ranked(std::vector<stddisk*> disks, bool ide_first) {
    std::stable_sort(disks.begin(), disks.end(), [&](stddisk* a, stddisk* b) {
        auto key = [&](stddisk* d) {
            return std::tuple(kind_rank(d->kind(), ide_first), d->host(), d->bus(), d->target());
        };
        return key(a) < key(b);
    });
    return disks;
}

std::vector<stddisk*> others(const scope& sc, const std::vector<stddisk*>& bios) {
    std::vector<stddisk*> out;
    for (stddisk* d : sc.disks)
        if (std::find(bios.begin(), bios.end(), d) == bios.end()) out.push_back(d);
    return out;
}

class letter_pass {
public:
    letter_pass(int set, uint8_t& counter, bool (*type_class)(uint8_t), bool bios)
        : set_(set), counter_(counter), class_(type_class), value_(bios ? VALUE_BIOS : 0) {}

    // Each stage covers all the given disks before the next begins, so the second disk's first
    // primary is lettered before the first disk's logical partitions. Sets 1 and 4 have no third
    // stage; for set 1, primaries() has already served every primary that qualifies.
    void run(const std::vector<stddisk*>& disks) {
        std::vector<bool> cut(disks.size(), false);
        for (stddisk* d : disks)
            primaries(d);
        for (size_t i = 0; i < disks.size(); ++i)
            cut[i] = logicals(disks[i]);
        if (set_ == 1 || set_ == 4) return;
        for (size_t i = 0; i < disks.size(); ++i) {
            // value_ is not cleared within a pass, so a chain cut on this disk also marks the
            // letters given on the disks after it.
            if (cut[i] && (value_ & VALUE_BIOS)) value_ |= VALUE_LBA;
            for (holder* p : primaries_of(disks[i]))
                if (qualifies(p)) give(p);
        }
    }

private:
    bool qualifies(const holder* p) const {
        return p->entryState() == ENTRY_NORMAL && class_(p->typeByte()) && p->letter(set_) == NO_LETTER;
    }

    // Setting value_ marks the rest of the pass, setting value marks this partition alone. An LBA
    // type below an extended table does the first; an end past the CHS limit does only the second.
    void give(holder* p) {
        uint32_t value = value_;
        if (value_ & VALUE_BIOS) {
            if (is_lba_type(p->typeByte()) && !p->parent_table->isRoot()) value = value_ |= VALUE_LBA;
            if (p->lastSector() > p->disk->chsLastSector()) value |= VALUE_LBA;
        }
        p->assignLetter(set_, counter_, value);
    }

    // Set 1 letters every primary that qualifies. The other sets take one per disk: the first
    // active one, or failing that the first in slot order. Set 4 ignores the active flag.
    void primaries(stddisk* d) {
        auto list = primaries_of(d);
        if (set_ == 1) {
            for (holder* p : list)
                if (qualifies(p)) give(p);
            return;
        }
        holder* chosen = nullptr;
        if (set_ != 4)
            for (holder* p : list)
                if (!chosen && qualifies(p) && p->isActive()) chosen = p;
        for (holder* p : list)
            if (!chosen && qualifies(p)) chosen = p;
        if (chosen) give(chosen);
    }

    bool follows(const table_entry& e) const {
        if (!e.child || !e.child->isTable() || e.state != ENTRY_NORMAL) return false;
        if (e.entry.type() == 0x05) return true;
        return e.entry.type() == 0x0F && (set_ == 3 || set_ == 7);
    }

    // Answers whether the chain was cut short.
    bool logicals(stddisk* d) {
        table_holder* root = d->rootTable();
        if (!root) return false;
        bool cut = false;
        for (table_entry& top : root->slots) {
            if (!follows(top)) continue;
            const bool lba_only = top.entry.type() == 0x0F;
            auto* t = static_cast<table_holder*>(top.child);
            unsigned guard = 0;
            // The guard bounds the walk, so links that lead back to an earlier table cannot keep
            // it going forever.
            while (t && guard++ < MAX_TABLE_CHAIN) {
                // Only a chain hanging from a type 0x05 entry of the root is held to the CHS
                // limit. Past the limit the chain ends and this pass letters none of its remaining
                // partitions, but the next root entry is still tried.
                if ((value_ & VALUE_BIOS) && !lba_only) {
                    if (t->first_sector > d->chsLastSector()) {
                        cut = true;
                        break;
                    }
                    uint64_t s = t->first_sector;
                    if (chsStep(2, s, d->geometry()) && s != t->first_sector) value_ |= VALUE_LBA;
                }
                // At most one partition per table gets a letter here, the first that qualifies.
                for (table_entry& e : t->slots)
                    if (e.child && e.child->isPartition() && qualifies(e.child)) {
                        give(e.child);
                        break;
                    }
                table_holder* next = nullptr;
                for (table_entry& e : t->slots)
                    if (!next && follows(e)) {
                        next = static_cast<table_holder*>(e.child);
                        if (e.entry.type() == 0x0F && (value_ & VALUE_BIOS)) value_ |= VALUE_LBA;
                    }
                t = next;
            }
        }
        return cut;
    }

    int set_;
    uint8_t& counter_;
    bool (*class_)(uint8_t);
    uint32_t value_;
};

bool class_fat16_basic(uint8_t t) {
    return is_fat16_basic_type(t);
}
bool class_dos_visible(uint8_t t) {
    return is_dos_visible_type(t);
}
bool class_dos_or_ntfs(uint8_t t) {
    return is_dos_or_ntfs_type(t);
}
bool class_dos_visible_or_ntfs(uint8_t t) {
    return is_dos_visible_or_ntfs_type(t);
}

void assign(const scope& sc) {
    for (stddisk* d : sc.disks)
        for (holder* p : partitions_of(d)) {
            // Numbers survive; only the letters start again.
            for (int s = 0; s < LETTER_SETS; ++s)
                p->setLetter(s, NO_LETTER);
        }
    const std::vector<stddisk*> bios = bios_list(sc);
    uint8_t c0 = 'C', c5 = 'C';
    for (stddisk* d : bios)
        for (holder* p : partitions_of(d)) {
            const uint8_t t = p->typeByte();
            if (is_dos_visible_type(t)) p->assignLetter(0, c0, 0);
            if (p->entryState() == ENTRY_NORMAL && is_fat16_basic_type(t) && !below_hidden_or_lba_link(p))
                p->assignLetter(5, c5, 0);
        }
    const auto rest = others(sc, bios);
    auto bios_then = [&](std::vector<stddisk*> tail) {
        std::vector<stddisk*> all = bios;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    std::array<uint8_t, LETTER_SETS> counters;
    counters.fill('C');
    letter_pass(1, counters[1], class_fat16_basic, true).run(bios);
    letter_pass(4, counters[4], class_dos_or_ntfs, true).run(bios);
    // The BIOS disks share one pass, then each disk gets a pass of its own, which finishes all
    // stages on it before the next disk. This second round visits the BIOS disks again;
    // qualifies() leaves given letters alone, and without VALUE_BIOS no CHS limit applies, so it
    // can reach partitions behind a cut chain.
    for (int set : {2, 3}) {
        auto cls = set == 2 ? class_fat16_basic : class_dos_visible;
        letter_pass(set, counters[set], cls, true).run(bios);
        const auto each = sc.order_mode == 0 ? bios_then(ranked(rest, false)) : sc.disks;
        for (stddisk* d : each)
            letter_pass(set, counters[set], cls, false).run({d});
    }
    // One pass takes in all disks, so every disk's primaries stage precedes any logical partition.
    // It runs without VALUE_BIOS, hence no chain is cut at the CHS limit.
    for (int set : {6, 7}) {
        auto cls = set == 6 ? class_dos_or_ntfs : class_dos_visible_or_ntfs;
        letter_pass(set, counters[set], cls, false)
            .run(bios_then(sc.order_mode == 0 ? rest : ranked(rest, true)));
    }
    // This must stay last, as it replaces whatever the passes gave in this set. A partition
    // without a handler, or whose handler's letter is outside 'C' to 'Z', ends up with none.
    if (sc.handler_set < LETTER_SETS) {
        for (stddisk* d : sc.disks)
            for (holder* p : partitions_of(d)) {
                vol_handler* h = p->volumeHandler();
                uint8_t l = h ? h->letter() : 0;
                p->setLetter(int(sc.handler_set), l >= 'C' && l <= 'Z' ? l : NO_LETTER);
            }
    }
}

} // namespace

std::vector<stddisk*> biosDiskList(da_computer* computer) {
    scope sc;
    if (!computer) return {};
    sc.order_mode = computer->disk_order_mode;
    for (stddisk* d = computer->firstDisk(); d; d = d->nextInComputer())
        if (d->present()) sc.disks.push_back(d);
    return bios_list(sc);
}

void assignDriveLetters(da_computer* computer) {
    if (!computer) return;
    scope sc;
    sc.computer = computer;
    sc.order_mode = computer->disk_order_mode;
    sc.handler_set = computer->handler_letter_set;
    for (stddisk* d = computer->firstDisk(); d; d = d->nextInComputer())
        if (d->present()) sc.disks.push_back(d);
    assign(sc);
}

// A lone disk keeps the scope's defaults, order mode 0 and no handler set. Without a BIOS number
// it can get letters only in sets 2, 3, 6 and 7, since the others draw on bios_list alone.
void assignDriveLettersOf(stddisk* disk) {
    if (!disk) return;
    if (disk->computer()) return assignDriveLetters(disk->computer());
    scope sc;
    sc.disks.push_back(disk);
    assign(sc);
}

// The new letter is checked before the mask changes, so a failed call leaves the mask as it was.
// With only 'F' free the mask is 0b1000; moving 'D' to 'F' flips bits 1 and 3 and leaves 0b0010,
// only 'D' free.
bool moveLetter(uint32_t& mask, uint8_t old_letter, uint8_t new_letter) {
    if (old_letter == new_letter) return false;
    if (new_letter) {
        if (new_letter < 'C' || new_letter > 'Z' || !(mask & (1u << (new_letter - 'C')))) return false;
    }
    // The bit is flipped, not set, so the old letter must be marked as taken on entry. An old
    // letter outside 'C' to 'Z', such as NO_LETTER, changes nothing here.
    if (old_letter >= 'C' && old_letter <= 'Z') mask ^= 1u << (old_letter - 'C');
    if (new_letter) mask ^= 1u << (new_letter - 'C');
    return true;
}
