// The column texts of the disk browser's items. A value the engine could not tell shows as
// catalogue text 1463 ("Unknown"); a column the class does not have answers false.
#include "widgets/FXQDaBrowserItem.h"

#include "disks/engine/schedule_text.h"
#include "disks/mbr_entry.h"
#include "files/formatting.h"
#include "widgets/fxqtext.h"

#include <string>

namespace {

constexpr int TEXT_UNKNOWN = 1463;
// A disk that a GUID partition table describes: one area, which this program does not edit, and
// which a tick wipes with the whole disk (the words must not read as if ticking it were harmless).
constexpr int TEXT_GUID_TABLE = 1627;
// A disk that something only libblkid names claims ({0} its name): the same, said of it.
constexpr int TEXT_FOREIGN_CLAIM = 1628;
// The same two where no tick is offered: what the view shows of them (one area for the disk).
constexpr int TEXT_GUID_TABLE_SHOWN = 1831;
constexpr int TEXT_FOREIGN_CLAIM_SHOWN = 1832;
// The sectors a volume that libblkid names holds beside the partition table ({0} its name).
constexpr int TEXT_VOLUME_BESIDE_TABLE = 1790;
// "{0} in a partition of type {1}": what a partition holds that its type does not say.
constexpr int TEXT_IN_PARTITION_OF_TYPE = 453;

bool unknown(FXWString& out) {
    out = catalogueText(TEXT_UNKNOWN);
    return true;
}

bool decimal(uint64_t value, FXWString& out) {
    out = FXWString(std::to_string(value).c_str());
    return true;
}

bool known(const std::optional<uint64_t>& value, FXWString& out) {
    return value ? decimal(*value, out) : unknown(out);
}

// The byte amount in the unit and fraction digits of the holder's or disk's whole size.
FXWString amount(double bytes, int unit, int digits) {
    return format_size(bytes, unit, digits);
}

// Percent truncated toward zero, "<1" for a share that truncates to nothing.
FXWString percentText(long double part, long double whole) {
    const long double percent = part / whole * 100.0L;
    const uint64_t value = uint64_t(percent);
    if (value == 0) return FXWString(u"<1");
    return FXWString(std::to_string(value).c_str());
}

FXWString fsKindText(uint64_t kind, bool ext4, uint32_t fat_width) {
    return kind < 8 ? fsKindName(int32_t(kind), fat_width, ext4) : catalogueText(TEXT_UNKNOWN);
}

} // namespace

// ---- computer and extended ----

bool FXQDaComputer::getText(int column, FXWString& out) const {
    switch (column) {
    case 0:
        out = catalogueText(466);
        return true;
    case 1:
    case 2:
        out = catalogueText(938);
        return true;
    default:
        out.remove();
        return false;
    }
}

bool FXQDaExtended::getText(int column, FXWString& out) const {
    if (column < 0 || column > 2) {
        out.remove();
        return false;
    }
    if (!typeByte || *typeByte > 0xFF) return unknown(out);
    out = partitionTypeText(uint8_t(*typeByte));
    return true;
}

// ---- disk ----

bool FXQDaDisk::getText(int column, FXWString& out) const {
    load();
    switch (column) {
    case DACOL_DISK_SIZE:
        if (const std::optional<double> bytes = byteSize()) {
            out = amount(*bytes, getSizeUnit(), getFractionDigits());
            return true;
        }
        return unknown(out);
    case DACOL_DISK_NUMBER:
        return known(diskNumber, out);
    case DACOL_DEVICE:
        if (!deviceName) return unknown(out);
        out = *deviceName;
        return true;
    case DACOL_MODEL:
        if (!model) return unknown(out);
        out = *model;
        return true;
    case DACOL_BUS:
        if (!busKind) return unknown(out);
        out = diskBusText(uint32_t(*busKind));
        return true;
    case DACOL_ADDRESS:
        if (!busKind) return unknown(out);
        if (*busKind != 2 && *busKind != 3) break;
        if (!host || !bus || !target) return unknown(out);
        out = FXWString(u"(") + FXWString(std::to_string(*host).c_str()) + FXWString(u") ") +
              catalogueText(*bus ? 1148 : 1145) + FXWString(u" ") + catalogueText(*target ? 1150 : 1143);
        return true;
    default:
        break;
    }
    out.remove();
    return false;
}

// ---- holder ----

