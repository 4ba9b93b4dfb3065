// FXStream: the toolkit's binary serialisation. Values go out in the machine's own byte order and
// are swapped on load when the stream says so; objects go out by class name, each one once, later
// references to it as its number in the stream.
//
// FXStream itself moves no bytes: FXFileStream moves them to and from a file, FXMemoryStream to
// and from a memory buffer.
//
// What is loaded is untrusted: a count or length read from a stream is checked with loadable()
// against the bytes that remain before it sizes anything, and loadObject makes only objects of
// classes that declared themselves loadable (FXLOADABLE), never any registered class by name.
#pragma once

#include "toolkit/FXObject.h"
#include "toolkit/FXWString.h"
#include "toolkit/fxtypes.h"

#include <cstdio>

enum FXStreamDirection : FXuint {
    FXStreamDead = 0,
    FXStreamSave = 1,
    FXStreamLoad = 2,
};

enum FXStreamStatus : FXuint {
    FXStreamOK = 0,
    FXStreamEnd = 1,     // no more data to load
    FXStreamFull = 2,    // no room, or a write failed
    FXStreamNoWrite = 3, // the file cannot be opened for writing
    FXStreamNoRead = 4,  // the file cannot be opened for reading
    FXStreamFormat = 5,  // the data is not what it claims to be
    FXStreamUnknown = 6, // an object of a class that may not be loaded
    FXStreamAlloc = 7,   // out of memory
};

class FXStream {
public:
    // The container (may be null) is object 0 of every opening.
    explicit FXStream(const FXObject* container = nullptr);
    virtual ~FXStream();
    FXStream(const FXStream&) = delete;
    FXStream& operator=(const FXStream&) = delete;

    FXbool open(FXStreamDirection direction);
    virtual FXbool close();

    FXStreamStatus status() const { return status_; }
    FXStreamDirection direction() const { return direction_; }
    const FXObject* container() const { return container_; }
    // Sets the status only while it is OK: the first failure wins.
    void setError(FXStreamStatus code);
    FXbool swapBytes() const { return swap_; }
    void swapBytes(FXbool swap) { swap_ = swap; }

    FXlong position() const { return position_; }
    virtual FXbool position(FXlong offset);

    // Bytes that can still be loaded; -1 when the stream cannot tell.
    virtual FXlong remaining() const { return -1; }
    // Whether count items of width bytes can still be loaded: FALSE, and the format status, when
    // the product overflows or exceeds what remains. Loaders call it before sizing anything by a
    // count they read.
    FXbool loadable(FXulong count, FXulong width);

    FXStream& operator<<(FXuchar v);
    FXStream& operator<<(FXchar v);
    FXStream& operator<<(FXushort v);
    FXStream& operator<<(FXshort v);
    FXStream& operator<<(FXuint v);
    FXStream& operator<<(FXint v);
    FXStream& operator<<(FXfloat v);
    FXStream& operator<<(FXdouble v);
    FXStream& operator<<(FXlong v);
    FXStream& operator<<(FXulong v);

    FXStream& operator>>(FXuchar& v);
    FXStream& operator>>(FXchar& v);
    FXStream& operator>>(FXushort& v);
    FXStream& operator>>(FXshort& v);
    FXStream& operator>>(FXuint& v);
    FXStream& operator>>(FXint& v);
    FXStream& operator>>(FXfloat& v);
    FXStream& operator>>(FXdouble& v);
    FXStream& operator>>(FXlong& v);
    FXStream& operator>>(FXulong& v);

    FXStream& save(const FXuchar* p, FXuint n);
    FXStream& save(const FXchar* p, FXuint n);
    FXStream& save(const FXushort* p, FXuint n);
    FXStream& save(const FXshort* p, FXuint n);
    FXStream& save(const FXuint* p, FXuint n);
    FXStream& save(const FXint* p, FXuint n);
    FXStream& save(const FXfloat* p, FXuint n);
    FXStream& save(const FXdouble* p, FXuint n);
    FXStream& save(const FXlong* p, FXuint n);
    FXStream& save(const FXulong* p, FXuint n);

    FXStream& load(FXuchar* p, FXuint n);
    FXStream& load(FXchar* p, FXuint n);
    FXStream& load(FXushort* p, FXuint n);
    FXStream& load(FXshort* p, FXuint n);
    FXStream& load(FXuint* p, FXuint n);
    FXStream& load(FXint* p, FXuint n);
    FXStream& load(FXfloat* p, FXuint n);
    FXStream& load(FXdouble* p, FXuint n);
    FXStream& load(FXlong* p, FXuint n);
    FXStream& load(FXulong* p, FXuint n);

