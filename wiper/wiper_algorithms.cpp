/*
 * Loads the algorithm list and turns whatever went wrong into text for the user.
 * loadAlgorithmList() empties the container, opens and loads the file, then has
 * refuseUnfitAlgorithms() check it; a failure to open or load ends early with a single message.
 * Otherwise describeRefusals() writes the refusals out, with refusal_text() choosing the pattern
 * for each fault.
 */
#include "wiper/wiper_algorithms.h"

#include "files/file_object.h"
#include "files/resource.h"
#include "widgets/fxqtext.h"
#include "wipe/w_container.h"

#include <memory>

namespace {

// Catalogue patterns: {0} the file; then the algorithm's number and name where it has them.
enum : int {
    TEXT_FILE_MISSING = 1540,
    TEXT_FILE_UNREADABLE = 1541,
    TEXT_EMPTY_PATTERN = 1542,
    TEXT_NOT_USABLE = 1543,
    TEXT_MISSING = 1544,
    TEXT_DUPLICATE = 1545,
};

int refusal_text(algorithm_fault fault) {
    switch (fault) {
    case algorithm_fault::empty_pattern: return TEXT_EMPTY_PATTERN;
    case algorithm_fault::missing: return TEXT_MISSING;
    case algorithm_fault::duplicate: return TEXT_DUPLICATE;
    // A fault without a case above, such as one added to the enum later, gets the general text.
    default: return TEXT_NOT_USABLE;
    }
}

} // namespace

FXWString describeRefusals(const FXWString& fileName, const std::vector<algorithm_refusal>& refused,
                           const std::string& codePage) {
    FXWString text;
    for (const algorithm_refusal& r : refused) {
        // Added before every line but the first: two refusals give one break, between them, and
        // none trails.
        if (!text.isEmpty()) text += FXWString("\n");
        FXWString name(r.name.c_str(), codePage.empty() ? nullptr : codePage.c_str());
        text += fxqformat(refusal_text(r.fault), {icu::Formattable(fileName), icu::Formattable(int32_t(r.number)),
                                                  icu::Formattable(name)});
    }
    return text;
}

FXWString loadAlgorithmList(const char* fileName, WContainer& algorithms) {
    algorithms.clear();
    const FXWString name(fileName);
    // Owned here, so the file object is released on each return below.
    std::unique_ptr<si_file> file(resource_open_hook(fileName));
    if (!file) return fxqformat(TEXT_FILE_MISSING, {icu::Formattable(name)});
    // A file that fails part way is not offered in part: what it meant further on is unknown.
    if (!algorithms.load(file.get(), nullptr)) {
        algorithms.clear();
        return fxqformat(TEXT_FILE_UNREADABLE, {icu::Formattable(name)});
    }
    const std::vector<algorithm_refusal> refused = refuseUnfitAlgorithms(algorithms);
    return describeRefusals(name, refused, algorithms.codePage());
}
