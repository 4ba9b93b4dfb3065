// What a password field leaves in freed memory: ICU's allocator is replaced (before main) by one
// that looks through every block ICU gives back for the secret's UTF-16 units. A password typed,
// selected, pasted from, edited and replaced, and the field destroyed, must leave none behind;
// a plain string freed without wiping shows that the search would see it.
#include "tests/toolkit/text_field_fixture.h"

#include <unicode/uclean.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

class FreedBlocks {
public:
    static FreedBlocks& instance() {
        static FreedBlocks* blocks = new FreedBlocks; // outlives every static that frees ICU memory
        return *blocks;
    }
    void watch(const std::u16string& needle) {
        std::lock_guard<std::mutex> guard(mutex_);
        needle_ = needle;
        hits_ = 0;
    }
    int hits() {
        std::lock_guard<std::mutex> guard(mutex_);
        return hits_;
    }

    static void* U_CALLCONV allocate(const void*, size_t size) {
        void* p = std::malloc(size);
        if (p) instance().remember(p, size);
        return p;
    }
    static void* U_CALLCONV reallocate(const void* context, void* old, size_t size) {
        // Always a new block, so the old one is looked through as it is given back.
        void* p = allocate(context, size);
        if (p && old) std::memcpy(p, old, std::min(size, instance().sizeOf(old)));
        release(context, old);
        return p;
    }
    static void U_CALLCONV release(const void*, void* p) {
        if (!p) return;
        instance().forget(p);
        std::free(p);
    }

private:
    void remember(void* p, size_t size) {
        std::lock_guard<std::mutex> guard(mutex_);
        sizes_[p] = size;
    }
    size_t sizeOf(void* p) {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = sizes_.find(p);
        return it == sizes_.end() ? 0 : it->second;
    }
    void forget(void* p) {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = sizes_.find(p);
        // Blocks from before the allocator was replaced are not known and not looked at.
        if (it == sizes_.end()) return;
        size_t size = it->second;
        sizes_.erase(it);
        if (needle_.empty()) return;
        const size_t n = needle_.size() * sizeof(char16_t);
        const auto* bytes = static_cast<const unsigned char*>(p);
        for (size_t at = 0; at + n <= size; ++at)
            if (std::memcmp(bytes + at, needle_.data(), n) == 0) {
                ++hits_;
                break;
            }
    }

    std::mutex mutex_;
    std::unordered_map<void*, size_t> sizes_;
    std::u16string needle_;
    int hits_ = 0;
};

const bool installed = [] {
    UErrorCode status = U_ZERO_ERROR;
    u_setMemoryFunctions(nullptr, &FreedBlocks::allocate, &FreedBlocks::reallocate, &FreedBlocks::release, &status);
    return U_SUCCESS(status);
}();

// Long enough that every string holding it lives on the heap.
const std::u16string secret = u"Tr0ub4dor&3 correct horse battery staple";

using SecretMemory = TextFieldApp;

} // namespace

TEST_F(SecretMemory, FreedBlocksWouldShowAnUnwipedSecret) {
    ASSERT_TRUE(installed);
    FreedBlocks::instance().watch(secret);
    {
        FXWString careless(secret.c_str());
        careless.append(u'!');
    }
    EXPECT_GE(FreedBlocks::instance().hits(), 1);
}

TEST_F(SecretMemory, PasswordFieldLeavesNothingInFreedBlocks) {
    ASSERT_TRUE(installed);
    FreedBlocks::instance().watch(secret);
    FXTextField* p = field(TEXTFIELD_NORMAL | TEXTFIELD_PASSWORD | JUSTIFY_RIGHT);
    FXTextField* other = field(TEXTFIELD_NORMAL, 10, 0, 40);
    type(p, secret);
    // Selected, offered to the selection, copied and cut (both refused), pasted elsewhere.
    key(p, 'a', CONTROLMASK, FXWString(u"a"));
    mouse(other, SEL_MIDDLEBUTTONRELEASE, 0);
    key(p, 'c', CONTROLMASK, FXWString(u"c"));
    key(p, 'x', CONTROLMASK, FXWString(u"x"));
    // Value messages read it out into a caller's string, which the caller wipes.
    FXWString value;
    p->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_GETSTRINGVALUE), &value);
    EXPECT_EQ(value.length(), FXint(secret.size()));
    fxwipe(value);
    // Edited at both ends and in the middle, overstruck, then replaced and destroyed.
    key(p, 0xff51);
    key(p, 0xff08);
    key(p, 0xff50);
    key(p, 0xffff);
    key(p, 0xff53);
    key(p, 0xff63);
    type(p, u"xyz");
    p->setText(FXWString(u"replaced"));
    type(p, secret);
    delete p;
    EXPECT_EQ(FreedBlocks::instance().hits(), 0);
    FreedBlocks::instance().watch(u"");
}
