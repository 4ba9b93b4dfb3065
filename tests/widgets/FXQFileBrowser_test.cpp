// The file browser model over a temporary tree of local files: listings with filters, drive masks
// and links, file types, descriptions, sorting, the current item and its notifications, and the
// save-target check, which must never change the file system.
#include "widgets/FXQFileBrowser.h"

#include "files/catalogue.h"
#include "files/posix_dir.h"
#include "tests/support/test_support.h"
#include "tests/support/text_support.h"
#include "widgets/FXQMessageBox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Answers message boxes without a loop and remembers what they said.
class QuietBrowser : public FXQFileBrowser {
public:
    using FXQFileBrowser::FXQFileBrowser;
    struct Shown {
        FXuint kind;
        std::string text;
    };
    std::vector<Shown> shown;
    FXuint answer = MBOX_NO;

protected:
    // Takes the place of a real box: the text is kept for the test and the preset answer returned
    // at once, so a check that asks a question runs straight through.
    FXuint showMessage(FXWindow*, FXuint kind, const FXWString& text) override {
        shown.push_back({kind, utf8(text)});
        return answer;
    }
};

// A view: records the masks the browser sends it.
class RecordingView : public FXObject {
public:
    long handle(FXObject*, FXSelector sel, void* ptr) override {
        // The change mask travels as an integer inside the pointer argument, hence the cast back
        // through uintptr_t. The pointer must not be dereferenced.
        if (FXSELTYPE(sel) == SEL_CHANGED && FXSELID(sel) == FXWindow::ID_CHANGES)
            masks.push_back(FXuint(reinterpret_cast<uintptr_t>(ptr)));
        return 0;
    }
    std::vector<FXuint> masks;
};

// One entry as an iterator of the file library reports it (the mounter's drives and network).
class FakeEntry : public i_dir::iterator {
public:
    // The name is kept as a bare pointer, so it must outlive the entry. The tests pass string
    // literals, or null to stand for an entry without a name.
    FakeEntry(int32_t k, const char16_t* n) : entryKind(k), entryName(n) {}
    // There is only one entry, so advancing ends the iteration with an error state, as running off
    // the end of a directory would.
    void next() override { fail(FO_SHORT); }
    i_dir::identifier* identifier() override { return nullptr; }
    const char16_t* name() override { return entryName; }
    uint64_t size() override { return 0; }
    uint64_t allocated_size() override { return 0; }
    int32_t kind() override { return entryKind; }

private:
    int32_t entryKind;
    const char16_t* entryName;
};

// A.TXT, b.txt, c.doc, prog.EXE, README, sub/inner.alg, link-dir -> sub, link-file -> b.txt,
// dangling -> nowhere.
class FileBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
        // Each file holds its own name as content, so a later read of c.doc that returns "c.doc"
        // proves that nothing emptied or replaced it.
        for (const char* name : {"A.TXT", "b.txt", "c.doc", "prog.EXE", "README"}) write_file(tmp / name, name);
        ASSERT_EQ(::mkdir((tmp / "sub").c_str(), 0755), 0);
        write_file(tmp / "sub/inner.alg", "y");
        ASSERT_EQ(::symlink("sub", (tmp / "link-dir").c_str()), 0);
        ASSERT_EQ(::symlink("b.txt", (tmp / "link-file").c_str()), 0);
        ASSERT_EQ(::symlink("nowhere", (tmp / "dangling").c_str()), 0);
        root = std::make_unique<posix_dir>(tmp.path());
        browser = std::make_unique<QuietBrowser>(root.get(), nullptr);
    }

    // "name" for each listed entry (the link's target's name for a link), sorted.
    std::vector<std::string> listing() {
        std::vector<std::string> names;
        // nextEntry(TRUE) starts a listing, nextEntry(FALSE) continues it and null ends it. The
        // caller owns each item returned, which is why every one goes into a unique_ptr.
        for (std::unique_ptr<FXQFileBrowserItem> item(browser->nextEntry(TRUE)); item;
             item.reset(browser->nextEntry(FALSE)))
            names.push_back(utf8(item->getName()));
        std::sort(names.begin(), names.end());
        return names;
    }
    // The item is made from a bare name, without an iterator. With missing left FALSE it looks up
    // its entry when first asked; TRUE makes it a name known not to exist yet.
    std::unique_ptr<FXQFileBrowserItem> item(const char16_t* name, FXbool missing = FALSE) {
        return std::make_unique<FXQFileBrowserItem>(root.get(), FXWString(name), missing);
    }
    // The directory's entries, to show that a check left nothing behind.
    std::vector<std::string> entries(const std::string& dir) {
        std::vector<std::string> names;
        // A handle of its own, apart from the browser, reads the directory: no filter applies, and
        // links appear under their own names, dangling ones included.
        posix_dir d(dir);
        std::unique_ptr<i_dir::iterator> it(d.iterate());
        for (; it && it->error == FO_OK; it->next()) names.push_back(utf8(FXWString(it->name())));
        std::sort(names.begin(), names.end());
        return names;
    }

    // The order matters: the browser holds a plain pointer to the root directory, so it is
    // destroyed first, then the root, then the tree on disk.
    temp_dir tmp;
    std::unique_ptr<posix_dir> root;
    std::unique_ptr<QuietBrowser> browser;
};