    // An object, a reference to one written before, or null.
    FXStream& saveObject(const FXObject* object);
    // The object, or null (also when the stream fails); a new object belongs to the caller.
    FXStream& loadObject(FXObject*& object);
    template <typename T> FXStream& loadObject(T*& object) {
        FXObject* loaded = nullptr;
        loadObject(loaded);
        object = dynamic_cast<T*>(loaded);
        if (loaded && !object) {
            // Of a class other than the caller expects: the stream lies about its contents.
            delete loaded;
            setError(FXStreamFormat);
        }
        return *this;
    }

    // Enters a class among those loadObject may make; FXLOADABLE does it before main.
    static void allowLoading(const FXMetaClass* record);
    static FXbool isLoadable(const FXMetaClass* record);

protected:
    virtual void saveItems(const void* bytes, FXuint count);
    virtual void loadItems(void* bytes, FXuint count);
    virtual void saveByte(FXuchar byte);
    virtual void loadByte(FXuchar& byte);
    // For an opening that fails before the stream opens: the status of that attempt.
    void setOpenFailure(FXStreamStatus code) { status_ = code; }

    FXlong position_ = 0;

private:
    struct TableEntry {
        FXint index;
        const FXObject* object;
    };
    template <typename T> FXStream& saveValues(const T* p, FXuint n);
    template <typename T> FXStream& loadValues(T* p, FXuint n);
    FXuint hashSlot(const FXObject* object) const;
    FXbool growTable();
    void enterSaved(const FXObject* object, FXint index);

    TableEntry* table_ = nullptr;
    FXuint tableSize_ = 0;
    FXuint sizeHint_ = 32;
    FXuint objectCount_ = 0;
    FXbool swap_ = FALSE;
    const FXObject* container_;
    FXStreamDirection direction_ = FXStreamDead;
    FXStreamStatus status_ = FXStreamOK;
};

// A stream over a file.
class FXFileStream : public FXStream {
public:
    explicit FXFileStream(const FXObject* container = nullptr);
    ~FXFileStream() override;
    // Loads only a regular file of a sane size and saves only where no link or folder of another
    // user leads (fxwfopen_input / fxwfopen_output); FALSE with status NoRead / NoWrite when the
    // file cannot be opened.
    FXbool open(const FXWString& filename, FXStreamDirection direction);
    FXbool close() override;
    FXbool position(FXlong offset) override;
    using FXStream::position;
    FXlong remaining() const override;

protected:
    void saveItems(const void* bytes, FXuint count) override;
    void loadItems(void* bytes, FXuint count) override;
    void saveByte(FXuchar byte) override;
    void loadByte(FXuchar& byte) override;

private:
    FILE* file_ = nullptr;
};

// A stream over a memory buffer: either the caller's, of a known size, or one the stream owns and
// grows to exactly the bytes written.
class FXMemoryStream : public FXStream {
public:
    explicit FXMemoryStream(const FXObject* container = nullptr);
    ~FXMemoryStream() override;
    // A buffer of its own that starts with 1 zeroed byte and grows as bytes are saved.
    FXbool open(FXStreamDirection direction);
    // The caller's buffer of size bytes (not owned); with a null buffer the stream allocates size
    // zeroed bytes (1 when size is 0) of its own. A caller's buffer always has a size, so neither
    // saving nor loading can run past it.
    FXbool open(FXStreamDirection direction, FXuchar* data, FXulong size);
    FXbool close() override;
    FXbool position(FXlong offset) override;
    using FXStream::position;
    FXlong remaining() const override;

    // Hands the buffer and its size over; the stream then holds none.
    void takeBuffer(FXuchar*& data, FXulong& size);
    // Adopts a buffer from fxmalloc as its own, freeing the one it owned.
    void giveBuffer(FXuchar* data, FXulong size);
    // Resizes the stream's own buffer to exactly size bytes.
    void setSpace(FXulong size);
    FXulong getSpace() const { return space_; }

protected:
    void saveItems(const void* bytes, FXuint count) override;
    void loadItems(void* bytes, FXuint count) override;
    void saveByte(FXuchar byte) override;
    void loadByte(FXuchar& byte) override;

private:
    void release();
    FXbool resizeOwned(FXulong size);

    FXuchar* buffer_ = nullptr;
    FXulong space_ = 0;
    FXbool owns_ = FALSE;
};

// Strings: the length in units (4 bytes), then the units.
FXStream& operator<<(FXStream& store, const FXWString& text);
FXStream& operator>>(FXStream& store, FXWString& text);

// At namespace scope in a class's source file: objects of the class may be made by loadObject.
#define FXLOADABLE(classname)                                                                                \
    namespace {                                                                                              \
    [[maybe_unused]] const bool classname##_loadable = (FXStream::allowLoading(&classname::metaClass), true); \
    }
