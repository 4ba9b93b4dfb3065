/*
 * Turns the entries of a backup archive into the disks and holders of a new archive_computer.
 * openArchiveComputer walks the entries in order, add_disk and add_partition decode and check each
 * record, and the first one that does not parse undoes the whole build. File-system facts go into
 * a cache whose records point back at these disks and holders, so they must be forgotten before
 * the objects are deleted. The stored sectors are reached through plainView, which lays a disk
 * over the archive's image on demand.
 */
#include "disks/engine/archive_view.h"

#include <cstring>

#include "disks/engine/fs_info.h"
#include "disks/table_io.h"
#include "files/byte_order.h"
#include "fsengine/generic/iface.h"

bool archive_disk_record::decode(const backup_archive::disk_record& b) {
    tag = get_le32(&b[0]);
    last_sector = get_le32(&b[4]);
    sectors_per_track = b[8];
    max_head = b[9];
    cylinders = get_le32(&b[12]);
    sector_size = get_le32(&b[16]);
    bios_known = b[20] != 0;
    bios_number = b[21];
    kind = get_le32(&b[24]);
    host = get_le32(&b[28]);
    bus = get_le32(&b[32]);
    target = get_le32(&b[36]);
    // The name ends at its first NUL, and never past its 64 bytes.
    const char* text = reinterpret_cast<const char*>(&b[40]);
    name.assign(text, strnlen(text, 64));
    flag = get_le32(&b[104]) != 0;
    // A power of two shares no bit with the number below it: 512 & 511 is 0, while 1000 & 999 is
    // 992 and is refused.
    return sector_size >= 512 && sector_size <= 4096 && (sector_size & (sector_size - 1)) == 0;
}

bool archive_partition_record::decode(const backup_archive::partition_record& b) {
    primary = b[1] != 0;
    active = b[2] != 0;
    entry_state = get_le32(&b[4]);
    type = b[8];
    for (int s = 0; s < LETTER_SETS; ++s)
        letters[s] = b[9 + s];
    for (int s = 0; s < NUMBER_SCHEMES; ++s)
        numbers[s] = get_le32(&b[20 + 4 * s]);
    // The checks come after the fields are filled, so a record that answers false holds unchecked
    // values and must not be used.
    if (entry_state > ENTRY_NOT_PRESENT) return false;
    for (uint8_t l : letters)
        if (l != NO_LETTER && (l < 'C' || l > 'Z')) return false;
    return true;
}

archive_disk::~archive_disk() {
    // The holders of an archive disk belong to no table tree: the disk owns them.
    for (holder* h = holders.head; h;) {
        holder* next = h->next;
        delete h;
        h = next;
    }
    // The base class's destructor runs after this body and must not find pointers to deleted
    // holders.
    holders.head = holders.tail = nullptr;
}

bool archive_disk::raw_io(int op, uint64_t, void*, uint64_t count, uint64_t& done) {
    done = op == DISK_FLUSH ? count : 0;
    return op == DISK_FLUSH;
}

arc_pln_disk::arc_pln_disk(simpledisk* image, const stddisk& shape) : image_(image) {
    setSectorSize(shape.sectorSize());
    setLastSector(shape.lastSector());
    setGeometry(shape.geometry());
    setWritable(false);
    setPresent(true);
}

bool arc_pln_disk::raw_io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) {
    done = 0;
    if (!image_) return false;
    return image_->io(op, first, buffer, count, done);
}

arc_pln_disk* archive_disk::plainView() {
    // Only a view that was made is kept. When the archive gives no image, nothing is remembered
    // and the next call asks again.
    if (plain_ || !has_record_) return plain_.get();
    auto* c = dynamic_cast<archive_computer*>(computer());
    simpledisk* image = c && c->archive() ? c->archive()->openImage(index_) : nullptr;
    if (!image) return nullptr;
    plain_ = std::make_unique<arc_pln_disk>(image, *this);
    walkTables(plain_.get(), WALK_VISIT_ONLY | WALK_ZERO_IDS);
    return plain_.get();
}

// The archive_ member is destroyed after this body but before the base class's part, so a view
// left to a later stage would outlive the image it reads through.
archive_computer::~archive_computer() {
    for (stddisk* d = firstDisk(); d; d = d->nextInComputer())
        static_cast<archive_disk*>(d)->dropPlainView();
}

archive_holder::archive_holder(archive_disk* disk, uint32_t entry)
    : partition_holder(disk, 0, 0, nextReadPartitionId()), index(entry) {
    letters.fill(NO_LETTER);
    numbers.fill(NO_NUMBER);
}

