#include "disks/engine/claim_names.h"

#include <unicode/msgfmt.h>

#include "disks/engine/schedule_text.h"

namespace {

// The catalogue's names: one pattern that selects by libblkid's word, falling back to the word.
constexpr int TEXT_VOLUME_NAMES = 1700;
constexpr int TEXT_TABLE_NAMES = 1701;
// A GUID partition table of which only the backup header at the disk's end is left.
constexpr int TEXT_BACKUP_GPT_HEADER = 1794;

FXWString named(int pattern, const std::string& type) {
    const icu::Formattable args[] = {icu::Formattable(icu::UnicodeString::fromUTF8(type))};
    UErrorCode status = U_ZERO_ERROR;
    icu::MessageFormat format(catalogueText(pattern), status);
    icu::UnicodeString out;
    icu::FieldPosition position;
    format.format(args, 1, out, position, status);
    return U_SUCCESS(status) && !out.isEmpty() ? FXWString(out) : FXWString(type.c_str(), "UTF-8");
}

} // namespace

FXWString foreignTypeText(const std::string& type) {
    return named(TEXT_VOLUME_NAMES, type);
}

FXWString foreignTableText(const std::string& type) {
    return named(TEXT_TABLE_NAMES, type);
}

FXWString foreignSignatureText(const foreign_signature& signature) {
    if (signature.table && signature.backup_header) return catalogueText(TEXT_BACKUP_GPT_HEADER);
    if (signature.table) return foreignTableText(signature.type);
    const std::string separator = " / ";
    FXWString out;
    for (size_t at = 0;;) {
        const size_t end = signature.type.find(separator, at);
        if (at) out += FXWString(u" / ");
        out += foreignTypeText(signature.type.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + separator.size();
    }
    return out;
}

std::string foreignSignatureUtf8(const foreign_signature& signature) {
    std::string out;
    icu::UnicodeString(foreignSignatureText(signature)).toUTF8String(out);
    return out;
}
