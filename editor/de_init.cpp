/*
 * Holds the application pointer, a calendar and two date and time formatters for the whole editor,
 * made by de_init and dropped by de_done. The accessors lend bare pointers, null outside that
 * span, so no caller may keep one past de_done.
 */
#include "editor/de_init.h"

#include <memory>

#include "editor/de_encodings.h"
#include "editor/de_specimen.h"
#include "toolkit/FXApp.h"

namespace {

FXApp* application = nullptr;
std::unique_ptr<icu::Calendar> calendar;
std::unique_ptr<icu::DateFormat> date_format;
std::unique_ptr<icu::DateFormat> time_format;

} // namespace

void de_init(FXApp* app, de_specimen* policy) {
    application = app;
    de_set_policy(policy);
    de_open_converters();
    UErrorCode status = U_ZERO_ERROR;
    calendar.reset(icu::Calendar::createInstance(status));
    // A calendar that could not be made is dropped, so de_calendar answers null.
    if (U_FAILURE(status)) calendar.reset();
    if (calendar) {
        // A new calendar starts at the present time; clearing it keeps those fields out of a date
        // set later.
        calendar->clear();
        calendar->setLenient(false);
    }
    date_format.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kShort));
    time_format.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium));
    if (application) application->getCollator();
}

void de_done() {
    de_close_converters();
    calendar.reset();
    date_format.reset();
    time_format.reset();
    // The policy stays: a window still open keeps asking it, and it is the host's static object.
    application = nullptr;
}

FXApp* de_application() {
    return application;
}

icu::Calendar* de_calendar() {
    return calendar.get();
}

icu::DateFormat* de_date_format() {
    return date_format.get();
}

icu::DateFormat* de_time_format() {
    return time_format.get();
}
