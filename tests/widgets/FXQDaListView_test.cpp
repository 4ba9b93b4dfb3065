// The disk and partition lists over the disk browser document of an sfdisk-made machine: rows and
// cells against `sfdisk -J` and the document's own texts, one headed group per disk, the columns a
// new list shows, the folder rules, and the partition list's sort keys as a table.
#include "tests/disks/table_fixtures.h"
#include "tests/toolkit/controls_fixture.h"
#include "tests/widgets/da_machine.h"

#include "files/catalogue.h"
#include "files/formatting.h"
#include "tests/support/text_support.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQDaListView.h"
#include "widgets/FXQHeader.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class DaLists : public ControlsTest {
protected:
    void SetUp() override {
        open(32);
        if (const char* tool = da_machine_missing_tool()) GTEST_SKIP() << "needs " << tool;
        ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
        init_number_formats();
        std::string why;
        ASSERT_TRUE(m.build(why)) << why;
        doc = new FXQDaBrowser(app, nullptr, 0);
    }
    void TearDown() override {
        delete list;
        delete doc;
        ControlsTest::TearDown();
    }
    template <typename T> T* show(FXuint opts = 0) {
        auto* made = new T(shell, doc, opts);
        list = made;
        place(made, 0, 0, 600, 400);
        updatePass();
        return made;
    }
    // The rows group by group: the group's heading and its rows.
    std::vector<std::pair<std::string, std::vector<FXQIconItem*>>> groups() const {
        std::vector<std::pair<std::string, std::vector<FXQIconItem*>>> out;
        for (FXQTerminal* g : list->getRootContainer()->getChildren()) {
            auto* group = dynamic_cast<FXQIconGroup*>(g);
            if (!group) continue;
            out.emplace_back(utf8(group->getText()), std::vector<FXQIconItem*>{});
            for (FXQTerminal* row : group->getChildren()) out.back().second.push_back(dynamic_cast<FXQIconItem*>(row));
        }
        return out;
    }
    // The ids of the columns shown (not hidden), in header order.
    std::vector<FXint> shownColumns() const {
        std::vector<FXint> out;
        for (FXint i = 0; i < list->getNumColumns(); ++i)
            if (const FXQColumnDescriptor* c = list->getColumn(i); c && !(c->flags & COLUMN_HIDDEN)) out.push_back(c->id);
        return out;
    }
    static std::string cell(FXQIconItem* row, FXint column) { return utf8(row->getColumnText(column)); }
    static std::string text(const FXQBrowserItem* item, int column) {
        FXWString out;
        static_cast<const FXQDaBrowserItem*>(item)->getText(column, out);
        return utf8(out);
    }

    machine m;
    FXQDaBrowser* doc = nullptr;
    FXQDaListView* list = nullptr;
};

TEST_F(DaLists, TheDiskListShowsEveryDiskWithItsTextsAndColumns) {
    show<FXQDaDiskList>();
    EXPECT_EQ(shownColumns(), (std::vector<FXint>{0, 2, 3, 5})) << "the check column and column 4 start hidden";
    ASSERT_EQ(list->findColumn(1), -1) << "id 1 is not used";
    const auto g = groups();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].first, "") << "disks have no heading";
    ASSERT_EQ(g[0].second.size(), 2u);
    const uint64_t sizes[] = {DISK_SECTORS * 512, 4u << 20};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        FXQIconItem* row = g[0].second[i];
        EXPECT_EQ(cell(row, 0), "Disk " + std::to_string(i + 1));
        EXPECT_EQ(cell(row, FXQDaDiskList::COL_NUMBER), std::to_string(i + 1));
        EXPECT_EQ(cell(row, FXQDaDiskList::COL_CAPACITY), utf8(format_size(double(sizes[i]), SIZE_AUTO, -1)));
        EXPECT_EQ(cell(row, FXQDaDiskList::COL_MODEL), text(row->getBrowserItem(), DACOL_MODEL));
        // A disk without bus details shows the bus text alone.
        EXPECT_EQ(cell(row, FXQDaDiskList::COL_BUS),
                  text(row->getBrowserItem(), DACOL_BUS) + text(row->getBrowserItem(), DACOL_ADDRESS));
        for (FXint variant = 0; variant < 3; ++variant)
            EXPECT_EQ(row->getColumnIcon(0, variant), doc->getItemIcon(row->getBrowserItem(), variant));
    }
}

// The folder of a disk list is the computer above whatever is current, so a current logical
// partition still shows every disk.
TEST_F(DaLists, ADiskListFollowingALogicalPartitionShowsTheComputersDisks) {
    std::unique_ptr<FXQBrowser::iterator> disks(doc->createIterator(nullptr));
    ASSERT_TRUE(disks && disks->isValid());
    std::unique_ptr<FXQBrowser::iterator> holders(doc->createIterator(disks->getItem()));
    const FXQBrowserItem* logical = nullptr;
    for (; holders && holders->isValid(); holders->next())
        if (holders->getItem()->kind() == DAITEM_LOGICAL) {
            logical = holders->getItem();
            break;
        }
    ASSERT_TRUE(logical);
    doc->setCurrentItem(logical, FALSE);
    show<FXQDaDiskList>(BROWSERVIEW_SHOWCURRENT);
    const auto g = groups();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].second.size(), 2u);
}