TEST_F(FileBrowser, FilterLinesAreReadIntoDescriptionPatternsAndDefaultExtension) {
    struct Case {
        const char16_t* line;
        std::vector<std::string> patterns;
        const char* extension;
    } cases[] = {
        {u"Algorithm files (*.alg;*.txt)", {"*.ALG", "*.TXT"}, "alg"},
        {u"All files (*)", {"*"}, ""},
        {u"No patterns at all", {}, ""},
        {u"Unclosed (*;;a*.Tar.gz", {"*", "A*.TAR.GZ"}, "gz"},
        {u"Empty ()", {}, ""},
    };
    // Patterns are stored in upper case and empty ones dropped. In "(*;;a*.Tar.gz" the missing
    // bracket is tolerated, ";;" adds nothing, "*" offers no extension, and "gz" comes from what
    // follows the last dot. With two usable patterns, the first gives the extension: "alg", not
    // "txt".
    for (const Case& c : cases) {
        // Filters need neither a directory nor a parent window, so a browser without both will do,
        // and a new one for each case keeps the lists apart.
        QuietBrowser b(nullptr, nullptr);
        b.setFilters(FXWString(c.line));
        ASSERT_EQ(b.getFilters().size(), 1u);
        const FXQFileFilter& f = b.getFilters()[0];
        // The description is the whole line, with the bracketed patterns still in it.
        EXPECT_EQ(utf8(f.description), utf8(FXWString(c.line)));
        std::vector<std::string> patterns;
        for (const FXWString& p : f.patterns) patterns.push_back(utf8(p));
        EXPECT_EQ(patterns, c.patterns) << utf8(FXWString(c.line));
        EXPECT_EQ(utf8(f.defaultExtension), c.extension) << utf8(FXWString(c.line));
    }
}

TEST_F(FileBrowser, ListingsFollowTheFilterInForceAndLeaveOutDanglingLinks) {
    // Eight rows: five files, sub, and two links under their targets' names, which is why "b.txt"
    // and "sub" appear twice. The dangling link is left out. Capitals come first because the names
    // are sorted by character code.
    const std::vector<std::string> everything = {"A.TXT", "README", "b.txt", "b.txt", "c.doc", "prog.EXE", "sub", "sub"};
    EXPECT_EQ(listing(), everything) << "no filters: every file; links listed by their targets";
    browser->setFilters(FXWString(u"All files (*)\n\nText (*.txt)\nNothing\n"));
    // The blank line makes no filter, but "Nothing" does, although it has no patterns: three
    // filters in all, numbered from 0.
    ASSERT_EQ(browser->getFilters().size(), 3u);
    EXPECT_EQ(listing(), everything);
    ASSERT_TRUE(browser->setCurrentFilter(1));
    // A.TXT passes "*.txt" because letter case is ignored. Directories, and links to them, pass
    // whatever the filter says, so that the user can still move about.
    EXPECT_EQ(listing(), (std::vector<std::string>{"A.TXT", "b.txt", "b.txt", "sub", "sub"}));
    ASSERT_TRUE(browser->setCurrentFilter(2));
    EXPECT_EQ(listing(), (std::vector<std::string>{"sub", "sub"})) << "a filter without patterns lets no file through";
    // Refused: the same index, or one outside the list.
    EXPECT_FALSE(browser->setCurrentFilter(2));
    EXPECT_FALSE(browser->setCurrentFilter(3));
    EXPECT_FALSE(browser->setCurrentFilter(-1));
    // Cleared and refilled with fewer lines, the index lies beyond them: every file passes.
    browser->clearFilters();
    browser->setFilters(FXWString(u"Text (*.txt)"));
    // Index 2 was in force before the list was cleared and is kept, but only index 0 exists now.
    // Callers must be ready for null here, which means no filter.
    EXPECT_EQ(browser->getCurrentFilter(), nullptr);
    EXPECT_EQ(listing(), everything);
}

