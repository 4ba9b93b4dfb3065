// File browser items over a temporary tree of local files: lazy reading, links, paths,
// extensions, equality and copies.
#include "widgets/FXQFileBrowserItem.h"

#include "files/posix_dir.h"
#include "tests/support/test_support.h"
#include "tests/support/text_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace {

// report.txt, README, .profile, a.b.c, sub/inner.alg, link-dir -> sub, link-file -> report.txt,
// dangling -> nowhere.
class FileBrowserItem : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"report.txt", "README", ".profile", "a.b.c"})
            write_file(tmp / name, "x");
        // The directory comes before the file inside it. A failed ASSERT here ends the set-up, and
        // GoogleTest then skips the test body, so no test runs on half a tree.
        ASSERT_EQ(run_command("mkdir " + shell_quote(tmp / "sub")), 0);
        write_file(tmp / "sub/inner.alg", "y");
        // A symlink stores its target as text, read relative to the directory that holds the link,
        // so these resolve inside the temporary tree. "nowhere" names nothing until a test writes
        // it.
        ASSERT_EQ(::symlink("sub", (tmp / "link-dir").c_str()), 0);
        ASSERT_EQ(::symlink("report.txt", (tmp / "link-file").c_str()), 0);
        ASSERT_EQ(::symlink("nowhere", (tmp / "dangling").c_str()), 0);
        root = std::make_unique<posix_dir>(tmp.path());
    }

    // The item of a listed entry of the root.
    std::unique_ptr<FXQFileBrowserItem> listed(const char16_t* name) {
        // The iterator is freed when this returns, so the item must already have taken from the
        // entry what it needs. Only the directory handle, owned by the fixture, lives on beside
        // it.
        std::unique_ptr<i_dir::iterator> it(root->find(name));
        EXPECT_TRUE(it && it->error == FO_OK);
        return std::make_unique<FXQFileBrowserItem>(root.get(), it.get());
    }

    // Members are destroyed in reverse order, so the directory handle goes before the tree it
    // stands for. Items made in a test body are gone before either.
    temp_dir tmp;
    std::unique_ptr<posix_dir> root;
};

TEST_F(FileBrowserItem, AMissingNameIsNotLookedUpAndKeepsItsPathAndExtension) {
    FXQFileBrowserItem item(root.get(), FXWString(u"new.alg"), TRUE);
    EXPECT_FALSE(item.exists());
    EXPECT_EQ(item.getKind(), -1);
    // Masking with both bits and comparing with one checks two things at once: the item is marked
    // missing, and it does not count as read.
    EXPECT_EQ(item.getFlags() & (ITEM_MISSING | ITEM_VALID), FXuint(ITEM_MISSING));
    EXPECT_EQ(utf8(item.getExtension()), ".alg");
    EXPECT_EQ(utf8(item.getPath()), tmp.path() + "/new.alg");
    // Created meanwhile: seen only after a refresh.
    write_file(tmp / "new.alg", "z");
    // The file is on disk by now, but the item still answers from its remembered state. Only
    // refresh() looks again, and its result tells whether the entry was found.
    EXPECT_FALSE(item.exists());
    EXPECT_TRUE(item.refresh());
    EXPECT_TRUE(item.exists());
    EXPECT_TRUE(item.isFile());
}

TEST_F(FileBrowserItem, ABareNameIsReadWhenFirstAskedFor) {
    FXQFileBrowserItem file(root.get(), FXWString(u"report.txt"), FALSE);
    // The flags must be checked before any other question, because getKind() on the next line is
    // what makes the item read its entry.
    EXPECT_EQ(file.getFlags() & ITEM_VALID, 0u);
    EXPECT_EQ(file.getKind(), KIND_FILE);
    EXPECT_TRUE(file.exists());
    EXPECT_NE(file.getIdentifier(), nullptr);
    FXQFileBrowserItem dir(root.get(), FXWString(u"sub"), FALSE);
    EXPECT_TRUE(dir.isDirectory());
    EXPECT_TRUE(dir.isFolder());
    // A directory's path ends in a slash, while a file's, as with new.alg in the test above, does
    // not.
    EXPECT_EQ(utf8(dir.getPath()), tmp.path() + "/sub/");
    FXQFileBrowserItem absent(root.get(), FXWString(u"absent"), FALSE);
    EXPECT_FALSE(absent.exists());
    EXPECT_NE(absent.getFlags() & ITEM_MISSING, 0u);
}

TEST_F(FileBrowserItem, ExtensionsOfListedAndTypedNames) {
    struct Case {
        const char16_t* name;
        FXbool typed;
        const char* extension;
    } cases[] = {
        {u"report.txt", FALSE, ".txt"}, {u"README", FALSE, "."}, {u"README", TRUE, ""},
        {u".profile", FALSE, ""},       {u"a.b.c", FALSE, ".c"},
    };
    // A name without a dot gives "." when listed but "" when typed, so the two cases of README
    // differ only in ITEM_TYPED. The leading dot of .profile starts no extension, and a.b.c yields
    // only its last part, ".c".
    for (const Case& c : cases) {
        FXQFileBrowserItem item(root.get(), FXWString(c.name), FALSE);
        if (c.typed) item.setFlags(item.getFlags() | ITEM_TYPED);
        EXPECT_EQ(utf8(item.getExtension()), c.extension) << utf8(FXWString(c.name)) << c.typed;
    }
}