// Every partition of each disk as sfdisk -J lists it (extended containers left out), in one group
// per disk headed by the disk's name, with free space between.
TEST_F(DaLists, ThePartitionListOfAllDisksFollowsSfdisk) {
    show<FXQDaPartitionList>(DAPARTLIST_ALLDISKS | DAPARTLIST_UNSORTED);
    EXPECT_EQ(shownColumns(), (std::vector<FXint>{0, 1, 3, 4, 8}));
    const auto g = groups();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].first, "Disk 1");
    EXPECT_EQ(g[1].first, "Disk 2");
    std::set<std::vector<std::string>> seen, expected;
    for (FXQIconItem* row : g[0].second) {
        const int kind = row->getBrowserItem()->kind();
        ASSERT_GT(kind, DAITEM_EXTENDED);
        if (kind != DAITEM_PRIMARY && kind != DAITEM_LOGICAL) {
            EXPECT_EQ(cell(row, FXQDaPartitionList::COL_NUMBER), "") << "free space has no number";
            continue;
        }
        seen.insert({cell(row, FXQDaPartitionList::COL_FIRST), cell(row, FXQDaPartitionList::COL_LAST),
                     cell(row, FXQDaPartitionList::COL_NUMBER)});
        EXPECT_EQ(cell(row, 0), utf8(doc->getItemName(row->getBrowserItem())));
        EXPECT_EQ(cell(row, FXQDaPartitionList::COL_SIZE), text(row->getBrowserItem(), DACOL_SIZE));
        EXPECT_EQ(cell(row, FXQDaPartitionList::COL_LABEL), text(row->getBrowserItem(), DACOL_LABEL));
    }
    for (const sfdisk_partition& p : sfdisk_partitions(m.disk)) {
        if (p.type == 0x05) continue;
        expected.insert({std::to_string(p.start), std::to_string(p.start + p.size - 1), std::to_string(p.number)});
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(DaLists, APartitionListOfTheComputerAloneShowsNoRows) {
    show<FXQDaPartitionList>();
    EXPECT_TRUE(groups().empty());
}

// The sort keys: values, not the texts shown; the attributes column puts the active partition
// first, then primaries.
TEST_F(DaLists, ThePartitionListSortsByTheValuesBehindItsColumns) {
    show<FXQDaPartitionList>(DAPARTLIST_ALLDISKS | DAPARTLIST_UNSORTED);
    const auto g = groups();
    ASSERT_FALSE(g.empty());
    std::map<uint64_t, FXQIconItem*> at; // rows by first sector
    for (FXQIconItem* row : g[0].second)
        if (const auto* h = dynamic_cast<const FXQDaHolder*>(row->getBrowserItem()); h && h->kind() >= DAITEM_PRIMARY)
            at[h->getFirstSector().value_or(0)] = row;
    ASSERT_EQ(at.size(), 4u);
    FXQIconItem *active = at[2048], *hidden = at[6144], *logical = at[12288], *fat = at[16384];
    struct Row {
        const char* what;
        FXint column;
        FXQIconItem *a, *b;
        FXint answer;
    };
    using P = FXQDaPartitionList;
    const Row rows[] = {
        {"active before a primary", P::COL_ATTRIBUTES, active, hidden, 1},
        {"a primary before a logical", P::COL_ATTRIBUTES, hidden, logical, 1},
        {"two logicals alike", P::COL_ATTRIBUTES, logical, fat, 0},
        {"size in sectors", P::COL_SIZE, active, logical, 1},
        {"used sectors, not the percentage text", P::COL_USED_PERCENT, fat, logical, 1},
        {"free space in sectors", P::COL_FREE, logical, fat, 1},
        {"type byte unsigned", P::COL_TYPE, logical, fat, 1},
        {"partition number", P::COL_NUMBER, logical, fat, -1},
        {"first sector", P::COL_FIRST, hidden, active, 1},
        {"end", P::COL_LAST, fat, logical, 1},
        {"the same row", P::COL_SIZE, fat, fat, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const FXint index = list->findColumn(row.column);
        ASSERT_GE(index, 0);
        EXPECT_EQ(list->compareItems(row.a, row.b, index), row.answer);
        EXPECT_EQ(list->compareItems(row.b, row.a, index), -row.answer);
    }
    // A column index that names no column is the icon list's to answer.
    EXPECT_EQ(list->compareItems(active, hidden, 999), 0);
}

} // namespace