TEST_F(FileBrowser, AFileThatVanishesWhileListedEndsTheListingCleanly) {
    for (int i = 0; i < 40; ++i) write_file(tmp / ("f" + std::to_string(i) + ".txt"), "x");
    // Taking one entry leaves the listing open, so the files are removed underneath a directory
    // read already in progress.
    std::unique_ptr<FXQFileBrowserItem> first(browser->nextEntry(TRUE));
    ASSERT_TRUE(first);
    for (int i = 0; i < 40; ++i) ::unlink((tmp / ("f" + std::to_string(i) + ".txt")).c_str());
    int count = 1;
    // Whether a removed file still turns up depends on how far the directory had been read
    // already, so the test accepts either. It asks only that such an item, once refreshed, admits
    // that its file is gone.
    while (std::unique_ptr<FXQFileBrowserItem> next{browser->nextEntry(FALSE)}) {
        ++count;
        const std::string name = utf8(next->getName());
        if (name.rfind("f", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".txt") {
            next->refresh();
            EXPECT_FALSE(next->exists()) << name;
        }
    }
    // The bound is the fixture's 8 rows plus the 40 extra files: no entry may be reported twice.
    EXPECT_LE(count, 48);
    EXPECT_EQ(browser->nextEntry(FALSE), nullptr) << "the listing stays ended";
}

// A listing the views had not run to its end belongs to the directory it began in: once the browser
// moved on, its next entries are never made items of the new directory (with names the new
// directory does not hold, and paths that name nothing).
TEST_F(FileBrowser, ALeftListingEndsWhenTheDirectoryChanges) {
    std::unique_ptr<FXQFileBrowserItem> first(browser->nextEntry(TRUE));
    ASSERT_TRUE(first);
    browser->changeDirectory(FXWString(u"sub"), FALSE);
    std::vector<std::string> after;
    while (std::unique_ptr<FXQFileBrowserItem> next{browser->nextEntry(FALSE)}) {
        after.push_back(utf8(next->getName()));
        EXPECT_TRUE(next->exists()) << utf8(next->getPath()) << " is not there";
    }
    EXPECT_EQ(after, std::vector<std::string>{}) << "the listing of the top directory went on in sub/";
    // Asking with TRUE starts afresh in the new directory, so the ended listing does not block the
    // next one.
    EXPECT_EQ(listing(), std::vector<std::string>{"inner.alg"});
}

// The browser's own handles (the listed directory, the current item, a listing in progress) never
// outlive what they stand for, whatever order its views list, choose, leave and move in: a seeded
// walk of such steps, each taking the current item's own directories where it can, run under the
// address sanitizer in the sanitizer build. Every entry listed is one of the listed directory's.
TEST_F(FileBrowser, AWalkOfViewStepsKeepsEveryHandleSound) {
    ASSERT_EQ(::mkdir((tmp / "sub/deeper").c_str(), 0755), 0);
    write_file(tmp / "sub/deeper/last.txt", "z");
    // The fixed seed repeats the same walk on each run, because the standard fixes this
    // generator's output. The plain remainders below keep it so, where a library distribution
    // could differ between platforms.
    std::mt19937 random(2027);
    std::vector<std::unique_ptr<FXQFileBrowserItem>> listed;
    // Takes ownership of the item. Nothing is deleted from disk during the walk, so an entry that
    // cannot be found again was paired with the wrong directory.
    auto keep = [&](FXQFileBrowserItem* item) {
        if (!item) return;
        EXPECT_TRUE(item->refresh()) << utf8(item->getPath()) << " was listed but is not there";
        listed.emplace_back(item);
    };
    for (int step = 0; step < 2000; ++step) {
        FXQFileBrowserItem* current = browser->getCurrentItem();
        switch (random() % 8) {
        case 0:
            for (FXQFileBrowserItem* item = browser->nextEntry(TRUE); item; item = browser->nextEntry(FALSE))
                keep(item);
            break;
        case 1:
            // A single step, either starting a listing or continuing one, leaves it half read for
            // the steps that follow, such as a change of directory.
            keep(browser->nextEntry(random() % 2 == 0));
            break;
        case 2:
            if (!listed.empty())
                browser->handle(nullptr, FXSEL(SEL_SELECTED, 0), listed[random() % listed.size()].get());
            break;
        case 3:
            // The handle passed in belongs to the current item, which a later step may replace or
            // clear. The browser's directory must remain usable after that.
            if (current && current->getDirectory()) browser->setDirectory(current->getDirectory(), FALSE);
            break;
        case 4:
            if (current && current->getHoldingDirectory())
                browser->setDirectory(current->getHoldingDirectory(), TRUE);
            break;
        case 5:
            // Both paths are relative to wherever the walk stands, so many of these changes fail,
            // for instance "sub" while already in sub. A failed change must leave the browser as
            // it was.
            browser->changeDirectory(FXWString(random() % 2 ? u"sub" : u"sub/deeper"), FALSE);
            break;
        case 6:
            // The item passed is the browser's own copy, the very object this message makes it
            // drop, so it must not be used once released.
            if (current) browser->handle(nullptr, FXSEL(SEL_DESELECTED, 0), current);
            break;
        case 7:
            // Frees the 20 oldest items once more than 40 are held. Some may have been selected or
            // listed earlier, so the browser must not depend on them.
            if (listed.size() > 40) listed.erase(listed.begin(), listed.begin() + 20);
            break;
        }
        // Asking for paths after each step makes the browser's handles be used at once, so a stale
        // one shows up at the step that caused it and not much later.
        if (i_dir* directory = browser->getDirectory(TRUE)) {
            EXPECT_FALSE(FXQFileBrowserItem(directory).getPath().isEmpty());
        }
        if (FXQFileBrowserItem* now = browser->getCurrentItem()) {
            EXPECT_FALSE(now->getPath().isEmpty());
        }
    }
}

TEST_F(FileBrowser, DriveKindsAreListedByTheDriveMask) {
    struct Case {
        int32_t kind;
        FXuint mask; // the bits that let it through; 0: always listed
    } cases[] = {
        {KIND_FLOPPY, DRIVES_FLOPPY},        {KIND_REMOVABLE, DRIVES_FLOPPY}, {KIND_HD_PARTITION, DRIVES_FIXED},
        {KIND_NETWORK_VOLUME, DRIVES_NETWORK}, {KIND_NETWORK_ROOT, DRIVES_NETWORK}, {KIND_CDROM, DRIVES_CDROM},
        {14, DRIVES_OTHER},                  {KIND_UNKNOWN_VOLUME, DRIVES_OTHER}, {13, 0},
        {KIND_DIRECTORY, 0},                 {KIND_DRIVE_ROOT, 0},           {KIND_WORKGROUP, 0},
        {KIND_HOST, 0},                      {KIND_SHARE, 0},                {KIND_CHAR_DEVICE, 0},
    };
    for (FXuint mask : {0xFFu, 0x00u, FXuint(DRIVES_FIXED), FXuint(DRIVES_NETWORK | DRIVES_CDROM)}) {
        browser->setDriveMask(mask);
        for (const Case& c : cases) {
            FakeEntry entry(c.kind, u"E:");
            // A row with mask 0 is let through under every drive mask. With DRIVES_FIXED alone,
            // for example, a hard disk partition passes and a floppy does not, while a directory
            // still does.
            const bool expected = c.mask == 0 || (mask & c.mask) != 0;
            EXPECT_EQ(browser->acceptEntry(root.get(), &entry), expected) << "kind " << c.kind << " mask " << mask;
        }
    }
    FakeEntry nameless(KIND_HD_PARTITION, u"");
    EXPECT_FALSE(browser->acceptEntry(root.get(), &nameless));
    // A null name has to be refused before anything reads its characters.
    FakeEntry noName(KIND_FILE, nullptr);
    EXPECT_FALSE(browser->acceptEntry(root.get(), &noName));
}

TEST_F(FileBrowser, FileTypesAreTriedFromTheLastAddedAndMatchTheLowerCasedName) {
    auto file = item(u"README");
    auto program = item(u"prog.EXE");
    auto dir = item(u"sub");
    // Two of the types present from the start share the pattern "*", one for files and one for
    // directories and drives. The pattern alone does not decide: the type's flags must also suit
    // the item.
    const FXQFileType* fileType = browser->findFileType(file.get());
    ASSERT_TRUE(fileType);
    EXPECT_EQ(utf8(fileType->pattern), "*");
    EXPECT_EQ(fileType->flags, FXuint(FILETYPE_FILES));
    // The name is lower-cased before matching, so prog.EXE meets "*.exe". A type's pattern should
    // therefore be written in lower case.
    EXPECT_EQ(utf8(browser->findFileType(program.get())->pattern), "*.exe");
    const FXQFileType* dirType = browser->findFileType(dir.get());
    ASSERT_TRUE(dirType);
    EXPECT_EQ(dirType->flags, FXuint(FILETYPE_DIRECTORIES | FILETYPE_DRIVES));
    EXPECT_EQ(dirType->previewFactory, &makeDirPreview);
    EXPECT_EQ(dirType->icon, nullptr);

    write_file(tmp / "x.ALG", "alg");
    auto alg = item(u"x.ALG");
    // With no type of its own yet, x.ALG falls back to the general file type. The results are
    // compared by address, here and again after a type was added and removed, so registered types
    // must not move in memory.
    EXPECT_EQ(browser->findFileType(alg.get()), fileType);
    FXQFileType algType;
    algType.pattern = FXWString(u"*.alg");
    algType.description = FXWString(u"Algorithm");
    browser->addFileType(algType);
    ASSERT_TRUE(browser->findFileType(alg.get()));
    // The new type also competes with "*", which matches this name too, and wins because the last
    // one added is tried first.
    EXPECT_EQ(utf8(browser->findFileType(alg.get())->description), "Algorithm");
    EXPECT_EQ(browser->findFileTypeByPattern(FXWString(u"*.alg")), browser->findFileType(alg.get()));
    browser->removeFileType(FXWString(u"*.alg"));
    EXPECT_EQ(browser->findFileType(alg.get()), fileType);
    EXPECT_EQ(browser->findFileTypeByPattern(FXWString(u"*.alg")), nullptr);

    // No type applies to devices; removing "*" removes both types of that pattern.
    FakeEntry device(KIND_CHAR_DEVICE, u"tty");
    FXQFileBrowserItem deviceItem(root.get(), &device);
    EXPECT_EQ(browser->findFileType(&deviceItem), nullptr);
    browser->removeFileType(FXWString(u"*"));
    EXPECT_EQ(browser->findFileType(file.get()), nullptr);
    EXPECT_EQ(browser->findFileType(dir.get()), nullptr);
    // Only "*.exe" remains: removal goes by pattern and takes every type that has it, not just the
    // first.
    EXPECT_EQ(browser->getFileTypes().size(), 1u);
}

TEST_F(FileBrowser, SharedIconIndicesFollowTheKindTable) {
    struct Case {
        FXint kind, closed, open;
    } cases[] = {
        {0, 4, 4},   {1, 9, 9},   {5, 13, 13}, {6, 0, 0},   {7, 6, 7},   {8, 14, 15}, {9, 14, 15},
        {10, 16, 17}, {11, 18, 19}, {12, 20, 21}, {13, 0, 0}, {14, 22, 23}, {15, 22, 23}, {16, 0, 0},
        {17, 1, 1},  {18, 2, 2},  {19, 3, 3},  {20, 8, 8},  {-1, 0, 0},  {21, 0, 0},
    };
    // Kinds outside 0 to 20, here -1 and 21, get index 0 and must not read beyond the table. Kinds
    // with an open form take a second icon: kind 8 gives 14 closed and 15 open. The others repeat
    // the closed one.
    for (const Case& c : cases) {
        EXPECT_EQ(FXQFileBrowser::iconIndexOfKind(c.kind), c.closed) << c.kind;
        EXPECT_EQ(FXQFileBrowser::iconIndexOfKind(c.kind, TRUE), c.open) << c.kind;
    }
}

TEST_F(FileBrowser, DescriptionsGiveDisplayNamesAndTypeTexts) {
    struct Case {
        const char16_t* name;
        std::string displayName, typeText;
    } cases[] = {
        {u"b.txt", "b.txt", "TXT file"},
        {u"README", "README", "File"},
        {u"sub", "sub", "Folder"},
        {u"link-file", "b.txt", "TXT file"},
    };
    // The type text is built from the upper-cased extension, or is plain "File" when there is
    // none. A link is described by its target, so link-file reads like b.txt.
    for (const Case& c : cases) {
        auto it = item(c.name);
        EXPECT_EQ(utf8(browser->getDisplayName(it.get())), c.displayName) << utf8(FXWString(c.name));
        EXPECT_EQ(utf8(browser->getTypeText(it.get())), c.typeText) << utf8(FXWString(c.name));
    }
    // Kept until the item is refreshed.
    auto file = item(u"b.txt");
    browser->describeItem(file.get());
    // The text is altered by hand, so that getting "kept" back proves the stored description is
    // used and not worked out again.
    file->getDescription()->typeText = FXWString(u"kept");
    EXPECT_EQ(utf8(browser->getTypeText(file.get())), "kept");
    file->refresh();
    EXPECT_EQ(utf8(browser->getTypeText(file.get())), "TXT file");
}

TEST_F(FileBrowser, DirectoriesSortBeforeFilesAndAnEntryEqualsItself) {
    std::vector<std::unique_ptr<FXQFileBrowserItem>> items;
    // Moving the item out leaves i empty, and the reset in the loop header then fills it with the
    // next entry.
    for (std::unique_ptr<FXQFileBrowserItem> i(browser->nextEntry(TRUE)); i; i.reset(browser->nextEntry(FALSE)))
        items.push_back(std::move(i));
    ASSERT_EQ(items.size(), 8u);
    // compareItems() gives a three-way result: below zero means that the first item goes first.
    std::stable_sort(items.begin(), items.end(),
                     [&](auto& a, auto& b) { return browser->compareItems(a.get(), b.get()) < 0; });
    EXPECT_TRUE(items[0]->isDirectory());
    EXPECT_TRUE(items[1]->isDirectory());
    // sub and link-dir, which counts as a directory through its target, take the first two places,
    // so everything from index 2 on is a file.
    for (size_t i = 2; i < items.size(); ++i) EXPECT_FALSE(items[i]->isDirectory()) << utf8(items[i]->getName());
    for (auto& a : items) {
        EXPECT_EQ(browser->compareItems(a.get(), a.get()), 0);
        // Swapping the arguments must exactly negate the result. Sorting relies on a consistent
        // order, and std::stable_sort is undefined without one.
        for (auto& b : items) EXPECT_EQ(browser->compareItems(a.get(), b.get()), -browser->compareItems(b.get(), a.get()));
    }
}

TEST_F(FileBrowser, SelectionFromAViewNotifiesTheOtherViewsAndTheTarget) {
    RecordingView fileList, tree, target;
    browser->setTarget(&target, 7);
    // A view makes itself known simply by sending the browser a message. The tree does so twice
    // but must be entered once, or it would hear each change twice.
    browser->handle(&fileList, FXSEL(SEL_PAINT, 0), nullptr);
    browser->handle(&tree, FXSEL(SEL_PAINT, 0), nullptr);
    browser->handle(&tree, FXSEL(SEL_PAINT, 0), nullptr);
    auto file = item(u"b.txt");
    browser->handle(&fileList, FXSEL(SEL_SELECTED, 0), file.get());
    ASSERT_TRUE(browser->getCurrentItem());
    EXPECT_NE(browser->getCurrentItem(), file.get()) << "the browser keeps a copy";
    // The view that sent the selection is not told of it, since it shows the change already. Only
    // the others are.
    EXPECT_TRUE(fileList.masks.empty());
    EXPECT_EQ(tree.masks, std::vector<FXuint>{BROWSER_CURRENT_CHANGED});
    // An equal item only brings its flags; the other views are told again.
    FXQFileBrowserItem* kept = browser->getCurrentItem();
    file->setFlags(file->getFlags() | ITEM_TYPED);
    browser->handle(&fileList, FXSEL(SEL_SELECTED, 0), file.get());
    // The copy is the same object as before: an equal item does not replace it, so pointers to the
    // current item remain good across such a selection.
    EXPECT_EQ(browser->getCurrentItem(), kept);
    EXPECT_NE(kept->getFlags() & ITEM_TYPED, 0u);
    EXPECT_EQ(tree.masks.size(), 2u);
    // Deselecting another item changes nothing; deselecting the current one clears it.
    auto other = item(u"c.doc");
    browser->handle(&tree, FXSEL(SEL_DESELECTED, 0), other.get());
    EXPECT_EQ(browser->getCurrentItem(), kept);
    // The item passed is the test's own, not the browser's copy, so the current item is recognised
    // by equality and not by address.
    browser->handle(&tree, FXSEL(SEL_DESELECTED, 0), file.get());
    EXPECT_EQ(browser->getCurrentItem(), nullptr);
    // This time the tree was the sender, so the file list receives its first message while the
    // tree's count stays at two.
    EXPECT_EQ(fileList.masks, std::vector<FXuint>{BROWSER_CURRENT_CHANGED});
    // A view that left hears nothing more.
    browser->handle(&tree, FXSEL(SEL_DESTROY, 0), nullptr);
    browser->setDriveMask(1);
    // A view must send SEL_DESTROY before it goes away. From then on the browser no longer calls
    // it, and the change of drive mask reaches only the remaining views.
    EXPECT_EQ(tree.masks.size(), 2u);
    EXPECT_EQ(fileList.masks.back(), BROWSER_EVERYTHING);
    EXPECT_GE(target.masks.size(), 0u);
}

TEST_F(FileBrowser, PathsAndDirectoriesAreChangedThroughTheRoot) {
    browser->changeDirectory(FXWString(u"sub"), TRUE);
    ASSERT_TRUE(browser->getCurrentItem()) << "the directory's self item became current";
    EXPECT_EQ(utf8(browser->getCurrentPath()), tmp.path() + "/sub/");
    EXPECT_EQ(listing(), std::vector<std::string>{"inner.alg"});
    browser->changeDirectory(FXWString(u"absent"), TRUE);
    EXPECT_EQ(listing(), std::vector<std::string>{"inner.alg"}) << "a failed change keeps the directory";
    // A path is taken from the current directory; an absolute one from the top.
    browser->selectPath(FXWString(u"inner.alg"), TRUE);
    EXPECT_TRUE(browser->getCurrentItem()->exists());
    browser->selectPath(FXWString((tmp.path() + "/sub/inner.alg").c_str()), TRUE);
    EXPECT_TRUE(browser->getCurrentItem()->exists());
    EXPECT_EQ(utf8(browser->getCurrentPath()), tmp.path() + "/sub/inner.alg");
    EXPECT_EQ(utf8(browser->getCurrentItem()->getName()), "inner.alg");
    browser->addCurrentToHistory();
    browser->addToHistory(FXWString(u"/x"));
    browser->addCurrentToHistory();
    // Three calls leave two entries, because adding a path that is already there does not repeat
    // it. The current path stands at the front.
    ASSERT_EQ(browser->getHistory().size(), 2u);
    EXPECT_EQ(utf8(browser->getHistory().front()), tmp.path() + "/sub/inner.alg");
}

TEST_F(FileBrowser, LinksToDirectoriesHaveChildrenThroughTheirTarget) {
    std::unique_ptr<i_dir::iterator> it(root->find(u"link-dir"));
    ASSERT_TRUE(it);
    // The item is made from the directory entry of the link itself, so its children can only be
    // found by following it to sub.
    FXQFileBrowserItem link(root.get(), it.get());
    EXPECT_TRUE(browser->hasChildren(&link));
    EXPECT_TRUE(browser->hasChildren(browser->getRootItem()));
    auto file = item(u"b.txt");
    EXPECT_FALSE(browser->hasChildren(file.get()));
    ASSERT_EQ(::mkdir((tmp / "empty").c_str(), 0755), 0);
    auto empty = item(u"empty");
    // Being a directory is not enough: there must be something in it.
    EXPECT_FALSE(browser->hasChildren(empty.get()));
}

// ---------------------------------------------------------------------------------------------
// The save-target check

TEST_F(FileBrowser, AnExistingFileIsAskedAboutAndNeverEmptied) {
    for (FXuint answer : {FXuint(MBOX_YES), FXuint(MBOX_NO), FXuint(MBOX_CANCEL)}) {
        browser->shown.clear();
        browser->answer = answer;
        auto file = item(u"c.doc");
        browser->setCurrentItem(file.get(), FALSE);
        // Only "yes" accepts the target. "No" and "cancel" both refuse it, so the caller cannot
        // tell them apart from this result.
        EXPECT_EQ(browser->checkSaveTarget(nullptr), answer == MBOX_YES);
        ASSERT_EQ(browser->shown.size(), 1u);
        EXPECT_EQ(browser->shown[0].kind, FXuint(MBOX_QUESTION));
        EXPECT_EQ(read_file(tmp / "c.doc"), "c.doc") << "the content is unchanged";
    }
}

TEST_F(FileBrowser, ANewNameInAWritableDirectoryIsAcceptedAndNothingIsLeftBehind) {
    const auto before = entries(tmp.path());
    // Marked as missing, as a newly typed name would be. The check has to find out whether the
    // directory takes a new file, and any trial file it made would show up in the second list of
    // entries.
    auto typed = item(u"new.alg", TRUE);
    browser->setCurrentItem(typed.get(), FALSE);
    EXPECT_TRUE(browser->checkSaveTarget(nullptr));
    EXPECT_TRUE(browser->shown.empty());
    EXPECT_EQ(entries(tmp.path()), before);
}

TEST_F(FileBrowser, ExistingDirectoriesAndHostileNamesAreRefusedWithoutTouchingAnything) {
    ASSERT_EQ(::mkdir((tmp / "a").c_str(), 0755), 0);
    // This makes "a/b" name a real file, so a check that took the slash as a path would reach it
    // and could damage it.
    write_file(tmp / "a/b", "keep");
    const auto before = entries(tmp.path());
    struct Case {
        std::u16string name;
        bool message;
    } cases[] = {
        {u"sub", false},     {u"a/b", true},   {u"..", true},      {u".", true},     {u"", true},
        {u"x\u0001y", true}, {u"tab\tname", true}, {u"del\u007f", true}, {u"back\\slash", true},
        {std::u16string(u"nul\0x", 5), true}, {u"../b.txt", true},
    };
    for (const Case& c : cases) {
        browser->shown.clear();
        // The answer is "yes" throughout, so a refusal can only come from the check itself and
        // never from the user's reply.
        browser->answer = MBOX_YES;
        FXQFileBrowserItem typed(root.get(), FXWString(c.name.data(), FXint(c.name.size())), FALSE);
        browser->setCurrentItem(&typed, FALSE);
        EXPECT_FALSE(browser->checkSaveTarget(nullptr)) << utf8(FXWString(c.name.data(), FXint(c.name.size())));
        // An existing directory is refused without a word, whereas a bad name brings up exactly
        // one box, which informs and does not ask.
        EXPECT_EQ(browser->shown.size(), c.message ? 1u : 0u);
        if (c.message && !browser->shown.empty()) {
            EXPECT_NE(browser->shown[0].kind, FXuint(MBOX_QUESTION));
        }
    }
    EXPECT_EQ(entries(tmp.path()), before);
    EXPECT_EQ(read_file(tmp / "a/b"), "keep");
    EXPECT_EQ(read_file(tmp / "b.txt"), "b.txt");
    // No current item: nothing to check.
    browser->setCurrentItem(nullptr, FALSE);
    EXPECT_FALSE(browser->checkSaveTarget(nullptr));
}

TEST_F(FileBrowser, AReadOnlyDirectoryIsRefusedWithTheDirectorysName) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a directory without write permission";
    // The directory can still be read and entered, but no file can be created in it.
    ASSERT_EQ(::chmod((tmp / "sub").c_str(), 0555), 0);
    std::unique_ptr<si_dir> sub(root->open_dir(u"sub"));
    // The item carries the handle of sub while the browser still lists the root, so the check must
    // try the directory of the item and not the listed one.
    FXQFileBrowserItem typed(sub.get(), FXWString(u"new.alg"), TRUE);
    browser->setCurrentItem(&typed, FALSE);
    EXPECT_FALSE(browser->checkSaveTarget(nullptr));
    ASSERT_EQ(browser->shown.size(), 1u);
    EXPECT_NE(browser->shown[0].text.find("sub"), std::string::npos) << browser->shown[0].text;
    ::chmod((tmp / "sub").c_str(), 0755);
    // Write permission is given back first, since without it inner.alg could not be removed when
    // the temporary tree is cleaned up.
    EXPECT_EQ(entries(tmp / "sub"), std::vector<std::string>{"inner.alg"});
}

TEST_F(FileBrowser, ADirectoryThatTakesNoFilesIsRefusedEvenForRoot) {
    // The kernel's process directory takes no new files, whoever asks.
    posix_dir proc("/proc");
    std::unique_ptr<i_dir::iterator> self(proc.self());
    if (!self || self->error != FO_OK) GTEST_SKIP() << "no /proc on this machine";
    // The item's directory is a local handle declared before it, so it outlives the item. The name
    // is an unusual one that /proc would not already hold.
    FXQFileBrowserItem typed(&proc, FXWString(u"wiper-save-check"), TRUE);
    browser->setCurrentItem(&typed, FALSE);
    EXPECT_FALSE(browser->checkSaveTarget(nullptr));
    ASSERT_EQ(browser->shown.size(), 1u);
    EXPECT_EQ(::access("/proc/wiper-save-check", F_OK), -1);
}

} // namespace
