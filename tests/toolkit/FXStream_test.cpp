// Streams: typed values in both byte orders, objects by class name with back-references, the
// memory and file streams' limits, and streams that are cut short or lie about what they hold.
#include "toolkit/FXDict.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxfilematch.h"
#include "toolkit/fxutils.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

// Runs the given writer on a growing memory stream and returns just the bytes it wrote. A
// container, when given, is known to the stream from the start as object 0, so saving it yields a
// reference and not a copy.
std::vector<FXuchar> saved_bytes(const std::function<void(FXStream&)>& write, const FXObject* container = nullptr) {
    FXMemoryStream out(container);
    EXPECT_TRUE(out.open(FXStreamSave));
    write(out);
    FXuchar* data = nullptr;
    FXulong size = 0;
    // The position is read before takeBuffer hands the block over. The copy below is bounded by
    // both numbers, and the block belongs to this function from then on, hence the fxfree.
    FXlong used = out.position();
    out.takeBuffer(data, size);
    EXPECT_TRUE(out.close());
    std::vector<FXuchar> bytes(data, data + std::min<FXulong>(size, FXulong(used)));
    fxfree(&data);
    return bytes;
}

// A loadable class with a member of its own and a pointer to another object.
class TestNode : public FXObject {
    FXDECLARE(TestNode)
public:
    FXint value = 0;
    // Not owned: no destructor deletes it, so a test that loads nodes has to delete each of them
    // itself. That also lets two nodes point at each other.
    FXObject* other = nullptr;
    // saveObject writes the other node in full, nested inside this one, unless the stream has met
    // it before. A cycle ends because a node is entered in the stream's table before its own save
    // runs. load must read the members in the same order.
    void save(FXStream& store) const override { store << value, store.saveObject(other); }
    void load(FXStream& store) override { store >> value, store.loadObject(other); }
};
FXIMPLEMENT(TestNode, FXObject, nullptr, 0)
FXLOADABLE(TestNode)

// Registered, with a factory, but not loadable.
class TestPrivate : public FXObject {
    FXDECLARE(TestPrivate)
};
FXIMPLEMENT(TestPrivate, FXObject, nullptr, 0)

// The dictionary a stream holds, or null; the stream must load without fault.
FXDict* load_dict(std::vector<FXuchar>& bytes) {
    FXMemoryStream in;
    in.open(FXStreamLoad, bytes.data(), bytes.size());
    FXDict* dict = nullptr;
    // The loaded dictionary belongs to the caller, which deletes it after its checks.
    in.loadObject(dict);
    EXPECT_TRUE(in.close());
    return dict;
}

} // namespace

TEST(FXStream, SavesInMachineOrderAndSwapsOnLoad) {
    std::vector<FXuchar> bytes = saved_bytes([](FXStream& s) { s << FXuint(0x01020304); });
    // The expected bytes are those of a little-endian machine: the low byte 0x04 comes first. Read
    // back with swapping on, the same four bytes give 0x04030201.
    EXPECT_EQ(bytes, (std::vector<FXuchar>{4, 3, 2, 1}));
    FXMemoryStream in;
    in.open(FXStreamLoad, bytes.data(), bytes.size());
    in.swapBytes(TRUE);
    FXuint v = 0;
    in >> v;
    EXPECT_EQ(v, 0x04030201u);
    EXPECT_TRUE(in.close());
}

