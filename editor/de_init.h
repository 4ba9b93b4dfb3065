// The sector editor's start and end: de_init is called once before any editor window exists, with
// the application and the host's policy; de_done once at the end.
#pragma once

#include <unicode/calendar.h>
#include <unicode/datefmt.h>

class FXApp;
class de_specimen;

void de_init(FXApp* application, de_specimen* policy);
void de_done();

// The application given to de_init; none outside.
FXApp* de_application();
// Calendar (lenient interpretation off), short date and medium time formats of the default locale.
icu::Calendar* de_calendar();
icu::DateFormat* de_date_format();
icu::DateFormat* de_time_format();
