// The file list over a temporary directory: the current directory's entries with directories
// first, details filled one row per idle step, a chosen row becoming the browser's current item
// (which its target hears of, as the preview does), the current row following the browser, and a
// relist when the directory or the file type changes. Also the file type filter beside it.
#include "widgets/FXQFileList.h"
#include "widgets/FXQFileNameField.h"
#include "widgets/FXQFilePreview.h"

#include "tests/widgets/file_views_fixture.h"
#include "toolkit/FXList.h"

namespace {

// The browser's target: what the browser said its current item is after each change.
class CurrentItemWatcher : public FXObject {
public:
    long handle(FXObject*, FXSelector sel, void* ptr) override {
        if (FXSELTYPE(sel) != SEL_CHANGED) return 0;
        auto* item = static_cast<FXQFileBrowserItem*>(ptr);
        heard.push_back(item ? utf8(item->getName()) : std::string("(none)"));
        return 1;
    }
    std::vector<std::string> heard;
};

class FileList : public FileViews {
protected:
    void SetUp() override {
        FileViews::SetUp();
        touch("zz-first-made.txt");
        mkdir("dir-b");
        touch("a.alg");
        mkdir("dir-a/inner");
        touch("dir-a/inside.alg");
        touch("readme");
    }
    void makeList(FXuint opts = 0) {
        list = new FXQFileList(shell, browser.get(), opts | LAYOUT_FILL_X | LAYOUT_FILL_Y);
        show();
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (FXint i = 0; i < list->getNumItems(); i++)
            out.push_back(nameOf(dynamic_cast<FXQFileListItem*>(list->retrieveItem(i))->getFileItem()));
        return out;
    }
    std::string currentRow() {
        auto* row = dynamic_cast<FXQFileListItem*>(list->getCurrentItem());
        return row ? nameOf(row->getFileItem()) : std::string();
    }
    FXint rowOf(const std::string& name) {
        for (FXint i = 0; i < list->getNumItems(); i++)
            if (nameOf(dynamic_cast<FXQFileListItem*>(list->retrieveItem(i))->getFileItem()) == name)
                return i;
        return -1;
    }
    FXQFileList* list = nullptr;
};

TEST_F(FileList, ListsTheCurrentDirectoryWithDirectoriesFirstAndFillsInDetails) {
    makeList();
    const std::vector<std::string> listed = rows();
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.begin() + 2),
              (std::set<std::string>{"dir-a", "dir-b"}));
    EXPECT_EQ(std::set<std::string>(listed.begin() + 2, listed.end()),
              (std::set<std::string>{"a.alg", "readme", "zz-first-made.txt"}));
    // Two columns: the name (sortable, sorted) and the description (not sortable).
    ASSERT_NE(list->findColumn(0), nullptr);
    ASSERT_NE(list->findColumn(1), nullptr);
    EXPECT_EQ(list->findColumn(0)->flags, FXuint(0x520));
    EXPECT_EQ(list->findColumn(1)->flags, FXuint(0x20));
    EXPECT_EQ(list->getSortColumn(), 0);
    // The idle steps gave every row its label, icon and description.
    EXPECT_EQ(list->getDetailQueueLength(), 0);
    for (FXint i = 0; i < list->getNumItems(); i++) {
        auto* row = dynamic_cast<FXQFileListItem*>(list->retrieveItem(i));
        FXWString text;
        EXPECT_TRUE(row->getColumnText(0, text, 0));
        EXPECT_EQ(text, browser->getDisplayName(row->getFileItem()));
        EXPECT_TRUE(row->getColumnText(1, text, 0));
        EXPECT_FALSE(text.isEmpty()) << i;
        EXPECT_EQ(text, browser->getTypeText(row->getFileItem()));
        EXPECT_FALSE(row->getColumnText(2, text, 0));
        FXIcon* icon = nullptr;
        EXPECT_TRUE(row->getColumnIcon(0, icon));
        EXPECT_EQ(icon, browser->getItemIcon(row->getFileItem()));
        EXPECT_FALSE(row->getColumnIcon(1, icon));
    }
}

TEST_F(FileList, UnsortedListsKeepTheDirectorysOrderButStillPutDirectoriesFirstWhenSorted) {
    makeList(FILELIST_UNSORTED);
    EXPECT_EQ(list->getSortColumn(), -1);
    EXPECT_EQ(list->getNumItems(), 5);
    // Sorting by the name later puts the directories first.
    list->sortByColumn(list->findColumn(0));
    const std::vector<std::string> sorted = rows();
    EXPECT_EQ(std::set<std::string>(sorted.begin(), sorted.begin() + 2),
              (std::set<std::string>{"dir-a", "dir-b"}));
}

