// The editor's range search: a byte pattern (text in one of the editor's encodings, or hex bytes)
// looked for from a cursor to the end of the range, 128 sectors at a time through the sector cache,
// so cached changes are searched and a match across a sector boundary is found. Characters are
// compared through a table built once per set of parameters: with case folding every unit the
// collator reports equal (at primary strength) to a pattern unit shares that unit's entry.
#pragma once

#include <cstdint>

#include "editor/de_cursor.h"
#include "editor/de_search_params.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END
class sector_cache;

// Builds params.skipTable for the current parameters unless it exists (256 entries, or 65536 when
// sixteenBit and ignoreCase are both set). With case folding the collator is set to primary
// strength; without a collator only equal units match.
void de_build_skip_table(de_search_params& params, bool sixteenBit, icu::Collator* collator);
// Frees the table, so the next search builds one for the parameters as they are then.
void de_reset_skip_table(de_search_params& params);
// The data index of the first match in data[0, n), or -1.
int64_t de_find_pattern(const uint8_t* data, uint64_t n, const uint8_t* pattern, uint32_t count,
                        const uint8_t* table, bool sixteenBit);

// Searches from start (its byte included) to the end of lastSector in the cache's view of the
// disk. On a match result is its first byte; otherwise result is where the search stopped (the
// last byte of lastSector, or the chunk being searched when the user cancelled or a read failed).
// Progress and errors go to the cache's feedback.
bool de_search_range_in(sector_cache& cache, de_cursor& result, const de_cursor& start, uint64_t lastSector,
                        de_search_params& params, bool sixteenBit, icu::Collator* collator);
