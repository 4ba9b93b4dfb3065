/*
 * Schedules, carries out and checks the clearing of a volume's magic bytes in sector 0 of a disk.
 * The queueing function builds the operation from the engine's current disk and hands the engine
 * its id. The operation keeps a copy of the signature but only the id of the disk, so a later run
 * looks the disk up afresh and rereads the sector before changing it. The check afterwards uses
 * the same read and compare helpers.
 */
#include "wipe/volume_signature_erase.h"

#include <cstring>
#include <string>
#include <vector>

#include <unicode/msgfmt.h>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/engine/claim_names.h"
#include "disks/engine/da.h"
#include "disks/engine/schedule_text.h"
#include "disks/engine/user_operation.h"
#include "disks/mbr_entry.h"
#include "files/catalogue.h"
#include "files/formatting.h"
#include "fsengine/generic/coded_message.h"

namespace {

// The step's line ({0} the volume's name, {1}/{2} its label, {3} the disk's number) and why it
// failed ({0} the operation, read or write).
constexpr int TEXT_ERASE_SIGNATURE = 1795;
constexpr int TEXT_ERASE_FAILED = 1796;

// Reads sector 0 into a buffer resized to one whole sector of this disk. Refusing sectors smaller
// than an MBR sector also keeps the fixed MBR offset that execute clears up to inside the buffer.
bool read_first_sector(stddisk& disk, std::vector<uint8_t>& sector) {
    if (disk.sectorSize() < MBR_SECTOR_SIZE) return false;
    sector.assign(disk.sectorSize(), 0);
    uint64_t done = 0;
    return disk.io(DISK_READ, 0, sector.data(), 1, done) && done == 1;
}

// The bounds test comes first, so a magic reaching past the sector counts as absent and memcmp
// stays inside the buffer: in 512 bytes, a 4-byte magic fits at offset 508 but not at 509.
bool holds_magic(const std::vector<uint8_t>& sector, const foreign_signature& signature) {
    const size_t at = size_t(signature.magic_offset), length = signature.magic.size();
    return at + length <= sector.size() && std::memcmp(sector.data() + at, signature.magic.data(), length) == 0;
}

class volume_signature_erase : public FXQUserDAOperation {
public:
    // The disk number is asked of the engine, not of the argument, so the given disk must be the
    // engine's current one here.
    explicit volume_signature_erase(const stddisk& disk)
        : disk_id_(disk.id()), disk_number_(uint32_t(da_query(DA_DISK_NUMBER))),
          signature_(disk.foreignSignature()) {}

    void describe(FXWString& text) override {
        const FXWString label(signature_.label.c_str(), "UTF-8");
        // Argument 1 is just a flag, 0 for an empty label and 1 otherwise; the label itself is
        // argument 2.
        const icu::Formattable args[] = {icu::Formattable(foreignSignatureText(signature_)),
                                         icu::Formattable(int32_t(label.isEmpty() ? 0 : 1)),
                                         icu::Formattable(label), icu::Formattable(int32_t(disk_number_))};
        UErrorCode status = U_ZERO_ERROR;
        format_message(catalogueText(TEXT_ERASE_SIGNATURE), args, 4, text, status);
    }

    bool execute() override {
        stddisk* disk = find_disk_by_id(disk_id_);
        // A disk that is gone by now is reported as a read error.
        if (!disk) return failed(DISK_READ);
        std::vector<uint8_t> sector;
        if (!read_first_sector(*disk, sector)) return failed(DISK_READ);
        // Bytes that are no longer the magic are not the volume's to erase: left as they are.
        if (!holds_magic(sector, signature_)) return true;
        // libblkid knows a FAT boot sector by its jump and parameter block as well as by its type
        // text: all of the boot sector's bytes before the disk signature go, the table's stay.
        if (signature_.type == "vfat" || signature_.type == "msdos")
            std::memset(sector.data(), 0, MBR_SIGNATURE_OFFSET);
        else
            std::memset(sector.data() + size_t(signature_.magic_offset), 0, signature_.magic.size());
        uint64_t done = 0;
        // The whole sector goes back, so the bytes not cleared return as they were just read.
        if (!disk->io(DISK_WRITE, 0, sector.data(), 1, done) || done != 1) return failed(DISK_WRITE);
        return true;
    }


private:
    // Always answers false, so execute can report and return in one statement.
    bool failed(int operation) {
        const icu::Formattable args[] = {icu::Formattable(operation == DISK_READ ? "read" : "write")};
        da_report_user_operation_message(operation == DISK_READ ? resizer::FS_CODE_READ_ERROR
                                                                : resizer::FS_CODE_WRITE_ERROR,
                                         catalogue_utf8(TEXT_ERASE_FAILED, args, 1), disk_id_, 0);
        return false;
    }

    uint32_t disk_id_, disk_number_;
    foreign_signature signature_;
};

} // namespace

uint32_t queueVolumeSignatureErase() {
    const uint32_t id = uint32_t(da_query(DA_DISK_ID));
    stddisk* disk = id ? find_disk_by_id(id) : nullptr;
    if (!disk || !disk->volumeBesideTable() || !magicInBootCode(disk->foreignSignature())) return 0;
    auto* erase = new volume_signature_erase(*disk);
    // The engine is given only the id, so the operation has to exist before this call; the handle
    // is known only after it.
    erase->setHandle(da_execute(DA_USER_OPERATION, erase->id()));
    return erase->id();
}

bool volumeSignatureErased(uint32_t disk_id, const foreign_signature& signature) {
    stddisk* disk = find_disk_by_id(disk_id);
    std::vector<uint8_t> sector;
    // The order matters: the null test guards the dereference, and the sector is filled before it
    // is compared.
    return disk && read_first_sector(*disk, sector) && !holds_magic(sector, signature);
}
