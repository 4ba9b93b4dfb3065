/*
 * Keeps a stream's bytes in one block of memory, either owned (freed here, and grown as saving
 * needs) or lent by the caller (neither freed nor resized). Opening allocates or adopts the block,
 * saving and loading work at position_ inside it, and closing lets it go, so bytes that must
 * outlive the stream have to be taken with takeBuffer before close. Once an error status is set,
 * saves and loads touch no more bytes.
 */
#include "toolkit/FXStream.h"

#include "toolkit/fxutils.h"

#include <cstring>

FXMemoryStream::FXMemoryStream(const FXObject* container) : FXStream(container) {}

FXMemoryStream::~FXMemoryStream() {
    release();
}

void FXMemoryStream::release() {
    if (owns_) fxfree(&buffer_);
    buffer_ = nullptr;
    space_ = 0;
    owns_ = FALSE;
}

FXbool FXMemoryStream::open(FXStreamDirection direction) {
    return open(direction, nullptr, 1);
}

FXbool FXMemoryStream::open(FXStreamDirection direction, FXuchar* data, FXulong size) {
    if (FXStream::direction() != FXStreamDead) fxerror("FXStream::open: stream is already open.\n");
    release();
    if (data) {
        buffer_ = data;
        space_ = size;
        owns_ = FALSE;
    } else {
        // A size of zero still gets one byte, so the stream has a real block to grow from.
        if (size == 0) size = 1;
        // FXulong can be wider than size_t, so the range test comes before the cast that could cut
        // the size short.
        if (size > SIZE_MAX || !fxcalloc(&buffer_, size_t(size))) {
            setOpenFailure(FXStreamAlloc);
            return FALSE;
        }
        space_ = size;
        owns_ = TRUE;
    }
    return FXStream::open(direction);
}

FXbool FXMemoryStream::close() {
    release();
    return FXStream::close();
}

FXlong FXMemoryStream::remaining() const {
    if (FXStream::direction() != FXStreamLoad) return -1;
    // setSpace can shrink the block below position_, hence 0 rather than a negative count.
    return position_ < FXlong(space_) ? FXlong(space_) - position_ : 0;
}

// With buffer_ and owns_ cleared, a later release finds nothing to free; the block is the caller's
// from here on.
void FXMemoryStream::takeBuffer(FXuchar*& data, FXulong& size) {
    data = buffer_;
    size = space_;
    buffer_ = nullptr;
    space_ = 0;
    owns_ = FALSE;
}

// The block will end in fxfree, so it must come from a matching allocator.
void FXMemoryStream::giveBuffer(FXuchar* data, FXulong size) {
    if (!data) fxerror("FXMemoryStream::giveBuffer: NULL buffer argument.\n");
    release();
    buffer_ = data;
    space_ = size;
    owns_ = TRUE;
}

// Size 0 keeps one byte allocated while space_ says 0. On failure space_ keeps its old value.
FXbool FXMemoryStream::resizeOwned(FXulong size) {
    if (size > SIZE_MAX || !fxresize(&buffer_, size_t(size ? size : 1))) {
        setError(FXStreamAlloc);
        return FALSE;
    }
    space_ = size;
    return TRUE;
}

void FXMemoryStream::setSpace(FXulong size) {
    if (!owns_) fxerror("FXMemoryStream::setSpace: cannot resize non-owned data buffer.\n");
    if (size != space_) resizeOwned(size);
}

FXbool FXMemoryStream::position(FXlong offset) {
    if (FXStream::direction() == FXStreamDead) fxerror("FXMemoryStream::position: stream is not open.\n");
    if (status() != FXStreamOK || offset < 0) return FALSE;
    // With space_ 8, offset 8 is accepted as it is; offset 9 ends a load with FXStreamEnd but
    // grows an owned save block to 9.
    if (FXulong(offset) > space_) {
        if (FXStream::direction() == FXStreamLoad) {
            setError(FXStreamEnd);
            return FALSE;
        }
        if (!owns_) {
            setError(FXStreamFull);
            return FALSE;
        }
        if (!resizeOwned(FXulong(offset))) return FALSE;
    }
    position_ = offset;
    return TRUE;
}

void FXMemoryStream::saveItems(const void* bytes, FXuint count) {
    if (FXStream::direction() != FXStreamSave) fxerror("FXMemoryStream::saveItems: wrong stream direction.\n");
    if (status() != FXStreamOK || count == 0) return;
    // Growth is exact: position_ 6 and count 4 give end 10, so a space_ of 8 becomes 10. Unlike
    // saveByte, this leaves position_ alone.
    FXulong end = FXulong(position_) + count;
    if (end > space_) {
        if (!owns_) {
            setError(FXStreamFull);
            return;
        }
        if (!resizeOwned(end)) return;
    }
    std::memcpy(buffer_ + position_, bytes, count);
}

void FXMemoryStream::loadItems(void* bytes, FXuint count) {
    if (FXStream::direction() != FXStreamLoad) fxerror("FXMemoryStream::loadItems: wrong stream direction.\n");
    if (status() != FXStreamOK || count == 0) return;
    // All or nothing: with 3 bytes left, a request for 4 copies none.
    if (FXulong(position_) + count > space_) {
        setError(FXStreamEnd);
        return;
    }
    std::memcpy(bytes, buffer_ + position_, count);
}

void FXMemoryStream::saveByte(FXuchar byte) {
    if (FXStream::direction() != FXStreamSave) fxerror("FXMemoryStream::saveItems: wrong stream direction.\n");
    if (status() != FXStreamOK) {
        position_ += 1;
        return;
    }
    if (FXulong(position_) >= space_) {
        if (!owns_) {
            setError(FXStreamFull);
            return;
        }
        if (!resizeOwned(FXulong(position_) + 1)) return;
    }
    buffer_[position_] = byte;
    position_ += 1;
}

void FXMemoryStream::loadByte(FXuchar& byte) {
    if (FXStream::direction() != FXStreamLoad) fxerror("FXMemoryStream::loadItems: wrong stream direction.\n");
    if (status() != FXStreamOK) {
        position_ += 1;
        return;
    }
    if (FXulong(position_) >= space_) {
        setError(FXStreamEnd);
        return;
    }
    byte = buffer_[position_];
    position_ += 1;
}
