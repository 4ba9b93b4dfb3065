// The directory tree over a temporary directory: which entries become nodes, filling on expansion
// and only then, the expander mark, states kept across a rebuild, following the browser's current
// item and reporting a chosen node to it (a typed name moves along), the browser's change notices,
// the idle re-read and the watches the tree holds.
#include "widgets/FXQDirTreeList.h"

#include "tests/widgets/file_views_fixture.h"
#include "toolkit/FXEvent.h"

#include <algorithm>
#include <set>

namespace {

// A browser that hands out watch handles and notes which come back.
class WatchingBrowser : public FXQFileBrowser {
public:
    using FXQFileBrowser::FXQFileBrowser;
    FXuint watchDirectory(FXQFileBrowserItem* item) override {
        watched.insert(next);
        names.push_back(item ? utf8(item->getName()) : "");
        return next++;
    }
    void unwatchDirectory(FXuint handle) override {
        EXPECT_TRUE(watched.count(handle)) << "handle " << handle << " was not handed out or came back twice";
        watched.erase(handle);
    }
    FXbool itemMenuHook(FXQFileBrowserItem* item, FXWindow*, FXint, FXint) override {
        menuAsked = item ? utf8(item->getName()) : "(none)";
        return answerMenu;
    }
    std::set<FXuint> watched;
    std::vector<std::string> names;
    FXuint next = 100;
    std::string menuAsked;
    FXbool answerMenu = FALSE;
};

class DirTree : public FileViews {
protected:
    void SetUp() override {
        FileViews::SetUp();
        mkdir("alpha/sub/deep");
        touch("alpha/a1.txt");
        mkdir("beta");
        mkdir("hidden-only");
        touch("hidden-only/.secret");
        mkdir(".dotdir");
        touch("file.alg");
        touch("notes.txt");
    }
    FXQDirTreeList* makeTree(FXuint opts = TREELIST_SELECT_BROWSE | TREELIST_SHOWS_BOXES) {
        tree = new FXQDirTreeList(shell, browser.get(), opts | LAYOUT_FILL_X | LAYOUT_FILL_Y);
        show();
        return tree;
    }
    // The child of a node (the root node for null) by name; null when there is none.
    FXQDirTreeItem* child(FXQDirTreeItem* node, const std::string& name) {
        for (FXTreeItem* c = (node ? node : tree->getRootNode())->getFirst(); c; c = c->getNext()) {
            auto* n = dynamic_cast<FXQDirTreeItem*>(c);
            if (n && nameOf(n->getFileItem()) == name) return n;
        }
        return nullptr;
    }
    FXQDirTreeItem* path(const std::vector<std::string>& names) {
        FXQDirTreeItem* node = tree->getRootNode();
        for (const std::string& n : names) {
            if (!node) return nullptr;
            node = child(node, n);
        }
        return node;
    }
    std::vector<std::string> children(FXQDirTreeItem* node) {
        std::vector<std::string> out;
        for (FXTreeItem* c = node ? node->getFirst() : nullptr; c; c = c->getNext())
            out.push_back(nameOf(dynamic_cast<FXQDirTreeItem*>(c)->getFileItem()));
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string currentName() {
        auto* node = dynamic_cast<FXQDirTreeItem*>(tree->getCurrentItem());
        return node ? nameOf(node->getFileItem()) : std::string();
    }
    std::string browserCurrentPath() {
        FXQFileBrowserItem* current = browser->getCurrentItem();
        return current ? utf8(current->getPath()) : std::string();
    }
    void notice(FXint code, FXQFileBrowserItem* item, FXQFileBrowserItem* second = nullptr) {
        FXQFileChange change;
        change.item = item;
        change.second = second;
        change.code = code;
        EXPECT_EQ(tree->handle(browser.get(), FXSEL(SEL_COMMAND, FXWindow::ID_CHANGES), &change), 1);
    }
    FXQDirTreeList* tree = nullptr;
};

TEST_F(DirTree, TheTopNodeIsTheRootAndIsFilledWithTheEntriesTheOptionsShow) {
    struct Case {
        const char* what;
        FXuint opts;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"directories", 0, {"alpha", "beta", "hidden-only"}},
        {"and files", DIRTREE_SHOWFILES, {"alpha", "beta", "file.alg", "hidden-only", "notes.txt"}},
        {"and hidden ones", DIRTREE_SHOWHIDDEN, {".dotdir", "alpha", "beta", "hidden-only"}},
        {"everything",
         DIRTREE_SHOWFILES | DIRTREE_SHOWHIDDEN,
         {".dotdir", "alpha", "beta", "file.alg", "hidden-only", "notes.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete tree;
        makeTree(c.opts);
        ASSERT_NE(tree->getRootNode(), nullptr);
        EXPECT_EQ(tree->getFirstItem(), tree->getRootNode());
        EXPECT_EQ(tree->getRootNode()->getNext(), nullptr);
        EXPECT_TRUE(tree->getRootNode()->isExpanded());
        EXPECT_EQ(children(tree->getRootNode()), c.shown);
        // Directories come before files (the browser's order).
        bool fileSeen = false;
        for (FXTreeItem* n = tree->getRootNode()->getFirst(); n; n = n->getNext()) {
            const bool isDir = dynamic_cast<FXQDirTreeItem*>(n)->getFileItem()->isDirectory();
            EXPECT_FALSE(isDir && fileSeen) << utf8(n->getText());
            fileSeen = fileSeen || !isDir;
        }
        // The idle steps fetched every node's icons and label.
        EXPECT_EQ(tree->getRefreshQueueLength(), 0);
        for (FXTreeItem* n = tree->getRootNode()->getFirst(); n; n = n->getNext()) {
            EXPECT_NE(n->getClosedIcon(), nullptr);
            EXPECT_FALSE(n->getText().isEmpty());
        }
    }
}

TEST_F(DirTree, ExpandingReadsADirectoryOnceAndCollapsingForgetsIt) {
    makeTree();
    FXQDirTreeItem* alpha = path({"alpha"});
    ASSERT_NE(alpha, nullptr);
    EXPECT_FALSE(alpha->isExpanded());
    EXPECT_TRUE(alpha->hasItems()); // the box shows before anything is read
    EXPECT_EQ(alpha->getFirst(), nullptr);
    tree->expandTree(alpha, TRUE);
    settle();
    EXPECT_TRUE(alpha->isExpanded());
    EXPECT_EQ(children(alpha), std::vector<std::string>{"sub"});
    // A directory made now is not seen by a second expansion of a filled node...
    mkdir("alpha/later");
    tree->collapseTree(alpha, FALSE);
    alpha->setExpanded(TRUE);
    tree->handle(tree, FXSEL(SEL_EXPANDED, 0), alpha);
    EXPECT_EQ(children(alpha), std::vector<std::string>{"sub"});
    // ...but collapsing drops the children and the next expansion reads the directory again.
    tree->collapseTree(alpha, TRUE);
    EXPECT_EQ(alpha->getFirst(), nullptr);
    tree->expandTree(alpha, TRUE);
    settle();
    EXPECT_EQ(children(alpha), (std::vector<std::string>{"later", "sub"}));
}

TEST_F(DirTree, ADirectoryOfHiddenEntriesOnlyLosesItsMarkWhenExpandingFindsNothing) {
    makeTree();
    FXQDirTreeItem* node = path({"hidden-only"});
    ASSERT_NE(node, nullptr);
    // The browser counts the hidden entry, so the refresh step keeps the mark.
    EXPECT_TRUE(node->hasItems());
    tree->expandTree(node, TRUE);
    settle();
    EXPECT_EQ(node->getFirst(), nullptr);
    EXPECT_FALSE(node->isExpanded());
    EXPECT_FALSE(node->hasItems());
    // An empty directory too.
    FXQDirTreeItem* beta = path({"beta"});
    EXPECT_FALSE(beta->hasItems()); // its refresh step found no entries
    tree->expandTree(beta, TRUE);
    EXPECT_FALSE(beta->isExpanded());
}

TEST_F(DirTree, ARebuildKeepsTheNodesThatWereOpenAndShowsWhatChanged) {
    makeTree();
    tree->expandTree(path({"alpha"}), TRUE);
    tree->expandTree(path({"alpha", "sub"}), TRUE);
    settle();
    ASSERT_TRUE(path({"alpha", "sub"})->isExpanded());
    const FXQDirTreeItem* oldRoot = tree->getRootNode();
    ASSERT_EQ(run_command("rmdir " + shell_quote(tmp / "beta")), 0);
    mkdir("gamma");
    // F5 rebuilds from the browser's root at the next update.
    FXEvent key;
    key.type = SEL_KEYPRESS;
    key.code = 0xFFC2;
    tree->handle(tree, FXSEL(SEL_KEYPRESS, 0), &key);
    settle();
    EXPECT_NE(tree->getRootNode(), oldRoot);
    EXPECT_EQ(children(tree->getRootNode()), (std::vector<std::string>{"alpha", "gamma", "hidden-only"}));
    ASSERT_NE(path({"alpha", "sub"}), nullptr);
    EXPECT_TRUE(path({"alpha"})->isExpanded());
    EXPECT_TRUE(path({"alpha", "sub"})->isExpanded());
    EXPECT_EQ(children(path({"alpha", "sub"})), std::vector<std::string>{"deep"});
    EXPECT_FALSE(path({"gamma"})->isExpanded());
    // Every node is in the tree once: the old ones are gone.
    FXint count = 0;
    for (FXTreeItem* i = tree->getFirstItem(); i; i = i->getBelow())
        ++count;
    EXPECT_EQ(count, 1 + 3 + 1 + 1);
}

TEST_F(DirTree, TheCurrentNodeFollowsTheBrowsersCurrentItem) {
    makeTree();
    struct Case {
        const char* what;
        std::string item;
        FXbool missing;
        std::string current; // the node that becomes current
        bool expanded;
    };
    const Case cases[] = {
        {"a directory two levels down", "alpha/sub", FALSE, "sub", true},
        {"a directory at the top", "beta", FALSE, "beta", false /* empty */},
        {"a name not made yet: its directory", "alpha/sub/new.alg", TRUE, "sub", true},
        {"an existing file the tree does not show: no node", "alpha/a1.txt", FALSE, "sub", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = itemAt(c.item, c.missing);
        if (c.missing) item->setFlags(item->getFlags() | ITEM_TYPED);
        browser->setCurrentItem(item.get(), TRUE);
        settle();
        EXPECT_EQ(currentName(), c.current);
        if (auto* node = dynamic_cast<FXQDirTreeItem*>(tree->getCurrentItem())) {
            EXPECT_EQ(node->isExpanded(), c.expanded);
        }
    }
    // An entry that could not be reached is not followed.
    auto unreachable = itemAt("beta");
    unreachable->setFlags(unreachable->getFlags() | 0x40);
    browser->setCurrentItem(unreachable.get(), TRUE);
    settle();
    EXPECT_EQ(currentName(), "sub");
}

TEST_F(DirTree, ChoosingANodeMakesItTheBrowsersCurrentItemAndATypedNameMovesAlong) {
    makeTree();
    FXQDirTreeItem* beta = path({"beta"});
    tree->setCurrentItem(beta, TRUE); // browse mode: selected with notice
    EXPECT_EQ(nameOf(browser->getCurrentItem()), "beta");
    EXPECT_EQ(browser->getDirectory()->relation(beta->getFileItem()->getDirectory()), 0);

    // A new name typed for saving moves into the chosen directory instead.
    auto typed = itemAt("mine.alg", TRUE);
    typed->setFlags(typed->getFlags() | ITEM_TYPED);
    browser->setCurrentItem(typed.get(), FALSE);
    FXQDirTreeItem* alpha = path({"alpha"});
    tree->setCurrentItem(alpha, TRUE);
    FXQFileBrowserItem* moved = browser->getCurrentItem();
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(nameOf(moved), "mine.alg");
    EXPECT_TRUE(moved->getFlags() & ITEM_TYPED);
    EXPECT_FALSE(moved->exists());
    EXPECT_EQ(utf8(moved->getPath()), tmp / "alpha/mine.alg");

    // So does a name confirmed for a file not made yet (no longer flagged as typed).
    auto confirmed = itemAt("alpha/later.alg", TRUE);
    browser->setCurrentItem(confirmed.get(), FALSE);
    tree->setCurrentItem(path({"beta"}), TRUE);
    EXPECT_EQ(utf8(browser->getCurrentItem()->getPath()), tmp / "beta/later.alg");

    // A typed name of an existing directory is a choice of that directory: the node itself is taken.
    auto typedDir = itemAt("beta");
    typedDir->setFlags(typedDir->getFlags() | ITEM_TYPED);
    browser->setCurrentItem(typedDir.get(), FALSE);
    tree->setCurrentItem(path({"hidden-only"}), TRUE);
    EXPECT_EQ(nameOf(browser->getCurrentItem()), "hidden-only");
}

TEST_F(DirTree, ARightClickChoosesTheNodeUnderThePointerAndAsksForItsMenu) {
    auto* watching = new WatchingBrowser(root.get(), app.get());
    browser.reset(watching);
    makeTree();
    FXQDirTreeItem* beta = path({"beta"});
    ASSERT_NE(beta, nullptr);
    FXEvent press;
    press.type = SEL_RIGHTBUTTONPRESS;
    press.click_count = 1;
    press.win_x = beta->getX() + 30;
    press.win_y = beta->getY() + 2;
    tree->handle(tree, FXSEL(SEL_RIGHTBUTTONPRESS, 0), &press);
    FXEvent release = press;
    release.type = SEL_RIGHTBUTTONRELEASE;
    tree->handle(tree, FXSEL(SEL_RIGHTBUTTONRELEASE, 0), &release);
    settle();
    EXPECT_EQ(currentName(), "beta");
    EXPECT_EQ(nameOf(browser->getCurrentItem()), "beta");
    EXPECT_EQ(watching->menuAsked, "beta");
}

TEST_F(DirTree, ChangeNoticesFromTheBrowserAddRemoveReplaceAndClose) {
    makeTree();
    tree->expandTree(path({"alpha"}), TRUE);
    settle();
    // 1: created (a second notice of the same entry adds nothing).
    mkdir("alpha/made");
    auto made = itemAt("alpha/made");
    notice(FILECHANGE_CREATED, made.get());
    notice(FILECHANGE_CREATED, made.get());
    EXPECT_EQ(children(path({"alpha"})), (std::vector<std::string>{"made", "sub"}));
    // 3: replaced.
    mkdir("alpha/renamed");
    auto renamed = itemAt("alpha/renamed");
    notice(FILECHANGE_REPLACED, made.get(), renamed.get());
    EXPECT_EQ(children(path({"alpha"})), (std::vector<std::string>{"renamed", "sub"}));
    // 2: deleted.
    notice(FILECHANGE_DELETED, renamed.get());
    EXPECT_EQ(children(path({"alpha"})), std::vector<std::string>{"sub"});
    // 5: closed.
    auto alphaItem = itemAt("alpha");
    notice(FILECHANGE_CLOSED, alphaItem.get());
    EXPECT_EQ(path({"alpha"})->getFirst(), nullptr);
    EXPECT_FALSE(path({"alpha"})->isExpanded());
    // Unknown codes are answered and ignored.
    notice(99, alphaItem.get());
    EXPECT_EQ(children(tree->getRootNode()), (std::vector<std::string>{"alpha", "beta", "hidden-only"}));
}

TEST_F(DirTree, AContentsNoticeRereadsTheDirectoryInIdleSteps) {
    makeTree();
    tree->expandTree(path({"alpha"}), TRUE);
    settle();
    FXQDirTreeItem* sub = path({"alpha", "sub"});
    ASSERT_EQ(run_command("rm -r " + shell_quote(tmp / "alpha/sub")), 0);
    for (const char* name : {"n1", "n2", "n3"})
        mkdir(std::string("alpha/") + name);
    auto alphaItem = itemAt("alpha");
    notice(FILECHANGE_CONTENTS, alphaItem.get());
    EXPECT_EQ(tree->getRereadCount(), 1);
    // One entry per idle step: after one step the pass is still under way...
    FXRawEvent event;
    app->getNextEvent(event, FALSE);
    app->getNextEvent(event, FALSE);
    // ...and another notice starts it again from the first entry; nothing is listed twice.
    mkdir("alpha/n4");
    notice(FILECHANGE_CONTENTS, alphaItem.get());
    settle();
    EXPECT_EQ(tree->getRereadCount(), 0);
    EXPECT_EQ(children(path({"alpha"})), (std::vector<std::string>{"n1", "n2", "n3", "n4"}));
    (void)sub; // removed with the pass: the pointer is not used again
    // A notice for a directory that has no node rebuilds the tree.
    mkdir("zeta");
    auto unknown = itemAt("nowhere/else");
    notice(FILECHANGE_CONTENTS, unknown.get());
    EXPECT_NE(path({"zeta"}), nullptr);
}

TEST_F(DirTree, WatchesAreHeldForFilledDirectoriesAndAllComeBack) {
    auto* watching = new WatchingBrowser(root.get(), app.get());
    browser.reset(watching);
    makeTree();
    EXPECT_EQ(watching->watched.size(), 1u); // the root
    tree->expandTree(path({"alpha"}), TRUE);
    tree->expandTree(path({"alpha", "sub"}), TRUE);
    settle();
    EXPECT_EQ(watching->watched.size(), 3u);
    EXPECT_EQ(tree->getWatches().size(), 3u);
    // Collapsing alpha ends its watch and those of the nodes below it.
    tree->collapseTree(path({"alpha"}), TRUE);
    EXPECT_EQ(watching->watched.size(), 1u);
    tree->expandTree(path({"alpha"}), TRUE);
    settle();
    EXPECT_EQ(watching->watched.size(), 2u);
    // A rebuild hands the old nodes' watches back and takes new ones.
    tree->handle(tree, FXSEL(SEL_CHANGED, FXWindow::ID_CHANGES), reinterpret_cast<void*>(uintptr_t(~0u)));
    settle();
    EXPECT_EQ(watching->watched.size(), 2u);
    shell->destroy();
    EXPECT_TRUE(watching->watched.empty());
    EXPECT_TRUE(tree->getWatches().empty());
}

TEST_F(DirTree, NodesAreMadeFromBrowserItemsOnly) {
    makeTree();
    EXPECT_EQ(tree->createItem(w("text"), nullptr, nullptr, nullptr), nullptr);
    // A leaf made for a file gets the plain file icon until its refresh step.
    auto file = itemAt("notes.txt");
    FXQDirTreeItem* leaf = tree->addFileItem(file.release());
    EXPECT_EQ(leaf->getClosedIcon(), browser->getSharedIcon(4));
    EXPECT_FALSE(leaf->hasItems());
    EXPECT_FALSE(leaf->canOpen());
    tree->addItemLast(tree->getRootNode(), leaf);
    settle();
    EXPECT_EQ(tree->getRefreshQueueLength(), 0);
    // Removing a node still waiting for its refresh takes it out of the queue.
    FXQDirTreeItem* waiting = tree->addFileItem(itemAt("beta").release());
    tree->addItemLast(tree->getRootNode(), waiting);
    EXPECT_EQ(tree->getRefreshQueueLength(), 1);
    tree->removeItem(waiting);
    EXPECT_EQ(tree->getRefreshQueueLength(), 0);
    settle();
}

} // namespace