// Every scalar and array type, loaded as saved and byte-swapped.
template <typename T> void round_trip(T value) {
    // Only the two outer elements are compared after loading. The last one would come back wrong
    // if the array were read with a wrong stride or swapped as one block.
    T array[3] = {value, T(0), value};
    std::vector<FXuchar> bytes = saved_bytes([&](FXStream& s) {
        s << value;
        s.save(array, 3);
    });
    // One scalar and three array elements with no padding or count between them, so 32 bytes for
    // FXdouble. A wrong size ends the test here, before anything is loaded from it.
    ASSERT_EQ(bytes.size(), 4 * sizeof(T));
    for (FXbool swap : {FXbool(FALSE), FXbool(TRUE)}) {
        FXMemoryStream in;
        in.open(FXStreamLoad, bytes.data(), bytes.size());
        in.swapBytes(swap);
        T scalar{};
        T loaded[3] = {};
        in >> scalar;
        in.load(loaded, 3);
        EXPECT_EQ(in.position(), FXlong(4 * sizeof(T)));
        EXPECT_TRUE(in.close());
        T expected = value;
        // Single bytes have no order to swap. For wider types the expected value is built by
        // reversing the raw bytes, so 0xBEEF has to load as 0xEFBE.
        if (swap && sizeof(T) > 1) {
            unsigned char raw[sizeof(T)];
            std::memcpy(raw, &value, sizeof(T));
            std::reverse(raw, raw + sizeof(T));
            std::memcpy(&expected, raw, sizeof(T));
        }
        // Bit patterns are compared instead of values, because a floating-point number with
        // reversed bytes can be a NaN, which is unequal even to itself.
        EXPECT_EQ(std::memcmp(&scalar, &expected, sizeof(T)), 0) << sizeof(T) << " swap " << int(swap);
        EXPECT_EQ(std::memcmp(&loaded[0], &expected, sizeof(T)), 0);
        EXPECT_EQ(std::memcmp(&loaded[2], &expected, sizeof(T)), 0);
    }
}

TEST(FXStream, EveryTypeRoundTripsInBothByteOrders) {
    round_trip<FXuchar>(0xA5);
    round_trip<FXchar>(-3);
    round_trip<FXushort>(0xBEEF);
    round_trip<FXshort>(-12345);
    round_trip<FXuint>(0xDEADBEEF);
    round_trip<FXint>(-123456789);
    round_trip<FXfloat>(1.5f);
    round_trip<FXdouble>(-2.25e300);
    round_trip<FXlong>(-0x0123456789ABCDEFll);
    round_trip<FXulong>(0xFEDCBA9876543210ull);
}

TEST(FXStream, StringsAndCharsetsRoundTrip) {
    FXWString text(u"Grüße \U0001F600");
    FXCharset set(FXWString(L" \t.,;"));
    std::vector<FXuchar> bytes = saved_bytes([&](FXStream& s) { s << text << FXWString() << set; });
    // Each string is a 4-byte length and two bytes per unit; the charset takes 32 bytes. The emoji
    // is a surrogate pair, so the text has 8 units and the total is 4 + 16 + 4 + 32 = 56.
    EXPECT_EQ(bytes.size(), 4 + 2u * text.length() + 4 + 32);
    FXMemoryStream in;
    in.open(FXStreamLoad, bytes.data(), bytes.size());
    // Both strings start with other text, so the empty one shows that loading replaces what was
    // there and does not merely append nothing.
    FXWString a(u"old"), b(u"old");
    FXCharset loaded;
    in >> a >> b >> loaded;
    EXPECT_TRUE(in.close());
    EXPECT_EQ(a, text);
    EXPECT_TRUE(b.isEmpty());
    // A charset keeps no order of insertion: converted back, it lists its characters by code, so
    // the tab (9) now comes before the space (32), and the comma before the full stop.
    EXPECT_EQ(FXWString(loaded), FXWString(L"\t ,.;"));
}

