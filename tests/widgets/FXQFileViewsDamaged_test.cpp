// The file-selection views over names nobody here chose: bytes that are no UTF-8, control
// characters, a backslash, a 255-byte name, links that loop, dangle or lead to a directory, an
// unreadable directory and one that goes away after it was listed. Each entry is shown or left out
// as the browser says, opened where it can be, and a name typed as listed finds the very entry.
#include "widgets/FXQDirTreeList.h"
#include "widgets/FXQFileList.h"
#include "widgets/FXQFileNameField.h"

#include "tests/widgets/file_views_fixture.h"
#include "toolkit/FXTextField.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

class DamagedNames : public FileViews {
protected:
    // The tree's node of a listed name below the root; null when the tree does not show it. A
    // link answers with its target's name, so links are told apart by the name they were made
    // under (linkName).
    FXQDirTreeItem* node(FXQDirTreeList* tree, const std::string& name, bool link = false) {
        for (FXTreeItem* c = tree->getRootNode()->getFirst(); c; c = c->getNext()) {
            auto* n = dynamic_cast<FXQDirTreeItem*>(c);
            if (!n || (n->getFileItem()->getLinkTarget() != n->getFileItem()) != link) continue;
            if (rawName(n->getFileItem()) == name) return n;
        }
        return nullptr;
    }
    // The name as the file system has it: the file library carries bytes that are no UTF-8 as
    // the units U+F800 + byte.
    static std::string rawName(FXQFileBrowserItem* item) {
        std::string out;
        const FXWString name = item->getName();
        for (FXint i = 0; i < name.length(); i++) {
            const UChar u = name.charAt(i);
            if (u >= 0xF800 && u <= 0xF8FF) {
                out.push_back(char(u - 0xF800));
            } else {
                std::string part;
                FXWString(name.tempSubString(i, 1)).toUTF8String(part);
                out += part;
            }
        }
        return out;
    }
};

TEST_F(DamagedNames, EveryEntryIsShownOpenedAndFoundAgainByItsName) {
    const std::string longName(255, 'd');
    struct Case {
        std::string name;
        std::function<void(const std::string& path)> make;
        bool listed;       // the browser lists it
        bool directory;    // a node that can be opened
        std::string inner; // an entry inside, found by opening it ("" for none)
    };
    auto dirWith = [](const std::string& inner) {
        return [inner](const std::string& path) {
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
            write_file(path + "/" + inner, "x");
        };
    };
    auto file = [](const std::string& path) { write_file(path, "x"); };
    auto link = [](const std::string& target) {
        return [target](const std::string& path) { ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0); };
    };
    const Case cases[] = {
        {"raw\xff\xfe-bytes", dirWith("inner.alg"), true, true, "inner.alg"},
        {"new\nline", dirWith("in"), true, true, "in"},
        {"tab\tname.alg", file, true, false, ""},
        {"back\\slash", dirWith("b"), true, true, "b"},
        {longName, dirWith("x"), true, true, "x"},
        {"loop", link("loop"), true, false, ""},
        {"dangling", link("nowhere/at/all"), false, false, ""},
        {"to-real", link("real"), true, true, ""}, // listed under its target's name; opens there
        {"real", dirWith("r"), true, true, "r"},
        {"locked", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0), 0); }, true, true, ""},
    };
    for (const Case& c : cases)
        c.make(tmp / c.name);

    auto* tree = new FXQDirTreeList(shell, browser.get(),
                                    DIRTREE_SHOWFILES | DIRTREE_SHOWHIDDEN | TREELIST_SELECT_BROWSE);
    auto* list = new FXQFileList(shell, browser.get(), 0);
    auto* field = new FXQFileNameField(shell, browser.get(), 0);
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool isLink = c.name == "to-real" || c.name == "loop";
        FXQDirTreeItem* shown = node(tree, c.name == "to-real" ? "real" : c.name, isLink);
        ASSERT_EQ(shown != nullptr, c.listed);
        if (!shown) continue;
        EXPECT_FALSE(shown->getText().isEmpty());
        // The file list has the same entry, with its description filled in.
        FXint row = list->findRow(shown->getFileItem());
        ASSERT_GE(row, 0);
        EXPECT_FALSE(dynamic_cast<FXQFileListItem*>(list->retrieveItem(row))->getDetails().isEmpty());
        EXPECT_EQ(shown->canOpen(), c.directory);
        if (c.directory && !isLink) {
            tree->expandTree(shown, TRUE);
            settle();
            if (!c.inner.empty()) {
                ASSERT_NE(shown->getFirst(), nullptr);
                EXPECT_EQ(rawName(dynamic_cast<FXQDirTreeItem*>(shown->getFirst())->getFileItem()), c.inner);
            }
            tree->collapseTree(shown, TRUE);
        }
        // The name as listed, typed and confirmed, finds the very entry (no extension without a
        // file type). A link to a directory is listed under its target's name, which finds the
        // target; a name with a line feed or a backslash cannot be typed as one path component.
        if (c.name != "to-real" && c.name.find('\n') == std::string::npos &&
            c.name.find('\\') == std::string::npos) {
            const FXWString typed = shown->getFileItem()->getName();
            field->getField()->setText(typed);
            field->handle(field->getField(), FXSEL(SEL_COMMAND, FXComboBox::ID_TEXT),
                          const_cast<UChar*>(typed.text()));
            settle();
            FXQFileBrowserItem* current = browser->getCurrentItem();
            ASSERT_NE(current, nullptr);
            EXPECT_TRUE(current->equals(*shown->getFileItem()));
            EXPECT_TRUE(current->exists());
        }
    }
    // A link to a directory opens the node of its target, which becomes current.
    FXQDirTreeItem* toReal = node(tree, "real", true);
    tree->expandTree(toReal, TRUE);
    settle();
    EXPECT_FALSE(toReal->isExpanded());
    EXPECT_EQ(tree->getCurrentItem(), node(tree, "real"));
    EXPECT_TRUE(node(tree, "real")->isExpanded());
    ::chmod((tmp / "locked").c_str(), 0755);
}

TEST_F(DamagedNames, ADirectoryThatGoesAfterItWasListedOpensEmptyAndLeavesOnAReread) {
    mkdir("vanishing/child");
    mkdir("stays");
    auto* tree = new FXQDirTreeList(shell, browser.get(), TREELIST_SELECT_BROWSE);
    show();
    FXQDirTreeItem* gone = node(tree, "vanishing");
    ASSERT_NE(gone, nullptr);
    ASSERT_EQ(run_command("rm -r " + shell_quote(tmp / "vanishing")), 0);
    tree->expandTree(gone, TRUE);
    settle();
    EXPECT_EQ(gone->getFirst(), nullptr);
    EXPECT_FALSE(gone->isExpanded());
    EXPECT_FALSE(gone->hasItems());
    // Choosing it tells the browser; following it back finds no node for an entry that is gone.
    tree->setCurrentItem(gone, TRUE);
    settle();
    // A contents notice for the root re-reads it: the node goes.
    FXQFileBrowserItem self(root.get());
    FXQFileChange change;
    change.item = &self;
    change.code = FILECHANGE_CONTENTS;
    tree->handle(browser.get(), FXSEL(SEL_COMMAND, FXWindow::ID_CHANGES), &change);
    settle();
    EXPECT_EQ(node(tree, "vanishing"), nullptr);
    EXPECT_NE(node(tree, "stays"), nullptr);
}

} // namespace
