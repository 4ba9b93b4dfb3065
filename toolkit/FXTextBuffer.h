// FXTextBuffer: the gap buffer under the multi-line text widget. The text's UTF-16 units live in
// one block with a gap at the place of the last edit, so that typing at one place moves no text
// until the gap is used up; the gap grows by the size asked for plus GAP_GROWTH units.
//
// Every position a caller passes is clamped into the text, and every size is computed in 64 bits:
// a growth that would take the text past MAX_LENGTH units (or that memory cannot satisfy) is
// refused and leaves the text as it was.
#pragma once

#include "toolkit/FXWString.h"

class FXTextBuffer {
public:
    static constexpr FXint GAP_GROWTH = 80;
    // The longest text: its capacity, the growth included, still fits an int32 and its size in
    // bytes a size_t on 32-bit machines.
    static constexpr FXint MAX_LENGTH = 0x3FFFFFFF - 2 * GAP_GROWTH;

    // GAP_GROWTH units, all gap.
    FXTextBuffer();
    ~FXTextBuffer();
    FXTextBuffer(const FXTextBuffer&) = delete;
    FXTextBuffer& operator=(const FXTextBuffer&) = delete;

    FXint length() const { return length_; }
    FXint gapStart() const { return gapStart_; }
    FXint gapEnd() const { return gapEnd_; }
    FXint capacity() const { return length_ + (gapEnd_ - gapStart_); }

    // The unit at pos; 0 outside the text.
    UChar at(FXint pos) const {
        if (pos < 0 || pos >= length_) return 0;
        return buffer_[pos < gapStart_ ? pos : pos + (gapEnd_ - gapStart_)];
    }
    // Overwrites the unit at pos; nothing outside the text.
    void set(FXint pos, UChar ch);

    // Moves the gap to pos (clamped); the gap keeps its size.
    void moveGap(FXint pos);
    // Makes the gap at least sz units (by sz + GAP_GROWTH when it grows); FALSE when the text
    // would become too long or memory ran out, with nothing changed.
    FXbool sizeGap(FXint sz);
    // Moves the gap to the end, so that the text is one run of units from data().
    void squeezeGap();
    const UChar* data() const { return buffer_; }

    // Replaces del units at pos by n units of ins (the range clamped into the text); FALSE with the
    // text unchanged when it cannot grow.
    FXbool replace(FXint pos, FXint del, const UChar* ins, FXint n);
    // The whole text replaced; the gap (GAP_GROWTH units) after it.
    FXbool assign(const UChar* text, FXint n);
    // The n units from pos (clamped), read across the gap.
    FXWString extract(FXint pos, FXint n) const;

    // The capacity a buffer of that length needs for a gap of at least request units: length +
    // request + GAP_GROWTH; -1 when that text could not be held.
    static FXlong grownCapacity(FXlong length, FXlong request);

private:
    UChar* buffer_ = nullptr;
    FXint length_ = 0;
    FXint gapStart_ = 0;
    FXint gapEnd_ = 0;
};
