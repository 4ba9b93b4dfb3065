// The range search and its comparison table.
#include "editor/de_search.h"

#include <unicode/coll.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "disks/disk.h"
#include "editor/de_encodings.h"
#include "editor/sector_cache.h"

namespace {

constexpr uint64_t BUFFER_SECTORS = 128;
constexpr int TEXT_SEARCHING = 1297;

// Exactly this one byte as one UTF-16 unit; a byte the encoding cannot map by itself (a lead byte,
// an unassigned code) is no character. Without a converter a byte is its Latin-1 character.
bool same_character(icu::Collator* collator, char16_t a, char16_t b) {
    if (a == b) return true;
    if (!collator) return false;
    UErrorCode status = U_ZERO_ERROR;
    const UChar x[1] = {a}, y[1] = {b};
    return collator->compare(x, 1, y, 1, status) == UCOL_EQUAL && U_SUCCESS(status);
}

uint16_t unit_at(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

bool wide_table(const de_search_params& params, bool sixteenBit) {
    return sixteenBit && params.ignoreCase;
}

// The pattern ends at data[i] and every unit has the pattern unit's entry.
bool matches_at(const uint8_t* data, uint64_t i, const uint8_t* pattern, uint32_t count, const uint8_t* table,
                bool sixteenBit, uint32_t& mismatch) {
    for (uint32_t j = 0; j < count; ++j) {
        if (sixteenBit) {
            if (!(j & 1)) continue;
            if (table[unit_at(data + i - j)] != table[unit_at(pattern + count - 1 - j)]) {
                mismatch = j;
                return false;
            }
        } else if (table[data[i - j]] != table[pattern[count - 1 - j]]) {
            mismatch = j;
            return false;
        }
    }
    return true;
}

} // namespace

void de_reset_skip_table(de_search_params& params) {
    params.skipTable.clear();
    params.skipTable.shrink_to_fit();
}

void de_build_skip_table(de_search_params& params, bool sixteenBit, icu::Collator* collator) {
    if (!params.skipTable.empty()) return;
    const bool wide = wide_table(params, sixteenBit);
    const uint32_t length = uint32_t(std::min<size_t>(params.pattern.size(), de_search_params::MAX_PATTERN));
    const uint32_t m = wide ? length / 2 : length;
    const size_t entries = wide ? 65536 : 256;
    params.skipTable.assign(entries, uint8_t(m));
    if (params.ignoreCase && collator) collator->setStrength(icu::Collator::PRIMARY);
    UConverter* converter = de_converter(params.encoding);
    std::vector<uint8_t>& table = params.skipTable;
    for (uint32_t k = m; k-- > 0;) {
        const uint8_t d = uint8_t(m - 1 - k);
        const uint32_t u = wide ? unit_at(params.pattern.data() + 2 * k) : params.pattern[k];
        if (table[u] != m) continue; // a later position has it
        char16_t c = 0;
        if (!params.ignoreCase || (!wide && !de_decode_byte(converter, uint8_t(u), c))) {
            table[u] = d;
            continue;
        }
        if (wide) c = char16_t(u);
        table[u] = d;
        for (size_t i = 0; i < entries; ++i) {
            char16_t ci = char16_t(i);
            if (!wide && !de_decode_byte(converter, uint8_t(i), ci)) continue;
            if (same_character(collator, ci, c)) table[i] = d;
        }
    }
}

int64_t de_find_pattern(const uint8_t* data, uint64_t n, const uint8_t* pattern, uint32_t count,
                        const uint8_t* table, bool sixteenBit) {
    if (count == 0 || n < count) return -1;
    uint64_t i = count - 1;
    while (i < n) {
        uint32_t j = 0;
        if (matches_at(data, i, pattern, count, table, sixteenBit, j)) return int64_t(i - count + 1);
        // In 16-bit mode the table only knows units at the pattern's even offsets, which says
        // nothing about alignments of the other parity; a match may start at any byte, so each
        // alignment is tried.
        if (sixteenBit) {
            ++i;
            continue;
        }
        i = std::max(i + 1, i - j + table[data[i - j]]);
    }
    return -1;
}

bool de_search_range_in(sector_cache& cache, de_cursor& result, const de_cursor& start, uint64_t lastSector,
                        de_search_params& params, bool sixteenBit, icu::Collator* collator) {
    result = de_cursor(start.disk, start.sector, start.offset);
    if (!start.disk || params.pattern.empty() || lastSector < start.sector) return false;
    const bool wide = wide_table(params, sixteenBit);
    de_build_skip_table(params, sixteenBit, collator);
    const uint32_t count = uint32_t(std::min<size_t>(params.pattern.size(), de_search_params::MAX_PATTERN));
    const uint32_t size = start.disk->sectorSize();
    if (size == 0) return false;
    std::vector<uint8_t> buffer(BUFFER_SECTORS * size);
    uint64_t total = lastSector - start.sector + 1;
    const uint64_t stepEvery = total / 100;
    bool cancel = false;
    de_feedback& feedback = cache.feedback();
    if (stepEvery) {
        feedback.progressStart(TEXT_SEARCHING, &cancel);
        feedback.progressText(total);
    }
    uint64_t searched = 0, stepped = 0;
    bool found = false, firstChunk = true;
    while (total) {
        // The buffer's first sector and the sectors that are new in it.
        uint64_t bufferFirst = result.sector, fresh = 0, held = 0;
        bool lastChunk = false;
        if (firstChunk) {
            lastChunk = total <= BUFFER_SECTORS;
            fresh = lastChunk ? total : BUFFER_SECTORS;
            if (!cache.readRange(start.disk, result.sector, buffer.data(), fresh)) break;
            held = fresh;
        } else {
            // The last sector of the previous buffer stays in front: a match that starts there
            // was left for this chunk.
            std::memmove(buffer.data(), buffer.data() + (BUFFER_SECTORS - 1) * size, size);
            bufferFirst = result.sector - 1;
            lastChunk = total <= BUFFER_SECTORS - 1;
            fresh = lastChunk ? total : BUFFER_SECTORS - 1;
            if (!cache.readRange(start.disk, result.sector, buffer.data() + size, fresh)) break;
            held = fresh + 1;
        }
        // Matches that start in the buffer's last sector are found by the next chunk, once.
        const uint64_t searchable = lastChunk ? held * size : (BUFFER_SECTORS - 1) * uint64_t(size) + count - 1;
        const uint32_t from = firstChunk ? result.offset : 0;
        int64_t at = -1;
        if (!params.atOffset) {
            if (from < searchable) {
                const int64_t k = de_find_pattern(buffer.data() + from, searchable - from, params.pattern.data(), count,
                                                  params.skipTable.data(), wide);
                if (k >= 0) at = k + from;
            }
        } else if (params.offset < size) {
            uint64_t first = firstChunk && params.offset < result.offset ? 1 : 0;
            for (uint64_t s = first; s < held; ++s) {
                const uint64_t begin = s * size + params.offset;
                if (begin + count > searchable) break;
                uint32_t j = 0;
                if (matches_at(buffer.data(), begin + count - 1, params.pattern.data(), count, params.skipTable.data(),
                               wide, j)) {
                    at = int64_t(begin);
                    break;
                }
            }
        }
        if (at >= 0) {
            result = de_cursor(start.disk, bufferFirst + uint64_t(at) / size, uint32_t(uint64_t(at) % size));
            found = true;
            break;
        }
        // Progress over the sectors this chunk has finished.
        const uint64_t before = searched;
        searched += fresh;
        if (stepEvery) {
            while (stepped + stepEvery <= searched) {
                stepped += stepEvery;
                feedback.progressStep();
            }
            if (searched / 1000 != before / 1000) feedback.progressText(total > fresh ? total - fresh : 0);
        }
        if (lastChunk) {
            result = de_cursor(start.disk, lastSector, size - 1);
            break;
        }
        if (cancel) break;
        result = de_cursor(start.disk, result.sector + fresh, 0);
        total -= fresh;
        firstChunk = false;
    }
    if (stepEvery) feedback.progressStop();
    return found;
}
