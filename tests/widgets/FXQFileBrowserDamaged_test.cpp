// The file browser's listing over damaged directories: names with control characters, separators
// and bytes that are no UTF-8, huge and vanishing files, devices, link loops, unreadable
// directories; and, through a directory of our own, what a real one cannot be made to report
// (nameless entries, kinds outside the table, links that resolve to nothing, listings that stop
// with an error). Each entry is listed or left out as the table says, is described without harm,
// and is never taken as a save target it must not be.
#include "widgets/FXQFileBrowser.h"

#include "files/catalogue.h"
#include "files/posix_dir.h"
#include "tests/support/test_support.h"
#include "tests/support/text_support.h"
#include "widgets/FXQMessageBox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::u16string& s) {
    return utf8(FXWString(s.data(), FXint(s.size())));
}

// Answers message boxes with Yes and remembers their kinds.
class AnsweringBrowser : public FXQFileBrowser {
public:
    using FXQFileBrowser::FXQFileBrowser;
    std::vector<FXuint> kinds;

protected:
    FXuint showMessage(FXWindow*, FXuint kind, const FXWString&) override {
        kinds.push_back(kind);
        return MBOX_YES;
    }
};

// What the save-target check does with an entry.
enum class Save {
    refused,  // false, with an error box
    asked,    // an existing file: the overwrite question, true on Yes
    notAFile, // an existing entry that is no plain file: false without a word
    newName,  // nothing there (any more): true without a word
};

// Every listed item of the browser's current directory by its (link-followed) name.
std::map<std::u16string, std::unique_ptr<FXQFileBrowserItem>> listed(FXQFileBrowser& browser) {
    std::map<std::u16string, std::unique_ptr<FXQFileBrowserItem>> items;
    for (std::unique_ptr<FXQFileBrowserItem> item(browser.nextEntry(TRUE)); item; item.reset(browser.nextEntry(FALSE))) {
        const FXWString name = item->getName();
        std::u16string key(reinterpret_cast<const char16_t*>(name.getBuffer()), size_t(name.length()));
        items[key] = std::move(item);
    }
    return items;
}

class DamagedDirectory : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(load_message_catalogue(), catalogue_status::ok); }
    temp_dir tmp;
};

// ---------------------------------------------------------------------------------------------
// A real directory

struct RealCase {
    const char* what;
    std::string onDisk;       // the entry's name as bytes
    std::u16string name;      // as listed (a byte that is no UTF-8 is carried as U+F800 + byte)
    std::function<bool(const std::string& path)> make; // false: the machine cannot make it
    bool listed;
    FXint kind;
    const char* typeText;
    FXint icon;
    Save save;
    std::function<void(const std::string& path)> afterListing = nullptr;
};

bool plainFile(const std::string& path) {
    write_file(path, "keep");
    return true;
}