namespace {

void append_holder(archive_disk* d, holder* h) {
    h->previous = d->holders.tail;
    (d->holders.tail ? d->holders.tail->next : d->holders.head) = h;
    d->holders.tail = h;
}

// The disk of an entry: filled from its record, placed after the last disk whose tag is not above
// its own. False when the record does not parse.
archive_disk* add_disk(archive_computer* c, uint32_t index) {
    auto* d = new archive_disk(index, true);
    backup_archive::disk_record bytes{};
    archive_disk_record r;
    // A failed read and a bad record differ: the first still yields a disk, with tag 0, the second
    // ends the build. On that path the disk is not yet in the computer's list, so it is deleted
    // here.
    if (c->archive()->readDisk(index, bytes) == 0) {
        if (!r.decode(bytes)) {
            delete d;
            return nullptr;
        }
        d->tag = r.tag;
        d->record_flag = r.flag;
        d->setSectorSize(r.sector_size);
        d->setLastSector(r.last_sector);
        d->setGeometry({r.sectors_per_track, r.max_head, r.cylinders});
        if (r.bios_known) d->setBiosNumber(r.bios_number);
        d->setLocation(r.kind, r.host, r.bus, r.target);
        d->setName(r.name);
    } else {
        // An unreadable disk record leaves the disk empty, with no geometry.
        d->setGeometry({0, 0, 0});
    }
    d->setWritable(false);
    // Takes the last disk whose tag is not higher, so equal tags keep their archive order. With
    // tags 1 and 3 listed, a disk tagged 2 goes after 1; one tagged 0 finds no predecessor and
    // after stays null.
    stddisk* after = nullptr;
    for (stddisk* x = c->firstDisk(); x; x = x->nextInComputer())
        if (static_cast<archive_disk*>(x)->tag <= d->tag) after = x;
    c->insertDiskAfter(after, d);
    return d;
}

bool add_partition(archive_computer* c, archive_disk* d, uint32_t index) {
    auto* h = new archive_holder(d, index);
    // Linked before anything can fail, so on each return below the disk owns the holder and
    // deletes it with its other holders.
    append_holder(d, h);
    resizer::partition_info info;
    resizer::ClearPartitionInfo(info);
    backup_archive::partition_record bytes{};
    h->read_result = c->archive()->readPartition(index, info, bytes);
    if (h->read_result != 0) return true; // no range: an empty holder
    if (!h->record.decode(bytes)) return false;
    // The range must lie on its disk.
    if (info.size == 0 || info.start > d->lastSector() || info.size - 1 > d->lastSector() - info.start)
        return false;
    h->first_sector = info.start;
    h->sector_count = info.size;
    h->letters = h->record.letters;
    h->numbers = h->record.numbers;
    // What the archive says of the file system is its analysis: the stored disk is never read for it.
    auto made = std::make_unique<fs_cache_record>();
    made->info = info;
    made->info.disk = d;
    made->info.sector_size = d->sectorSize();
    made->info.start = info.start;
    made->info.size = info.size;
    // The record outlives this call, so it keeps no cancel flag that came with the archive's
    // answer.
    made->info.cancel_flag = nullptr;
    made->archive_holder = h;
    made->disk_id = d->id();
    made->letters = h->record.letters;
    made->numbers = h->record.numbers;
    // Ownership passes to the cache here; the holder's fs_info keeps only a plain pointer to the
    // cached record, plus its own copy of the info.
    fs_cache_record* cached = fs_cache_insert(std::move(made));
    auto record = std::make_shared<fs_info>();
    record->analysed = cached;
    record->info = cached->info;
    attach_fs_info(h, record);
    return true;
}

} // namespace

archive_computer* openArchiveComputer(std::unique_ptr<backup_archive> archive) {
    if (!archive) return nullptr;
    auto* c = new archive_computer(std::move(archive));
    archive_disk* last = nullptr;
    const uint32_t entries = c->archive()->entryCount();
    for (uint32_t i = 0; i < entries; ++i) {
        bool ok = true;
        if (c->archive()->isDiskEntry(i)) {
            last = add_disk(c, i);
            ok = last != nullptr;
        } else {
            // Partitions that come before any disk entry are gathered on one substitute disk
            // without a record, for which plainView answers null.
            if (!last) {
                last = new archive_disk(i, false);
                last->setWritable(false);
                c->appendDisk(last);
            }
            ok = add_partition(c, last, i);
        }
        if (!ok) {
            // Partitions added earlier may already have cache records that point at these disks
            // and holders, so the cache is emptied of them before the computer is deleted.
            for (stddisk* d = c->firstDisk(); d; d = d->nextInComputer())
                fs_cache_forget_disk(d);
            delete c;
            return nullptr;
        }
    }
    return c;
}
