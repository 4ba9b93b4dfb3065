/*
 * Keeps a text in one block with a movable gap and makes each edit by adjusting that gap. An edit
 * first gets enough room, then brings the gap to the place, and then shifts gapStart_ and gapEnd_
 * over the units added and removed. Sizes pass through grownCapacity before memory is asked for,
 * so a refused edit returns FALSE before any unit has moved. Growing may move the block, so a
 * pointer from data() holds only until the next edit.
 */
#include "toolkit/FXTextBuffer.h"

#include "toolkit/fxutils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

FXTextBuffer::FXTextBuffer() {
    if (fxcalloc(reinterpret_cast<void**>(&buffer_), sizeof(UChar) * GAP_GROWTH)) gapEnd_ = GAP_GROWTH;
}

FXTextBuffer::~FXTextBuffer() {
    fxfree(reinterpret_cast<void**>(&buffer_));
}

FXlong FXTextBuffer::grownCapacity(FXlong length, FXlong request) {
    if (length < 0 || request < 0) return -1;
    FXlong capacity = length + request + GAP_GROWTH;
    if (length + request > MAX_LENGTH) return -1;
    if (FXulong(capacity) > SIZE_MAX / sizeof(UChar)) return -1;
    return capacity;
}

void FXTextBuffer::set(FXint pos, UChar ch) {
    if (pos < 0 || pos >= length_) return;
    buffer_[pos < gapStart_ ? pos : pos + (gapEnd_ - gapStart_)] = ch;
}

void FXTextBuffer::moveGap(FXint pos) {
    pos = std::clamp(pos, 0, length_);
    if (gapStart_ < pos) {
        FXint n = pos - gapStart_;
        std::memmove(buffer_ + gapStart_, buffer_ + gapEnd_, sizeof(UChar) * n);
        gapStart_ += n;
        gapEnd_ += n;
    } else if (pos < gapStart_) {
        FXint n = gapStart_ - pos;
        std::memmove(buffer_ + gapEnd_ - n, buffer_ + pos, sizeof(UChar) * n);
        gapStart_ -= n;
        gapEnd_ -= n;
    }
}

FXbool FXTextBuffer::sizeGap(FXint sz) {
    // A request equal to the gap grows it too, so an insertion never uses it up: 80 units into an
    // empty buffer with a gap of 80 make the capacity 160 and leave 80 free.
    if (sz < gapEnd_ - gapStart_) return TRUE;
    FXlong capacity = grownCapacity(length_, sz);
    if (capacity < 0) return FALSE;
    const FXint oldCapacity = this->capacity();
    if (!fxresize(reinterpret_cast<void**>(&buffer_), sizeof(UChar) * size_t(capacity))) return FALSE;
    // The units after the gap go to the new end.
    const FXint after = oldCapacity - gapEnd_;
    std::memmove(buffer_ + capacity - after, buffer_ + gapEnd_, sizeof(UChar) * after);
    gapEnd_ = FXint(capacity) - after;
    return TRUE;
}

void FXTextBuffer::squeezeGap() {
    moveGap(length_);
}

FXbool FXTextBuffer::replace(FXint pos, FXint del, const UChar* ins, FXint n) {
    pos = std::clamp(pos, 0, length_);
    del = std::clamp(del, 0, length_ - pos);
    n = ins ? std::max(n, 0) : 0;
    if (!sizeGap(n - del)) return FALSE;
    moveGap(pos);
    // The copy may run past gapEnd_, but only over units being deleted: the gap holds at least n -
    // del, so gap and deleted units together hold n. The source must lie outside this buffer,
    // which sizeGap may have moved.
    if (n > 0) std::memcpy(buffer_ + gapStart_, ins, sizeof(UChar) * n);
    gapEnd_ += del;
    gapStart_ += n;
    length_ += n - del;
    return TRUE;
}

FXbool FXTextBuffer::assign(const UChar* text, FXint n) {
    n = text ? std::max(n, 0) : 0;
    FXlong capacity = grownCapacity(n, 0);
    if (capacity < 0) return FALSE;
    if (!fxresize(reinterpret_cast<void**>(&buffer_), sizeof(UChar) * size_t(capacity))) return FALSE;
    if (n > 0) std::memcpy(buffer_, text, sizeof(UChar) * n);
    length_ = n;
    gapStart_ = n;
    gapEnd_ = FXint(capacity);
    return TRUE;
}

FXWString FXTextBuffer::extract(FXint pos, FXint n) const {
    pos = std::clamp(pos, 0, length_);
    n = std::clamp(n, 0, length_ - pos);
    FXWString out;
    if (n == 0) return out;
    const FXint end = pos + n;
    if (end <= gapStart_) {
        out.setTo(buffer_ + pos, n);
    } else if (pos >= gapStart_) {
        out.setTo(buffer_ + pos + (gapEnd_ - gapStart_), n);
    } else {
        out.setTo(buffer_ + pos, gapStart_ - pos);
        out.append(buffer_ + gapEnd_, end - gapStart_);
    }
    return out;
}
