#include "files/icu_data.h"

#include <cstdio>

#include <unicode/udata.h>
#include <unicode/utypes.h>

#include "files/resource.h"

const char* icu_data_resource_name() {
    return U_ICUDATA_NAME ".dat";
}

namespace {

icu_data_source install_once() {
    resource_data package = load_resource_data(icu_data_resource_name());
    if (!package) return icu_data_source::built_in;
    UErrorCode status = U_ZERO_ERROR;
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
