// Dictionaries: case-insensitive keys, marks, slot reuse, growth and shrinking, and use after clear.
#include "toolkit/FXDict.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts the values it makes and releases.
class CountingDict : public FXDict {
public:
    // Once the FXDict destructor runs, the object is no longer a CountingDict, so a clear() there
    // could not reach this class's deleteData. Clearing here releases the remaining values while
    // the override still applies.
    ~CountingDict() override { clear(); }
    int made = 0;
    int released = 0;

protected:
    // Hands back the caller's own pointer instead of a copy, so the tests can compare addresses.
    // Nothing is allocated, so deleteData has only to count.
    void* createData(const void* data) override {
        ++made;
        return const_cast<void*>(data);
    }
    void deleteData(void*) override { ++released; }
};

FXWString key(int n) {
    return FXWString(("key" + std::to_string(n)).c_str());
}

} // namespace

TEST(FXDict, KeysAreCaseInsensitiveAndComeBackUpperCase) {
    FXDict dict;
    int a = 1;
    dict.insert(FXWString(u"Colors"), &a);
    EXPECT_EQ(dict.find(FXWString(u"COLORS")), &a);
    EXPECT_EQ(dict.find(FXWString(u"colors")), &a);
    // Positions are slot numbers. The end is size() going forward and -1 going backward, so a
    // single entry is both first and last, with next() giving size() and prev() giving -1.
    FXint pos = dict.first();
    ASSERT_LT(pos, dict.size());
    EXPECT_EQ(dict.key(pos), FXWString(u"COLORS"));
    EXPECT_EQ(dict.next(pos), dict.size());
    EXPECT_EQ(dict.last(), pos);
    EXPECT_EQ(dict.prev(pos), -1);
}

TEST(FXDict, InsertKeepsAndReplaceHonoursMarks) {
    CountingDict dict;
    int a = 1, b = 2, c = 3;
    EXPECT_EQ(dict.insert(FXWString(u"k"), &a, TRUE), &a);
    // "K" finds the entry stored under "k", so insert returns the old value &a and createData
    // isn't called again: made stays at 1.
    EXPECT_EQ(dict.insert(FXWString(u"K"), &b), &a);
    EXPECT_EQ(dict.made, 1);
    // The entry was inserted with its mark TRUE, so a replace with FALSE leaves &a in place. The
    // next one passes TRUE and goes through, making the second value and releasing the first.
    EXPECT_EQ(dict.replace(FXWString(u"k"), &b, FALSE), &a);
    EXPECT_EQ(dict.replace(FXWString(u"k"), &c, TRUE), &c);
    EXPECT_EQ(dict.made, 2);
    EXPECT_EQ(dict.released, 1);
    EXPECT_TRUE(dict.mark(dict.first()));
}

TEST(FXDict, ReusesTheFirstDeletedSlot) {
    FXDict dict;
    int a = 1;
    // Emptying a table of 4 slots sizes it for 4 entries: 8 slots.
    dict.insert(FXWString(u"x"), &a);
    dict.remove(FXWString(u"x"));
    EXPECT_EQ(dict.size(), 8);
    dict.insert(FXWString(u"x"), &a);
    // Read only after the first removal has resized the table, since a resize can move entries to
    // other slots.
    FXint slot = dict.first();
    for (int i = 0; i < 20; ++i) {
        dict.remove(FXWString(u"x"));
        EXPECT_EQ(dict.find(FXWString(u"x")), nullptr);
        dict.insert(FXWString(u"x"), &a);
        EXPECT_EQ(dict.first(), slot);
    }
    EXPECT_EQ(dict.no(), 1);
    EXPECT_EQ(dict.size(), 8);
}