// The file's size and first bytes (a huge sparse file is not read whole).
std::string keep(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "(gone)";
    std::string head(16, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    const ssize_t got = fd >= 0 ? ::read(fd, head.data(), head.size()) : -1;
    if (fd >= 0) ::close(fd);
    head.resize(got > 0 ? size_t(got) : 0);
    return std::to_string(st.st_size) + ":" + head;
}

TEST_F(DamagedDirectory, EntriesOfARealDirectoryAreListedDescribedAndCheckedSafely) {
    const std::string longName(255, 'x');
    const std::vector<RealCase> cases = {
        {"a line feed in the name", "new\nline.txt", u"new\nline.txt", plainFile, true, KIND_FILE, "TXT file", 4, Save::refused},
        {"a tab", "tab\tname", u"tab\tname", plainFile, true, KIND_FILE, "File", 4, Save::refused},
        {"a control character first", "\x01start.doc", u"\x01start.doc", plainFile, true, KIND_FILE, "DOC file", 4,
         Save::refused},
        {"DEL", "del\x7f", u"del\x7f", plainFile, true, KIND_FILE, "File", 4, Save::refused},
        {"a backslash", "a\\b.txt", u"a\\b.txt", plainFile, true, KIND_FILE, "TXT file", 4, Save::refused},
        {"bytes that are no UTF-8", "bad\xff\xfe.alg", u"bad\uf8ff\uf8fe.alg", plainFile, true, KIND_FILE, "ALG file", 4,
         Save::asked},
        {"three dots", "...", u"...", plainFile, true, KIND_FILE, "File", 4, Save::asked},
        {"the longest name", longName, std::u16string(255, u'x'), plainFile, true, KIND_FILE, "File", 4, Save::asked},
        {"a file of 1 TiB (sparse)", "huge.img", u"huge.img",
         [](const std::string& p) { return ::truncate((write_file(p, ""), p).c_str(), off_t(1) << 40) == 0; }, true,
         KIND_FILE, "IMG file", 4, Save::asked},
        {"a FIFO", "pipe", u"pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, true, KIND_FIFO,
         "Pipe", 11, Save::notAFile},
        {"a directory nobody may read", "locked", u"locked",
         [](const std::string& p) { return ::mkdir(p.c_str(), 0) == 0; }, true, KIND_DIRECTORY, "Folder", 6,
         Save::notAFile},
        // A loop is followed a bounded number of steps and ends on a link: listed as the link it is.
        {"a link loop", "loop-a", u"loop-a",
         [](const std::string& p) {
             const std::string b = p.substr(0, p.rfind('/')) + "/loop-b";
             return ::symlink("loop-b", p.c_str()) == 0 && ::symlink("loop-a", b.c_str()) == 0;
         },
         true, KIND_SYMLINK, "Link", 13, Save::notAFile},
        {"the loop's other link (made with the first)", "loop-b", u"loop-b", [](const std::string&) { return true; },
         true, KIND_SYMLINK, "Link", 13, Save::notAFile},
        {"a link to itself", "self", u"self", [](const std::string& p) { return ::symlink("self", p.c_str()) == 0; },
         true, KIND_SYMLINK, "Link", 13, Save::notAFile},
        {"a file that vanishes after it is listed", "vanishing.txt", u"vanishing.txt", plainFile, true, KIND_FILE,
         "TXT file", 4, Save::newName, [](const std::string& p) { ::unlink(p.c_str()); }},
        {"a file replaced by a directory after it is listed", "replaced", u"replaced", plainFile, true, KIND_FILE, "File",
         4, Save::notAFile,
         [](const std::string& p) {
             ::unlink(p.c_str());
             ::mkdir(p.c_str(), 0755);
         }},
    };
    std::vector<const RealCase*> made;
    for (const RealCase& c : cases) {
        if (c.make(tmp / c.onDisk)) made.push_back(&c);
        else ADD_FAILURE() << "could not make " << c.what;
    }
    posix_dir root(tmp.path());
    AnsweringBrowser browser(&root, nullptr);
    auto items = listed(browser);
    EXPECT_EQ(browser.getListError(), FO_OK);
    size_t expectedCount = 0;
    for (const RealCase* c : made) expectedCount += c->listed;
    EXPECT_EQ(items.size(), expectedCount);
    for (const RealCase* c : made)
        if (c->afterListing) c->afterListing(tmp / c->onDisk);

    const std::string separator = tmp.path() + "/";
    for (const RealCase* c : made) {
        SCOPED_TRACE(c->what);
        auto found = items.find(c->name);
        ASSERT_EQ(found != items.end(), c->listed);
        if (!c->listed) continue;
        FXQFileBrowserItem* item = found->second.get();
        // Described from what the listing read.
        EXPECT_EQ(item->getKind(), c->kind);
        EXPECT_EQ(utf8(browser.getTypeText(item)), c->typeText);
        EXPECT_EQ(utf8(browser.getDisplayName(item)), utf8(c->name));
        EXPECT_EQ(FXQFileBrowser::iconIndexOfKind(item->getKind()), c->icon);
        EXPECT_TRUE(browser.getItemIcon(item) == browser.getSharedIcon(c->icon) || browser.findFileType(item));
        EXPECT_FALSE(browser.hasChildren(item)) << "no entry has children here";
        if (c->kind < KIND_DIRECTORY) {
            EXPECT_EQ(utf8(item->getPath()), separator + utf8(c->name));
        }

        // The save check: never changes the entry, whatever the user answers.
        const std::string before = c->kind == KIND_FILE ? keep(tmp / c->onDisk) : std::string();
        browser.kinds.clear();
        browser.setCurrentItem(item, FALSE);
        const FXbool taken = browser.checkSaveTarget(nullptr);
        switch (c->save) {
        case Save::refused:
            EXPECT_FALSE(taken);
            ASSERT_EQ(browser.kinds.size(), 1u);
            EXPECT_NE(browser.kinds[0], FXuint(MBOX_QUESTION));
            break;
        case Save::asked:
            EXPECT_TRUE(taken);
            EXPECT_EQ(browser.kinds, std::vector<FXuint>{MBOX_QUESTION});
            break;
        case Save::notAFile:
            EXPECT_FALSE(taken);
            EXPECT_TRUE(browser.kinds.empty());
            break;
        case Save::newName:
            EXPECT_TRUE(taken);
            EXPECT_TRUE(browser.kinds.empty());
            break;
        }
        if (c->kind == KIND_FILE && c->save != Save::newName) {
            EXPECT_EQ(keep(tmp / c->onDisk), before);
        }
    }
    // A name that is no UTF-8 comes back byte for byte: the item finds the very file it listed.
    FXQFileBrowserItem again(&root, FXWString(u"bad\uf8ff\uf8fe.alg"), FALSE);
    EXPECT_TRUE(again.exists());
    ::chmod((tmp / "locked").c_str(), 0755);
}

TEST_F(DamagedDirectory, ATypedNameMarkedAsNotThereIsAskedAboutOnceAFileHasIt) {
    // The save page marks the name typed as not there; a file of that name made since (or all
    // along) must still be asked about rather than emptied by the save.
    write_file(tmp / "taken.alg", "mine");
    posix_dir root(tmp.path());
    AnsweringBrowser browser(&root, nullptr);
    FXQFileBrowserItem typed(&root, FXWString(u"taken.alg"), TRUE);
    browser.setCurrentItem(&typed, FALSE);
    EXPECT_TRUE(browser.checkSaveTarget(nullptr));
    EXPECT_EQ(browser.kinds, std::vector<FXuint>{MBOX_QUESTION});
    EXPECT_EQ(read_file(tmp / "taken.alg"), "mine");
}

TEST_F(DamagedDirectory, ACurrentDirectoryThatIsRemovedListsNothingAndBreaksNothing) {
    ASSERT_EQ(::mkdir((tmp / "gone").c_str(), 0755), 0);
    write_file(tmp / "gone/a.txt", "a");
    posix_dir root(tmp.path());
    AnsweringBrowser browser(&root, nullptr);
    browser.changeDirectory(FXWString(u"gone"), FALSE);
    ASSERT_EQ(listed(browser).size(), 1u);
    ASSERT_EQ(run_command("rm -r " + shell_quote(tmp / "gone")), 0);
    EXPECT_TRUE(listed(browser).empty());
    // A name typed there cannot be saved: the directory takes no new file.
    FXQFileBrowserItem typed(browser.getDirectory(), FXWString(u"new.alg"), TRUE);
    browser.setCurrentItem(&typed, FALSE);
    EXPECT_FALSE(browser.checkSaveTarget(nullptr));
    EXPECT_EQ(browser.kinds.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// A directory of our own, reporting what a real one cannot be made to

struct Entry {
    std::optional<std::u16string> name; // none: the entry has no name
    int32_t kind;
    bool opens = false;    // opens as a directory
    bool resolves = false; // a link that resolves, to nothing
};

class IndexId : public i_dir::identifier {
public:
    explicit IndexId(size_t i) : index(i) {}
    identifier* clone() const override { return new IndexId(index); }
    size_t index;
};

class DamagedDir : public si_dir {
public:
    struct Listing {
        std::vector<Entry> entries;
        int32_t iterateError = FO_OK; // iterate fails with this word
        size_t stopAt = SIZE_MAX;     // the listing stops at this entry with stopError
        int32_t stopError = FO_OK;
    };
    explicit DamagedDir(std::shared_ptr<const Listing> l) : listing(std::move(l)) {}

    class It : public i_dir::iterator {
    public:
        It(std::shared_ptr<const Listing> l, size_t i) : listing(std::move(l)), index(i) { settle(); }
        void next() override {
            if (error == FO_OK) ++index;
            settle();
        }
        i_dir::identifier* identifier() override { return error ? nullptr : new IndexId(index); }
        const char16_t* name() override {
            if (error) return nullptr;
            const auto& n = listing->entries[index].name;
            return n ? n->c_str() : nullptr;
        }
        uint64_t size() override { return UINT64_MAX; }
        uint64_t allocated_size() override { return UINT64_MAX; }
        int32_t kind() override { return error ? 0 : listing->entries[index].kind; }
        bool resolve_link(i_dir*& directory, i_dir::identifier*& id) override {
            directory = nullptr;
            id = nullptr;
            return !error && listing->entries[index].resolves;
        }
        const Entry* entry() const { return error ? nullptr : &listing->entries[index]; }

    private:
        void settle() {
            if (error) return;
            if (index == listing->stopAt) fail(listing->stopError);
            else if (index >= listing->entries.size()) fail(FO_SHORT);
        }
        std::shared_ptr<const Listing> listing;
        size_t index;
    };

    si_file* open_file(const char16_t*) override { return nullptr; }
    si_file* open_file(iterator*) override { return nullptr; }
    si_dir* open_dir(const char16_t* name) override {
        if (std::u16string(name) == u"." || std::u16string(name) == u"..") return new DamagedDir(listing);
        error = FO_NOT_FOUND;
        return nullptr;
    }
    si_dir* open_dir(iterator* it) override {
        auto* own = dynamic_cast<It*>(it);
        if (own && own->entry() && own->entry()->opens) return new DamagedDir(std::make_shared<Listing>());
        error = FO_NOT_FOUND;
        return nullptr;
    }
    si_dir* open_parent(const char16_t*&) override { return new DamagedDir(listing); }
    iterator* iterate() override {
        if (listing->iterateError) {
            error = listing->iterateError;
            return nullptr;
        }
        return new It(listing, 0);
    }
    iterator* find(const char16_t* name) override {
        for (size_t i = 0; i < listing->entries.size(); ++i)
            if (listing->entries[i].name && *listing->entries[i].name == name) return new It(listing, i);
        return nullptr;
    }
    iterator* find(const identifier* id) override {
        auto* own = dynamic_cast<const IndexId*>(id);
        return own && own->index < listing->entries.size() ? new It(listing, own->index) : nullptr;
    }
    iterator* self() override { return nullptr; }
    int relation(i_dir* other) override {
        auto* o = dynamic_cast<DamagedDir*>(other);
        return o && o->listing == listing ? 0 : 2;
    }
    int compare(const identifier* a, const identifier* b) override {
        auto* x = dynamic_cast<const IndexId*>(a);
        auto* y = dynamic_cast<const IndexId*>(b);
        if (!x || !y) return 0;
        return x->index < y->index ? -1 : x->index > y->index ? 1 : 0;
    }

private:
    std::shared_ptr<const Listing> listing;
};

TEST_F(DamagedDirectory, EntriesNoRealDirectoryReportsAreListedOrLeftOutAsTheTableSays) {
    struct Case {
        const char* what;
        Entry entry;
        bool listed;
        FXint kind;           // as the listed item answers
        const char* typeText; // as described
    };
    const std::u16string longName(4096, u'n');
    const std::vector<Case> cases = {
        {"a plain file", {u"ok.txt", KIND_FILE}, true, KIND_FILE, "TXT file"},
        {"no name at all", {std::nullopt, KIND_FILE}, false, 0, ""},
        {"an empty name", {u"", KIND_DIRECTORY, true}, false, 0, ""},
        {"a directory that opens", {u"dir-opens", KIND_DIRECTORY, true}, true, KIND_DIRECTORY, "Folder"},
        {"a directory that cannot be opened shows as a file", {u"dir-broken", KIND_DIRECTORY}, true, KIND_FILE, "File"},
        {"kind 13", {u"odd-13", 13, true}, true, 13, "Drive"},
        {"a kind beyond the table", {u"odd-99", 99, true}, true, 99, "Drive"},
        {"a kind beyond the table that cannot be opened", {u"odd-98", 98}, true, KIND_FILE, "File"},
        {"a negative kind", {u"neg", -7}, true, -7, "Drive"},
        {"the smallest kind", {u"min", INT32_MIN}, true, INT32_MIN, "Drive"},
        {"a link that resolves to nothing", {u"link-null", KIND_SYMLINK, false, true}, false, 0, ""},
        {"a link that does not resolve", {u"link-fails", KIND_SYMLINK + 1}, false, 0, ""},
        {"a very long name", {longName, KIND_FILE}, true, KIND_FILE, "File"},
    };
    auto listing = std::make_shared<DamagedDir::Listing>();
    for (const Case& c : cases) listing->entries.push_back(c.entry);
    DamagedDir dir(listing);
    AnsweringBrowser browser(&dir, nullptr);
    auto items = listed(browser);
    EXPECT_EQ(browser.getListError(), FO_OK);
    size_t expectedCount = 0;
    for (const Case& c : cases) expectedCount += c.listed;
    EXPECT_EQ(items.size(), expectedCount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.entry.name || c.entry.name->empty()) continue;
        auto found = items.find(*c.entry.name);
        ASSERT_EQ(found != items.end(), c.listed);
        if (!c.listed) continue;
        FXQFileBrowserItem* item = found->second.get();
        EXPECT_EQ(item->getKind(), c.kind);
        EXPECT_EQ(utf8(browser.getTypeText(item)), c.typeText);
        EXPECT_EQ(utf8(browser.getDisplayName(item)), utf8(*c.entry.name));
        browser.getItemIcon(item);
        browser.getItemOpenIcon(item);
        EXPECT_FALSE(browser.hasChildren(item));
        // A directory without a name of its own: the path is the entry's name alone.
        if (c.kind < KIND_DIRECTORY) {
            EXPECT_EQ(utf8(item->getPath()), utf8(*c.entry.name));
        }
    }
    // Directories first, and the order is consistent both ways.
    for (auto& [na, a] : items)
        for (auto& [nb, b] : items) EXPECT_EQ(browser.compareItems(a.get(), b.get()), -browser.compareItems(b.get(), a.get()));
}

TEST_F(DamagedDirectory, AListingThatCannotStartOrStopsEarlyKeepsItsErrorWord) {
    struct Case {
        const char* what;
        int32_t iterateError;
        size_t stopAt;
        int32_t stopError;
        size_t listed;
        int32_t error;
    } cases[] = {
        {"read to its end", FO_OK, SIZE_MAX, FO_OK, 3, FO_OK},
        {"the directory cannot be read", FO_READ, SIZE_MAX, FO_OK, 0, FO_READ},
        {"an I/O error after two entries", FO_OK, 2, FO_READ, 2, FO_READ},
        {"memory runs out at the first entry", FO_OK, 0, FO_MEMORY, 0, FO_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto listing = std::make_shared<DamagedDir::Listing>();
        listing->entries = {{u"a", KIND_FILE}, {u"b", KIND_FILE}, {u"c", KIND_FILE}};
        listing->iterateError = c.iterateError;
        listing->stopAt = c.stopAt;
        listing->stopError = c.stopError;
        DamagedDir dir(listing);
        AnsweringBrowser browser(&dir, nullptr);
        EXPECT_EQ(listed(browser).size(), c.listed);
        EXPECT_EQ(browser.getListError(), c.error);
        EXPECT_EQ(browser.nextEntry(FALSE), nullptr) << "the listing stays ended";
    }
}

} // namespace
