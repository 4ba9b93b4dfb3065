#include "files/icu_data.h"

#include <cstdio>
#include <cstring>

#include <unicode/udata.h>
#include <unicode/utypes.h>

#include "files/byte_order.h"
#include "files/resource.h"

const char* icu_data_resource_name() {
    return U_ICUDATA_NAME ".dat";
}

namespace {

// ICU trusts a package's table of contents: a count or an offset beyond the package sends its
// lookups past the memory it was given. Only a package of the offset-table kind (a package of the
// pointer-table kind holds addresses, which no file may supply) in this machine's byte order whose
// table lies within it is handed over. The zero byte the resource opener puts after the data ends
// every name.
bool table_of_contents_fits(const uint8_t* p, uint32_t size) {
    constexpr uint32_t info_end = 16; // the data format's four bytes end the part read here
    if (size < info_end) return false;
    const uint32_t header = get_le16(p);
    if (p[2] != 0xDA || p[3] != 0x27 || header < info_end || header > size) return false;
    const bool big = p[8] != 0;
    if (big != bool(U_IS_BIG_ENDIAN) || std::memcmp(p + 12, "CmnD", 4) != 0) return false;
    const uint8_t* table = p + header;
    const uint32_t length = size - header;
    auto word = [&](uint32_t at) { return big ? get_be32(table + at) : get_le32(table + at); };
    if (length < 4 || word(0) > (length - 4) / 8) return false;
    for (uint32_t i = 0, count = word(0); i < count; ++i)
        if (word(4 + 8 * i) >= length || word(8 + 8 * i) > length) return false;
    return true;
}

icu_data_source install_once() {
    resource_data package = load_resource_data(icu_data_resource_name());
    if (!package) return icu_data_source::built_in;
    UErrorCode status = U_ZERO_ERROR;
    if (!table_of_contents_fits(package.bytes.get(), package.size))
        status = U_INVALID_FORMAT_ERROR;
    else
        udata_setCommonData(package.bytes.get(), &status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr,
                     "the Unicode data \"%s\" cannot be used (%s); the built-in data serves instead\n",
                     icu_data_resource_name(), u_errorName(status));
        return icu_data_source::rejected;
    }
    // ICU reads from this memory for the rest of the run.
    package.bytes.release();
    return icu_data_source::resource;
}

} // namespace

icu_data_source install_icu_data() {
    static const icu_data_source source = install_once();
    return source;
}
