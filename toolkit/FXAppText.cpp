// The application's ICU text services: break iterators and the collator of the default locale.
#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>

#include <cstring>
#include <memory>

#include "toolkit/FXApp.h"

namespace {

// One service: made on first use; a failure is remembered so that ICU is not asked again.
template <typename T> struct Lazy {
    std::unique_ptr<T> object;
    bool tried = false;

    template <typename Make> T* get(Make make) {
        if (!tried) {
            tried = true;
            UErrorCode status = U_ZERO_ERROR;
            object.reset(make(status));
            if (U_FAILURE(status)) object.reset();
        }
        return object.get();
    }
};

} // namespace

struct FXAppTextServices {
    Lazy<icu::BreakIterator> word;
    Lazy<icu::BreakIterator> line;
    Lazy<icu::BreakIterator> character;
    Lazy<icu::Collator> collator;
};

namespace {

FXAppTextServices& services(FXAppTextServices*& held) {
    if (!held) held = new FXAppTextServices;
    return *held;
}

} // namespace

icu::BreakIterator* FXApp::getWordBreakIterator() {
    return services(textServices_).word.get(
        [](UErrorCode& s) { return icu::BreakIterator::createWordInstance(icu::Locale::getDefault(), s); });
}

icu::BreakIterator* FXApp::getLineBreakIterator() {
    return services(textServices_).line.get(
        [](UErrorCode& s) { return icu::BreakIterator::createLineInstance(icu::Locale::getDefault(), s); });
}

icu::BreakIterator* FXApp::getCharacterBreakIterator() {
    return services(textServices_).character.get(
        [](UErrorCode& s) { return icu::BreakIterator::createCharacterInstance(icu::Locale::getDefault(), s); });
}

icu::Collator* FXApp::getCollator() {
    return services(textServices_).collator.get([](UErrorCode& s) {
        // The POSIX locale (what "C" becomes) orders by code point, so capitals and small letters
        // differ at the first strength and no comparison could ignore case: it gets the root order.
        const icu::Locale& locale = icu::Locale::getDefault();
        const bool posix = std::strcmp(locale.getVariant(), "POSIX") == 0;
        return icu::Collator::createInstance(posix ? icu::Locale::getRoot() : locale, s);
    });
}

void FXApp::deleteTextServices() {
    delete textServices_;
    textServices_ = nullptr;
}
