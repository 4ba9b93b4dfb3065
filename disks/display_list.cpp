/*
 * Builds one flat list of holders from the disks that nextDisk walks: rebuildDisplayList filters
 * each disk's holders with shown, sorts them with order_disk and appends them, so disks never mix
 * whatever the sort key. The options and the list are shared through the two accessors, and a
 * changed option has no effect on the list until rebuildDisplayList runs. The list holds bare
 * pointers and owns nothing, so it must be rebuilt after holders are deleted and before it is
 * walked again.
 */
#include "disks/display_list.h"

#include <algorithm>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/holder.h"

namespace {

display_options options;
std::vector<holder*> list;

bool shown(const holder* h) {
    if (h->isFreeSpace()) return !options.leave_out_free;
    if (!h->isTable()) return true;
    const auto* t = static_cast<const table_holder*>(h);
    // On a disk a volume claims from sector 0 on, sector 0 is the volume's, not a damaged table.
    const bool claimed_from_zero =
        h->disk && (h->disk->claim() == DISK_CLAIM_VOLUME || h->disk->claim() == DISK_CLAIM_FOREIGN);
    if (t->isRoot() && claimed_from_zero && !options.include_tables) return false;
    const bool first_level = t->parent_table && t->parent_table->isRoot();
    // Any one of these flags is enough to show a table that the options would otherwise hide, so a
    // damaged deep extended table is listed even with include_tables off.
    const bool damaged = h->flags & (HOLDER_READ_FAILED | HOLDER_NO_SIGNATURE | HOLDER_WRITE_FAILED |
                                     HOLDER_CHAIN_DAMAGED | HOLDER_BEYOND_DISK | HOLDER_OVERLAPS);
    return options.include_tables || first_level || damaged;
}

void order_disk(std::vector<holder*>& v) {
    auto kind_rank = [](const holder* h) { return h->isPartition() ? 0 : h->isTable() ? 1 : 2; };
    switch (options.sort_key) {
    case 1:
        std::stable_sort(v.begin(), v.end(), [&](const holder* a, const holder* b) {
            auto key = [&](const holder* h) {
                uint32_t k = options.by_number ? h->number(options.scheme) : h->letter(options.letter_set);
                // A partition without a value sorts after those that have one: the keys are (0,
                // false, 'C'), (0, false, 'D') and then (0, true, 0). Tables and free space get
                // equal keys within their kind, so the stable sort keeps their walk order.
                bool none = !h->isPartition() || (options.by_number ? k == NO_NUMBER : k == NO_LETTER);
                return std::tuple(kind_rank(h), none, none ? 0u : k);
            };
            return key(a) < key(b);
        });
        break;
    case 2:
        std::stable_sort(v.begin(), v.end(), [](const holder* a, const holder* b) {
            return std::tuple(a->isFreeSpace(), a->visit_index) <
                   std::tuple(b->isFreeSpace(), b->visit_index);
        });
        break;
    case 3:
        std::stable_sort(v.begin(), v.end(),
                         [](const holder* a, const holder* b) { return a->first_sector < b->first_sector; });
        break;
    case 4:
        std::stable_sort(v.begin(), v.end(), [](const holder* a, const holder* b) {
            return std::tuple(a->sector_count, a->first_sector) <
                   std::tuple(b->sector_count, b->first_sector);
        });
        break;
    default:
        break;
    }
    // This turns round the whole order, not just the key: with sort key 2, free space then comes
    // first.
    if (options.descending) std::reverse(v.begin(), v.end());
}

} // namespace

display_options& displayOptions() {
    return options;
}

const std::vector<holder*>& displayList() {
    return list;
}

const std::vector<holder*>& rebuildDisplayList() {
    list.clear();
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
        if (!d->present()) continue;
        if (options.disk && d != options.disk) continue;
        if (options.computer && d->computer() != options.computer) continue;
        std::vector<holder*> v;
        for (holder* h = d->holders.head; h; h = h->next)
            if (shown(h)) v.push_back(h);
        order_disk(v);
        list.insert(list.end(), v.begin(), v.end());
    }
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->order_link = i + 1 < list.size() ? list[i + 1] : nullptr;
    return list;
}
