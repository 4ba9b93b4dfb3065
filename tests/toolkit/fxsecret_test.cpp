// Secret buffers: wiping clears the whole capacity and keeps the allocation, replacing wipes the
// old text before it can be freed, and deep copies share nothing with their original.
#include "toolkit/fxsecret.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string whole_buffer(const FXWString& s) {
    return std::u16string(s.getBuffer(), size_t(s.getCapacity()));
}

} // namespace

TEST(Secrets, WipeClearsTheWholeCapacityAndKeepsIt) {
    for (const char16_t* text : {u"short", u"a text long enough to live on the heap rather than in the object"}) {
        FXWString s(text);
        s.truncate(2); // the rest of the text stays in the buffer beyond the length
        const UChar* before = s.getBuffer();
        const int32_t capacity = s.getCapacity();
        fxwipe(s);
        EXPECT_EQ(s.length(), 0);
        EXPECT_EQ(s.getCapacity(), capacity);
        EXPECT_EQ(s.getBuffer(), before);
        EXPECT_EQ(whole_buffer(s), std::u16string(size_t(capacity), u'\0'));
    }
}

TEST(Secrets, ReplacingLeavesNothingOfTheOldTextBehindTheNewOne) {
    FXWString s;
    fxsetsecret(s, reinterpret_cast<const UChar*>(u"first secret of some length, on the heap for sure"), 49);
    fxsetsecret(s, reinterpret_cast<const UChar*>(u"new"), 3);
    EXPECT_EQ(s, FXWString(u"new"));
    EXPECT_EQ(whole_buffer(s).substr(3), std::u16string(size_t(s.getCapacity() - 3), u'\0'));
    fxsetsecret(s, nullptr, 7);
    EXPECT_TRUE(s.isEmpty());
}

TEST(Secrets, DeepCopiesShareNoBuffer) {
    FXWString original(u"a text long enough to live on the heap rather than in the object itself");
    FXWString shared(original);
    EXPECT_EQ(shared.getBuffer(), original.getBuffer()); // what ICU does, and why the copies matter
    FXWString deep = fxdeepcopy(original);
    EXPECT_EQ(deep, original);
    EXPECT_NE(deep.getBuffer(), original.getBuffer());
    fxwipe(deep);
    EXPECT_EQ(original.length(), 71);
    FXSecretString scratch(original);
    EXPECT_NE(scratch.getBuffer(), original.getBuffer());
    const UChar* terminated = scratch.terminated();
    EXPECT_EQ(terminated, scratch.getBuffer()); // room for the zero was made up front
    EXPECT_EQ(terminated[71], 0);
}