TEST(FXStream, ObjectsGoOnceAndComeBackAsReferences) {
    FXObject container;
    TestNode first, second;
    first.value = 7;
    first.other = &second;
    second.value = 9;
    second.other = &first;
    std::vector<FXuchar> bytes = saved_bytes(
        [&](FXStream& s) {
            s.saveObject(&first);
            s.saveObject(&first);
            s.saveObject(nullptr);
            s.saveObject(&container);
        },
        &container);
    // Tag, 0, "TestNode\0", value, then the second node in full, then its back-reference to the
    // first (index 1: the container is 0).
    ASSERT_GE(bytes.size(), 4u);
    // The tag of a first occurrence is the length of the class name with its NUL, here 8 + 1. The
    // high bit is set only in the references checked below.
    FXuint tag;
    std::memcpy(&tag, bytes.data(), 4);
    EXPECT_EQ(tag, 9u);
    // The bytes of one node up to its pointer: tag, zero word, name and value, 21 in all. The
    // second node starts where the first one's pointer would be, so the innermost pointer lies at
    // offset 42.
    const size_t one = 4 + 4 + 9 + 4;
    FXuint back;
    // Offset 42 is not a multiple of four, so the word is copied out and not read through a cast
    // pointer.
    std::memcpy(&back, bytes.data() + 2 * one, 4);
    EXPECT_EQ(back, 0x80000001u);
    std::memcpy(&back, bytes.data() + 2 * one + 4, 4);
    EXPECT_EQ(back, 0x80000001u);
    // Four words follow the two nodes: the second node's reference to the first, the repeated
    // first, the null and the container. That makes 42 + 16 = 58 bytes.
    ASSERT_EQ(bytes.size(), 2 * one + 16);

    // The loading stream needs a container as well, because reference 0 is resolved to whatever
    // object it was given here.
    FXMemoryStream in(&container);
    in.open(FXStreamLoad, bytes.data(), bytes.size());
    TestNode* a = nullptr;
    // The starting values are the opposite of the expected ones, so a load that left its pointer
    // untouched would be noticed.
    FXObject *again = nullptr, *none = &container, *self = nullptr;
    in.loadObject(a).loadObject(again).loadObject(none).loadObject(self);
    EXPECT_TRUE(in.close());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value, 7);
    auto* b = dynamic_cast<TestNode*>(a->other);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->value, 9);
    EXPECT_EQ(b->other, a);
    EXPECT_EQ(again, a);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(self, &container);
    // Loading made just these two objects. The pointers again and self are aliases of a and of the
    // local container and must not be deleted.
    delete b;
    delete a;
}

TEST(FXStream, MakesOnlyLoadableClasses) {
    TestPrivate hidden;
    // Saving accepts a class that cannot be loaded; the refusal comes from the loading side. The
    // integer behind the object shows what later reads do after that error.
    std::vector<FXuchar> bytes = saved_bytes([&](FXStream& s) { s.saveObject(&hidden) << FXint(5); });
    FXMemoryStream in;
    in.open(FXStreamLoad, bytes.data(), bytes.size());
    // Starts at a live object to show that a failed load sets the pointer to null. In the same way
    // after starts at 1 and must become 0, although a 5 was saved.
    FXObject* made = &hidden;
    FXint after = 1;
    in.loadObject(made) >> after;
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(in.status(), FXStreamUnknown);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(in.close());
}