TEST_F(FileList, AChosenRowBecomesTheBrowsersCurrentItemAndItsTargetHearsOfIt) {
    CurrentItemWatcher watcher;
    browser->setTarget(&watcher, 7);
    makeList();
    const FXint row = rowOf("a.alg");
    ASSERT_GE(row, 0);
    watcher.heard.clear();
    list->getList()->setCurrentItem(row, TRUE);
    list->getList()->selectItem(row, TRUE);
    EXPECT_EQ(nameOf(browser->getCurrentItem()), "a.alg");
    ASSERT_FALSE(watcher.heard.empty());
    EXPECT_EQ(watcher.heard.back(), "a.alg");
    browser->setTarget(nullptr, 0);
}

// The preview beside the list shows the file under the list's cursor (after its delay).
TEST_F(FileList, ThePreviewFollowsTheRowUnderTheCursor) {
    auto* panel = new FXQFilePreviewPanel(shell, browser.get(), 0);
    makeList();
    list->getList()->setCurrentItem(rowOf("readme"), TRUE);
    list->getList()->selectItem(rowOf("readme"), TRUE);
    settle();
    EXPECT_TRUE(panel->isFillPending());
    wait(FXQFilePreviewPanel::FILL_DELAY);
    auto* pane = dynamic_cast<FXQFileDefaultPreview*>(panel->getPreview());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(utf8(pane->getNameLabel()->getText()), "readme");
}

TEST_F(FileList, TheCurrentRowFollowsTheBrowserAndAnotherDirectoryIsListed) {
    makeList();
    auto readme = itemAt("readme");
    browser->setCurrentItem(readme.get(), TRUE);
    settle();
    EXPECT_EQ(currentRow(), "readme");
    EXPECT_TRUE(list->getList()->isItemSelected(rowOf("readme")));
    // A current item that is not listed leaves no row selected.
    auto missing = itemAt("not-there.alg", TRUE);
    browser->setCurrentItem(missing.get(), TRUE);
    settle();
    EXPECT_EQ(list->getNextSelected(-1), -1);
    // Into another directory: relisted.
    browser->changeDirectory(w("dir-a"), TRUE);
    settle();
    EXPECT_EQ(rows(), (std::vector<std::string>{"inner", "inside.alg"}));
    // A new file shows after a refresh of the browser (all bits).
    touch("dir-a/later.alg");
    browser->refresh();
    settle();
    EXPECT_EQ(list->getNumItems(), 3);
}

TEST_F(FileList, AFileTypeChosenInTheFilterRelistsTheFiles) {
    browser->setFilters(w("All files (*)\nAlgorithm files (*.alg)\n"));
    makeList();
    auto* filter = new FXQFileNameFilter(shell, browser.get(), 0);
    filter->create();
    settle();
    ASSERT_EQ(filter->getNumItems(), 2);
    EXPECT_EQ(utf8(filter->getText()), "All files (*)");
    EXPECT_EQ(list->getNumItems(), 5);
    // The user picks the second type: the browser takes it and the list shows only its files.
    filter->setCurrentItem(1);
    filter->handle(filter, FXSEL(SEL_COMMAND, 0), const_cast<UChar*>(filter->getText().text()));
    EXPECT_EQ(browser->getCurrentFilterIndex(), 1);
    settle();
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_GE(rowOf("a.alg"), 0);
    EXPECT_EQ(rowOf("readme"), -1);
    EXPECT_EQ(utf8(filter->getText()), "Algorithm files (*.alg)");
    // The filter without types is empty.
    browser->clearFilters();
    settle();
    EXPECT_EQ(filter->getNumItems(), 0);
}

TEST_F(FileList, RowsAreMadeFromBrowserItemsOnlyAndLeaveTheDetailQueueWhenRemoved) {
    makeList();
    EXPECT_EQ(list->createItem(w("text"), nullptr, nullptr), nullptr);
    // Relisting queues every row again; removing rows before their step leaves nothing behind.
    browser->refresh();
    app->refresh();
    app->flush();
    EXPECT_EQ(list->getDetailQueueLength(), 5);
    while (list->getNumItems() > 1)
        list->removeItem(0);
    EXPECT_EQ(list->getDetailQueueLength(), 1);
    settle();
    EXPECT_EQ(list->getDetailQueueLength(), 0);
    // Out-of-range indices are refused.
    list->removeItem(5);
    list->removeItem(-1);
    EXPECT_EQ(list->getNumItems(), 1);
}

TEST_F(FileList, ADirectoryThatCannotBeListedGivesAnEmptyList) {
    makeList();
    ASSERT_EQ(run_command("rm -r " + shell_quote(tmp.path()) + "/*"), 0);
    ASSERT_EQ(run_command("rmdir " + shell_quote(tmp.path())), 0);
    browser->refresh();
    settle();
    EXPECT_EQ(list->getNumItems(), 0);
    mkdir("");
}

} // namespace