TEST_F(FileBrowserItem, LinksAnswerForTheirTargetAndADanglingOneIsTriedOnce) {
    auto toDir = listed(u"link-dir");
    EXPECT_TRUE(toDir->isDirectory());
    EXPECT_EQ(utf8(toDir->getName()), "sub");
    // Iterating the link's directory reaches the target's entries: the first one is the file in
    // sub, not an entry of the root.
    std::unique_ptr<i_dir::iterator> it(toDir->getDirectory()->iterate());
    ASSERT_TRUE(it);
    ASSERT_EQ(it->error, FO_OK);
    EXPECT_EQ(utf8(FXWString(it->name())), "inner.alg");

    auto toFile = listed(u"link-file");
    EXPECT_TRUE(toFile->isFile());
    EXPECT_EQ(utf8(toFile->getExtension()), ".txt");

    auto dangling = listed(u"dangling");
    EXPECT_EQ(dangling->getLinkTarget(), nullptr);
    EXPECT_NE(dangling->getFlags() & ITEM_LINKTRIED, 0u);
    // The kind falls back to that of a file, yet isFile() and exists() are both false. Code that
    // needs a real file must therefore not go by the kind alone.
    EXPECT_EQ(dangling->getKind(), KIND_FILE);
    EXPECT_FALSE(dangling->isDirectory());
    EXPECT_FALSE(dangling->isFile());
    EXPECT_FALSE(dangling->exists());
    EXPECT_EQ(utf8(dangling->getName()), "");
    EXPECT_EQ(utf8(dangling->getPath()), "");
    // Made valid now, it stays unresolved: the link is resolved at most once.
    write_file(tmp / "nowhere", "late");
    EXPECT_EQ(dangling->getLinkTarget(), nullptr);
}

TEST_F(FileBrowserItem, ItemsForOneEntryCompareEqualHoweverTheyWereMade) {
    auto listedItem = listed(u"report.txt");
    std::unique_ptr<si_dir> other(root->open_dir(u"sub"));
    // Going down to sub and back up gives a second handle for the root's directory, so equality
    // cannot rest on both items sharing one handle.
    std::unique_ptr<si_dir> back(other->open_dir(u".."));
    FXQFileBrowserItem viaOtherHandle(back.get(), FXWString(u"report.txt"), FALSE);
    EXPECT_TRUE(viaOtherHandle.exists());
    EXPECT_TRUE(listedItem->equals(viaOtherHandle));
    EXPECT_TRUE(viaOtherHandle.equals(*listedItem));
    // Without identifiers, names compare without regard to letter case.
    FXQFileBrowserItem upper(root.get(), FXWString(u"NEW.ALG"), TRUE);
    FXQFileBrowserItem lower(root.get(), FXWString(u"new.alg"), TRUE);
    EXPECT_TRUE(upper.equals(lower));
    FXQFileBrowserItem elsewhere(other.get(), FXWString(u"new.alg"), TRUE);
    // The same name in another directory is a different entry, and an item without a directory
    // equals none that has one, whichever side asks.
    EXPECT_TRUE(upper.notEquals(elsewhere));
    FXQFileBrowserItem noDir(nullptr, FXWString(u"new.alg"), TRUE);
    EXPECT_FALSE(upper.equals(noDir));
    EXPECT_FALSE(noDir.equals(upper));
    // The directory's self item equals the item listed for it in its parent.
    FXQFileBrowserItem self(other.get());
    auto sub = listed(u"sub");
    EXPECT_TRUE(self.equals(*sub));
    EXPECT_EQ(self.getKind(), KIND_DIRECTORY);
    EXPECT_EQ(utf8(self.getName()), "sub");
}

TEST_F(FileBrowserItem, CopiesOwnTheirHandlesAndTexts) {
    std::unique_ptr<FXQFileBrowserItem> copy;
    {
        // The original dies at the end of this block. Everything asked of the copy afterwards
        // fails, or reads freed memory, if the clone merely shares the directory handle or the
        // description.
        auto original = listed(u"sub");
        original->setDescription(new FXQFileDescription{FXWString(u"Sub"), FXWString(u"Folder")});
        copy.reset(original->clone());
    }
    EXPECT_TRUE(copy->isFolder());
    ASSERT_NE(copy->getDescription(), nullptr);
    EXPECT_EQ(utf8(copy->getDescription()->typeText), "Folder");
    std::unique_ptr<i_dir::iterator> it(copy->iterate());
    ASSERT_TRUE(it);
    EXPECT_EQ(it->error, FO_OK);
    // A refresh drops the texts.
    EXPECT_TRUE(copy->refresh());
    EXPECT_EQ(copy->getDescription(), nullptr);
}

TEST_F(FileBrowserItem, AnEntryThatVanishesIsMissingAfterARefresh) {
    auto item = listed(u"a.b.c");
    ASSERT_EQ(::unlink((tmp / "a.b.c").c_str()), 0);
    // The unlink goes unnoticed until refresh(), which then returns false and marks the item
    // missing.
    EXPECT_TRUE(item->exists()); // read when listed
    EXPECT_FALSE(item->refresh());
    EXPECT_NE(item->getFlags() & ITEM_MISSING, 0u);
}

} // namespace