bool FXQDaHolder::nameText(FXWString& out, bool ticksOffered) const {
    if (itemFlags & DAFLAG_MAIN_TABLE) {
        out = catalogueText(898);
        return true;
    }
    if (tableState) {
        int text = 0;
        switch (*tableState) {
        case 'B': text = 803; break;
        case 'D': text = 525; break;
        case 'T': text = 997; break;
        case 'U': text = 445; break;
        case DISK_CLAIM_GPT: text = ticksOffered ? TEXT_GUID_TABLE : TEXT_GUID_TABLE_SHOWN; break;
        default: break;
        }
        if (text) {
            out = catalogueText(text);
            return true;
        }
    }
    switch (kindCode) {
    case DAITEM_FREE:
        out = catalogueText(1441);
        return true;
    case DAITEM_UNUSABLE:
        // A volume that holds the disk without a table is named by its file system.
        if (claimedVolume()) return fsKind ? (out = fsKindText(*fsKind, fsExt4, fatWidth), true) : unknown(out);
        if (claimedByForeign()) {
            if (!claimType) return unknown(out);
            const int text = claimedBesideTable() ? TEXT_VOLUME_BESIDE_TABLE
                             : ticksOffered       ? TEXT_FOREIGN_CLAIM
                                                  : TEXT_FOREIGN_CLAIM_SHOWN;
            out = fxqformat(text, {icu::Formattable(*claimType)});
            return true;
        }
        if (!typeByte || *typeByte > 0xFF) return unknown(out);
        out = partitionTypeText(uint8_t(*typeByte));
        return true;
    case DAITEM_PRIMARY:
    case DAITEM_LOGICAL:
        if (!typeByte || *typeByte > 0xFF || !fsKind) return unknown(out);
        if (foundVolume) {
            // No file system the engine knows, but a volume libblkid names: that volume, in its type.
            out = fxqformat(TEXT_IN_PARTITION_OF_TYPE,
                            {icu::Formattable(*foundVolume), icu::Formattable(typeWithCodeText(uint8_t(*typeByte)))});
            return true;
        }
        out = partitionTypeFsText(uint8_t(*typeByte), int32_t(*fsKind), fsExt4, fatWidth);
        return true;
    default:
        return unknown(out);
    }
}

FXWString FXQDaHolder::shownName(bool ticksOffered) const {
    load();
    FXWString out;
    if (itemFlags & DAFLAG_GONE) unknown(out);
    else nameText(out, ticksOffered);
    return out;
}

// Columns 8 to 11: shown only for a file system in use, and only from a consistent pair of amounts.
bool FXQDaHolder::amountText(int column, FXWString& out) const {
    if (!(itemFlags & DAFLAG_FS_IN_USE)) {
        out.remove();
        return false;
    }
    if (!sizeSectors || !sectorSize || !usedSectors || *sizeSectors == 0 || *usedSectors > *sizeSectors)
        return unknown(out);
    const double whole = double(*sizeSectors) * double(*sectorSize);
    const double used = double(*usedSectors) * double(*sectorSize);
    switch (column) {
    case DACOL_USED:
        out = amount(used, getSizeUnit(), getFractionDigits());
        break;
    case DACOL_USED_PERCENT:
        out = percentText(used, whole);
        break;
    case DACOL_FREE:
        out = amount(whole - used, getSizeUnit(), getFractionDigits());
        break;
    default:
        out = percentText((long double)(whole - used), whole);
        break;
    }
    return true;
}

bool FXQDaHolder::getText(int column, FXWString& out) const {
    load();
    const bool partition = kindCode == DAITEM_PRIMARY || kindCode == DAITEM_LOGICAL;
    if (itemFlags & DAFLAG_GONE) {
        // What the item was is no longer so: every value it shows is unknown.
        const bool shown = (column >= 0 && column <= DACOL_SIZE && column != DACOL_LABEL) ||
                           column == DACOL_PARTITION_NUMBER || column == DACOL_FIRST_SECTOR ||
                           column == DACOL_LAST_SECTOR;
        if (shown) return unknown(out);
        out.remove();
        return false;
    }
    switch (column) {
    case 0:
    case 1:
    case 2:
        return nameText(out);
    case DACOL_LABEL:
        // No label is shown rather than a wrong one.
        if (!label) {
            out.remove();
            return false;
        }
        out = *label;
        return true;
    case DACOL_TYPE_HEX: {
        if (!partition) return true;
        if (!typeByte || *typeByte > 0xFF) return unknown(out);
        FXWString hex;
        hex.format(L"%Xh", unsigned(*typeByte));
        if (hex.length() && hex.charAt(0) >= u'A' && hex.charAt(0) <= u'F') hex.prepend(UChar(u'0'));
        out = hex;
        return true;
    }
    case DACOL_FS_NAME:
        if (!partition && !claimedVolume()) return true;
        if (!fsKind) return unknown(out);
        out = foundVolume ? *foundVolume : fsKindText(*fsKind, fsExt4, fatWidth);
        return true;
    case DACOL_ATTRIBUTES: {
        if (partition && !attributesKnown) return unknown(out);
        out.remove();
        auto add = [&out](int text) {
            if (!out.isEmpty()) out.append(UChar(u','));
            out.append(catalogueText(text));
        };
        if (kindCode == DAITEM_PRIMARY) add(1071);
        if (itemFlags & DAFLAG_ACTIVE) add(1069);
        if (itemFlags & DAFLAG_HIDDEN) add(1070);
        return true;
    }
    case DACOL_SIZE:
        if (const std::optional<double> bytes = byteSize()) {
            out = amount(*bytes, getSizeUnit(), getFractionDigits());
            return true;
        }
        return unknown(out);
    case DACOL_USED:
    case DACOL_USED_PERCENT:
    case DACOL_FREE:
    case DACOL_FREE_PERCENT:
        return amountText(column, out);
    case DACOL_PARTITION_NUMBER:
        if (!partitionNumber) return unknown(out);
        if (*partitionNumber == 0) break;
        return decimal(*partitionNumber, out);
    case DACOL_FIRST_SECTOR:
        return known(firstSector, out);
    case DACOL_LAST_SECTOR:
        if (!firstSector || !sizeSectors || *sizeSectors == 0) return unknown(out);
        return decimal(*firstSector + *sizeSectors - 1, out);
    default:
        break;
    }
    out.remove();
    return false;
}