namespace {

// One damaged stream and the status that loading an object from it must leave; the text names the
// case when a check fails.
struct lying_case {
    const char* what;
    std::vector<FXuchar> bytes;
    FXStreamStatus status;
};

// Builds the words byte by byte, low byte first, whatever the machine's own order. The tail has an
// explicit size because some names carry a NUL inside or lack the one at the end.
std::vector<FXuchar> le32(std::initializer_list<FXuint> words, const char* tail = nullptr, size_t tail_size = 0) {
    std::vector<FXuchar> out;
    for (FXuint w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(FXuchar(w >> (8 * i)));
    if (tail) out.insert(out.end(), tail, tail + tail_size);
    return out;
}

// A first occurrence of an FXDict followed by the dictionary's own words.
std::vector<FXuchar> dict_with(std::initializer_list<FXuint> words) {
    // The 7 counts the six letters of the class name and its NUL, as the loader expects the
    // terminator to be part of the name.
    std::vector<FXuchar> out = le32({7, 0}, "FXDict", 7);
    std::vector<FXuchar> rest = le32(words);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// The same with live slots: each hash, then key length 1, mark 1 and the key "A".
std::vector<FXuchar> dict_with_keys(FXuint slots, FXuint entries, std::initializer_list<FXuint> hashes) {
    std::vector<FXuchar> out = dict_with({slots, entries});
    for (FXuint hash : hashes) {
        std::vector<FXuchar> words = le32({hash});
        out.insert(out.end(), words.begin(), words.end());
        // These two hash values mark slots without a key, so nothing but the hash word itself is
        // written for them.
        if (hash == ~0u || hash == ~1u) continue;
        words = le32({1});
        out.insert(out.end(), words.begin(), words.end());
        // The mark is one byte, and the key is one 16-bit unit, low byte first. A live slot
        // therefore takes 4 + 4 + 1 + 2 = 11 bytes.
        out.insert(out.end(), {1, 'A', 0});
    }
    return out;
}

} // namespace

TEST(FXStream, TruncatedAndLyingObjectStreamsFailCleanly) {
    // Two kinds of shortage are told apart. A fixed-size word that is not there gives FXStreamEnd,
    // while a length or count that claims more than the remaining data, such as 2^30 slots with
    // nothing behind them, gives FXStreamFormat.
    const lying_case cases[] = {
        {"empty", {}, FXStreamEnd},
        {"half a tag", {9, 0}, FXStreamEnd},
        {"reference to nothing", le32({0x80000000u}), FXStreamFormat},
        {"reference far ahead", le32({0x80001000u}), FXStreamFormat},
        {"name too long", le32({257, 0}), FXStreamFormat},
        {"name longer than the data", le32({200, 0}, "FXDict", 7), FXStreamFormat},
        {"name without its NUL", le32({6, 0}, "FXDict", 6), FXStreamFormat},
        {"NUL inside the name", le32({7, 0}, "FX\0ict", 7), FXStreamFormat},
        {"unknown class", le32({8, 0}, "Nowhere", 8), FXStreamUnknown},
        {"registered but not loadable", le32({12, 0}, "TestPrivate", 12), FXStreamUnknown},
        {"dictionary cut short", dict_with({}), FXStreamEnd},
        {"dictionary of 3 slots", dict_with({3, 0, ~0u, ~0u, ~0u}), FXStreamFormat},
        {"dictionary bigger than the data", dict_with({1u << 30, 0}), FXStreamFormat},
        {"more entries than slots", dict_with({4, 5, ~0u, ~0u, ~0u, ~0u}), FXStreamFormat},
        {"key longer than the data", dict_with({4, 1, 65, 0x7FFFFFFF}), FXStreamFormat},
        {"negative hash", dict_with({4, 1, 0xFFFFFFF0u}), FXStreamFormat},
        {"key under a wrong hash", dict_with_keys(4, 1, {66, ~0u, ~0u, ~0u}), FXStreamFormat},
        {"fewer live slots than claimed", dict_with({4, 2, ~0u, ~0u, ~0u, ~0u}), FXStreamFormat},
        {"every slot live", dict_with_keys(4, 4, {65, 65, 65, 65}), FXStreamFormat},
    };
    // The builder itself makes a dictionary that loads.
    std::vector<FXuchar> good = dict_with_keys(4, 1, {~0u, 65, ~1u, ~0u});
    FXDict* dict = load_dict(good);
    ASSERT_NE(dict, nullptr);
    // Four slots but one entry: the ~1u slot does not count as one. key() takes a slot number, and
    // the only live slot written was number 1.
    EXPECT_EQ(dict->no(), 1);
    EXPECT_EQ(dict->key(1), FXWString(u"A"));
    delete dict;

    for (const lying_case& c : cases) {
        FXMemoryStream in;
        in.open(FXStreamLoad, const_cast<FXuchar*>(c.bytes.data()), c.bytes.size());
        FXObject* made = nullptr;
        in.loadObject(made);
        EXPECT_EQ(in.status(), c.status) << c.what;
        EXPECT_FALSE(in.close()) << c.what;
        // Whatever the failed load left in the pointer is owned here; deleting null does nothing.
        delete made;
    }
}

TEST(FXDict, LoadsWhatItSaved) {
    FXDict dict;
    int value = 0;
    dict.insert(FXWString(u"Colors"), &value, TRUE);
    dict.insert(FXWString(u"font"), &value);
    std::vector<FXuchar> bytes = saved_bytes([&](FXStream& s) { s.saveObject(&dict); });
    FXDict* loaded = load_dict(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->no(), 2);
    // Equal sizes let the loop use one index for both tables. It compares slot by slot, so each
    // key has to come back in the very slot it was saved from.
    EXPECT_EQ(loaded->size(), dict.size());
    for (FXint i = 0; i < dict.size(); ++i) {
        EXPECT_EQ(loaded->key(i), dict.key(i));
        EXPECT_EQ(loaded->mark(i), dict.mark(i));
    }
    // Keys and marks are saved but the stored pointers are not, so find returns null for a key
    // that is present. Inserting "colors" next leaves the count at 2, which shows that the key was
    // matched regardless of case.
    EXPECT_EQ(loaded->find(FXWString(u"COLORS")), nullptr);
    loaded->insert(FXWString(u"colors"), &value);
    EXPECT_EQ(loaded->no(), 2);
    delete loaded;
}

TEST(FXStream, DamagedObjectStreamsLoadSafely) {
    // A valid stream of two dictionaries and strings, then every kind of damage to it.
    FXStringDict first;
    first.insert(FXWString(u"key"), u"value", TRUE);
    first.insert(FXWString(u"other"), u"x");
    FXDict second;
    std::vector<FXuchar> good = saved_bytes([&](FXStream& s) {
        // Saving the first dictionary again puts a back-reference into the stream, so the damage
        // can also hit an object index.
        s.saveObject(&first).saveObject(&second).saveObject(&first) << FXWString(u"tail");
    });
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        std::vector<FXuchar> bytes = good;
        int damage = int(random() % 4);
        // The new size can be 0, which is why the loop below tests for an empty vector: it would
        // otherwise take a remainder by zero.
        if (damage == 0) bytes.resize(random() % bytes.size());
        // Between one and four bytes are overwritten, also after a truncation. Kind 1 writes 0xFF,
        // which makes large counts and negative lengths likely; the other kinds write random
        // bytes.
        for (int i = int(random() % 4) + 1; i > 0 && !bytes.empty(); --i)
            bytes[random() % bytes.size()] = FXuchar(damage == 1 ? 0xFF : random());
        FXMemoryStream in;
        in.open(FXStreamLoad, bytes.data(), bytes.size());
        FXObject *a = nullptr, *b = nullptr, *c = nullptr;
        FXWString tail;
        in.loadObject(a).loadObject(b).loadObject(c) >> tail;
        // The result is ignored because some damage still leaves a valid stream. What counts is
        // that loading and deleting get through.
        in.close();
        // Each object is deleted once, however the references came back.
        if (c != a && c != b) delete c;
        if (b != a) delete b;
        delete a;
    }
}

TEST(FXStream, StringLengthsAreCheckedAgainstTheData) {
    // A negative length, one that needs 6 bytes where 2 follow, and one whose size in bytes does
    // not fit a signed 32-bit integer. In each case the old text must be gone afterwards.
    for (FXint length : {-1, 3, 0x7FFFFFFF}) {
        std::vector<FXuchar> bytes = le32({FXuint(length)}, "ab", 2);
        FXMemoryStream in;
        in.open(FXStreamLoad, bytes.data(), bytes.size());
        FXWString text(u"old");
        in >> text;
        EXPECT_TRUE(text.isEmpty()) << length;
        EXPECT_NE(in.status(), FXStreamOK) << length;
        in.close();
    }
}

TEST(FXStream, ReportsSizeOverflowBeforeAllocation) {
    FXMemoryStream in;
    FXuchar bytes[16] = {};
    in.open(FXStreamLoad, bytes, sizeof bytes);
    EXPECT_TRUE(in.loadable(4, 4));
    // The product is 2^64, which wraps to 0 in 64 bits and would seem to fit the 16 bytes. The
    // call before it asks for exactly those 16 and passes.
    EXPECT_FALSE(in.loadable(0x100000000ull, 0x100000000ull));
    EXPECT_EQ(in.status(), FXStreamFormat);
    in.close();
}

TEST(FXMemoryStream, CallersBuffersHaveLimits) {
    FXuchar three[3] = {1, 2, 3};
    FXMemoryStream in;
    in.open(FXStreamLoad, three, 3);
    FXushort v = 0;
    in >> v;
    // Two of the three bytes are used and the status is still good. The next read finds one byte
    // where it needs two, and must give 0 and not a half-filled value.
    EXPECT_EQ(in.status(), FXStreamOK);
    in >> v;
    EXPECT_EQ(in.status(), FXStreamEnd);
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(in.close());

    FXuchar four[4] = {};
    FXMemoryStream out;
    out.open(FXStreamSave, four, 4);
    out << FXuint(0x11223344);
    // Filling the buffer to its last byte is no error; only the byte after it is. The first value
    // stays in place, its low byte 0x44 in front.
    EXPECT_EQ(out.status(), FXStreamOK);
    out << FXuchar(5);
    EXPECT_EQ(out.status(), FXStreamFull);
    EXPECT_EQ(four[0], 0x44);
    EXPECT_FALSE(out.close());
}

TEST(FXMemoryStream, OwnBufferGrowsToExactlyWhatWasWritten) {
    FXMemoryStream out;
    out.open(FXStreamSave);
    // An empty stream already has one byte of space. Ten single bytes and a two-byte value then
    // have to end at 12, with no spare room left from growing.
    EXPECT_EQ(out.getSpace(), 1u);
    for (FXuchar i = 0; i < 10; ++i)
        out << i;
    out << FXushort(0xFFFF);
    EXPECT_EQ(out.getSpace(), 12u);
    FXuchar* data = nullptr;
    FXulong size = 0;
    out.takeBuffer(data, size);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(data[9], 9);
    // Closing still succeeds once the buffer has been taken, and the block outlives the stream
    // until the caller frees it.
    EXPECT_TRUE(out.close());
    fxfree(&data);
}

TEST(FXMemoryStream, PositionStaysInsideTheData) {
    FXuchar bytes[4] = {};
    FXMemoryStream in;
    in.open(FXStreamLoad, bytes, 4);
    // Position 4 is the end of the data, just behind the last byte, and is allowed. It is tried
    // first because the refused position leaves an error status.
    EXPECT_TRUE(in.position(4));
    EXPECT_FALSE(in.position(5));
    EXPECT_EQ(in.status(), FXStreamEnd);
    in.close();
}

TEST(FXFileStream, WritesAndReadsAFile) {
    temp_dir dir;
    FXWString name((dir / "values.bin").c_str());
    FXFileStream out;
    ASSERT_TRUE(out.open(name, FXStreamSave));
    out << FXint(-5) << FXWString(u"abc") << FXdouble(0.5);
    EXPECT_TRUE(out.close());
    // The integer takes 4 bytes, the string a 4-byte length and 6 bytes for three units, the
    // double 8: 22 in all, which remaining() must report on opening.
    EXPECT_EQ(read_file(dir / "values.bin").size(), 4u + 4 + 6 + 8);

    FXFileStream in;
    ASSERT_TRUE(in.open(name, FXStreamLoad));
    EXPECT_EQ(in.remaining(), 22);
    FXint i = 0;
    FXWString s;
    FXdouble d = 0;
    in >> i >> s >> d;
    EXPECT_EQ(i, -5);
    EXPECT_EQ(s, FXWString(u"abc"));
    EXPECT_EQ(d, 0.5);
    EXPECT_TRUE(in.close());
    // One more value than the file holds.
    ASSERT_TRUE(in.open(name, FXStreamLoad));
    // Reads the whole file as raw bytes, so the following read starts exactly at its end. The
    // stream object is used a second time after a close.
    FXuchar rest[22];
    in.load(rest, 22);
    FXuchar extra = 1;
    in >> extra;
    EXPECT_EQ(in.status(), FXStreamEnd);
    EXPECT_FALSE(in.close());
}

TEST(FXFileStream, ReportsFilesThatCannotBeOpened) {
    temp_dir dir;
    FXFileStream in;
    // The status can be read though the stream never opened, and it tells a failed load from a
    // failed save. No close follows, since there is nothing open to close.
    EXPECT_FALSE(in.open(FXWString((dir / "missing").c_str()), FXStreamLoad));
    EXPECT_EQ(in.status(), FXStreamNoRead);
    FXFileStream out;
    EXPECT_FALSE(out.open(FXWString((dir / "no/such/dir").c_str()), FXStreamSave));
    EXPECT_EQ(out.status(), FXStreamNoWrite);
}

TEST(FXStream, WrongDirectionIsAProgrammingError) {
    // In this style each death test runs in a freshly started copy of the test program, which does
    // not depend on the threads of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FXMemoryStream in;
    FXuchar byte = 0;
    in.open(FXStreamLoad, &byte, 1);
    // The failing call ends a child process only, so the stream here stays open for the next check
    // and for the regular close.
    EXPECT_DEATH(in.saveObject(nullptr), "FXStream::saveObject: wrong stream direction");
    EXPECT_DEATH(in.open(FXStreamLoad), "FXStream::open: stream is already open");
    in.close();
    EXPECT_DEATH(in.close(), "FXStream::close: stream is not open");
}
