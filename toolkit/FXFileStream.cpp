/*
 * Carries the toolkit's stream interface over a stdio FILE. Opening picks a reader or writer by
 * direction, and the base class keeps that direction and the status. Item and byte transfers check
 * the direction first, then touch the file only while the status is FXStreamOK, so after a
 * recorded error they move no more data. Closing flushes what stdio still buffers, so a save is
 * known to have succeeded only after close.
 */
#include "toolkit/FXStream.h"

#include "toolkit/fxutils.h"
#include "toolkit/fxwsyscalls.h"

#include "files/regular_input.h"

#include <sys/stat.h>

FXFileStream::FXFileStream(const FXObject* container) : FXStream(container) {}

// The result of fclose is dropped here, so a caller that must know whether the last bytes were
// written calls close first.
FXFileStream::~FXFileStream() {
    if (file_) std::fclose(file_);
}

FXbool FXFileStream::open(const FXWString& filename, FXStreamDirection direction) {
    if (FXStream::direction() != FXStreamDead) fxerror("FXFileStream::open: stream is already open.\n");
    // Loaded only from a regular file of a sane size (never waiting on a FIFO); saved only where no
    // link or folder another user controls leads, and never into a FIFO or device.
    FILE* file = direction == FXStreamLoad ? fxwfopen_input(filename, FXlong(INPUT_LIMIT_STREAM))
                                           : fxwfopen_output(filename);
    if (!file) {
        setOpenFailure(direction == FXStreamLoad ? FXStreamNoRead : FXStreamNoWrite);
        return FALSE;
    }
    // The member is set only once the base has opened too; until then the FILE is local and must
    // be closed here on failure.
    if (!FXStream::open(direction)) {
        std::fclose(file);
        return FALSE;
    }
    file_ = file;
    return TRUE;
}

FXbool FXFileStream::close() {
    if (file_) {
        // A write that only fails when the buffer is flushed is still a failed write.
        if (std::fclose(file_) != 0 && FXStream::direction() == FXStreamSave) setError(FXStreamFull);
        // fclose releases the FILE even when it fails, so the pointer is cleared either way and
        // the destructor cannot close it twice.
        file_ = nullptr;
    }
    return FXStream::close();
}

FXbool FXFileStream::position(FXlong offset) {
    if (FXStream::direction() == FXStreamDead) fxerror("FXFileStream::position: stream is not open.\n");
    if (status() != FXStreamOK || offset < 0) return FALSE;
    // Seeking past the end succeeds: offset 500 in a 100-byte file returns TRUE, and the next read
    // reports FXStreamEnd.
    if (fseeko(file_, off_t(offset), SEEK_SET) != 0) {
        setError(FXStream::direction() == FXStreamSave ? FXStreamFull : FXStreamEnd);
        return FALSE;
    }
    position_ = FXlong(ftello(file_));
    return TRUE;
}

FXlong FXFileStream::remaining() const {
    if (!file_ || FXStream::direction() != FXStreamLoad) return -1;
    struct stat info;
    off_t at = ftello(file_);
    // Not a regular file (a pipe): the size cannot be known ahead.
    if (at < 0 || fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    // With 1000 bytes and the position at 400 this gives 600; at 1200 it gives 0, since -1 is kept
    // for an unknown size.
    return info.st_size > at ? FXlong(info.st_size - at) : 0;
}

void FXFileStream::saveItems(const void* bytes, FXuint count) {
    if (FXStream::direction() != FXStreamSave) fxerror("FXFileStream::saveItems: wrong stream direction.\n");
    if (status() != FXStreamOK || count == 0) return;
    if (std::fwrite(bytes, 1, count, file_) != count) setError(FXStreamFull);
}

void FXFileStream::loadItems(void* bytes, FXuint count) {
    if (FXStream::direction() != FXStreamLoad) fxerror("FXFileStream::loadItems: wrong stream direction.\n");
    if (status() != FXStreamOK || count == 0) return;
    // With an item size of 1 the result counts bytes, so a short read shows as a smaller number.
    if (std::fread(bytes, 1, count, file_) != count) setError(FXStreamEnd);
}

void FXFileStream::saveByte(FXuchar byte) {
    if (FXStream::direction() != FXStreamSave) fxerror("FXFileStream::saveItems: wrong stream direction.\n");
    if (status() == FXStreamOK && std::putc(byte, file_) == EOF) setError(FXStreamFull);
    position_ += 1;
}

void FXFileStream::loadByte(FXuchar& byte) {
    if (FXStream::direction() != FXStreamLoad) fxerror("FXFileStream::loadItems: wrong stream direction.\n");
    if (status() == FXStreamOK) {
        // Kept as an int so that the byte 255 stays distinct from EOF; at the end the caller's
        // byte is left unchanged.
        int c = std::getc(file_);
        if (c == EOF) setError(FXStreamEnd);
        else byte = FXuchar(c);
    }
    position_ += 1;
}