TEST(FXDict, GrowsAtEightyPercentAndShrinksAtATenth) {
    FXDict dict;
    int a = 1;
    // Indexed by i, when i + 1 entries are stored. 80% of 4 slots is 3.2, so the fourth entry
    // doubles the table; 80% of 8 is 6.4, so the seventh takes it to 16.
    const int sizes_after_insert[] = {4, 4, 4, 8, 8, 8, 16};
    for (int i = 0; i < 7; ++i) {
        dict.insert(key(i), &a);
        EXPECT_EQ(dict.size(), sizes_after_insert[i]) << i;
    }
    for (int i = 7; i < 50; ++i)
        dict.insert(key(i), &a);
    // 80% of 32 is 25.6 and of 64 is 51.2, so 50 entries need 64 slots and still fit there.
    EXPECT_EQ(dict.size(), 64);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(dict.find(key(i)), &a) << i;
    int i = 0;
    // Stops with 7 entries left, just above a tenth of 64 (6.4). The next removal leaves 6, which
    // is below it, and the table shrinks to 16.
    for (; dict.no() > 7; ++i)
        dict.remove(key(i));
    EXPECT_EQ(dict.size(), 64);
    dict.remove(key(i++));
    EXPECT_EQ(dict.no(), 6);
    EXPECT_EQ(dict.size(), 16);
    // The table stays at 16 slots down to the last entry, even though 1 and 0 entries are below a
    // tenth of 16.
    while (dict.no() > 0) {
        dict.remove(key(i++));
        EXPECT_EQ(dict.size(), 16);
    }
}

TEST(FXDict, ClearReleasesEverythingAndStaysUsable) {
    CountingDict dict;
    int a = 1;
    for (int i = 0; i < 10; ++i)
        dict.insert(key(i), &a);
    dict.clear();
    EXPECT_EQ(dict.released, 10);
    EXPECT_EQ(dict.size(), 0);
    EXPECT_EQ(dict.no(), 0);
    // With no slots, first() equals size(), so a loop running while pos < size() does nothing.
    // Lookup and removal must also cope with a table that has no slot to probe.
    EXPECT_EQ(dict.first(), 0);
    EXPECT_EQ(dict.find(key(1)), nullptr);
    dict.remove(key(1));
    EXPECT_EQ(dict.replace(key(2), &a), &a);
    EXPECT_EQ(dict.insert(key(3), &a), &a);
    EXPECT_EQ(dict.no(), 2);
    EXPECT_EQ(dict.find(key(2)), &a);
    dict.clear();
    // The argument is not the slot count itself: asking for 10 gives 32 slots.
    dict.size(10);
    EXPECT_EQ(dict.size(), 32);
}

TEST(FXStringDict, KeepsItsOwnCopies) {
    FXStringDict dict;
    FXWString value(u"Helvetica");
    const UChar* stored = dict.insert(FXWString(u"font"), value.text());
    EXPECT_NE(stored, value.text());
    // Changes the source string after the insert. The lookup below must still give "Helvetica",
    // which it can only do from a separate copy.
    value = FXWString(u"changed");
    EXPECT_EQ(FXWString(dict.find(FXWString(u"FONT"))), FXWString(u"Helvetica"));
    dict.replace(FXWString(u"font"), u"Courier", TRUE);
    EXPECT_EQ(FXWString(dict.find(FXWString(u"FONT"))), FXWString(u"Courier"));
    EXPECT_STREQ(dict.getClassName(), "FXStringDict");
}

TEST(FXDict, EmptyKeysAreProgrammingErrors) {
    // The threadsafe style runs each death test in a freshly started process instead of continuing
    // from a plain fork. The failing calls happen in the child, so dict here stays unchanged from
    // one check to the next.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FXDict dict;
    EXPECT_DEATH(dict.insert(FXWString(), nullptr), "FXDict::insert: NULL key argument");
    EXPECT_DEATH(dict.replace(FXWString(), nullptr), "FXDict::replace: NULL key argument");
    EXPECT_DEATH(dict.remove(FXWString()), "FXDict::remove: NULL key argument");
    EXPECT_DEATH(dict.find(FXWString()), "FXDict::find: NULL key argument");
}
