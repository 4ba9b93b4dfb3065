// The disk browser's user-level operations over an sfdisk-made machine scanned by the engine: the
// enable rule of every operation id as a table over the machine's items, operations carried out,
// undone and redone through the command ids, the result committed to the image and read back with
// `sfdisk -d`, and a table of refused engine steps, after each of which the operation must be gone
// from the journal and the document must show what the engine holds.
#include "disks/engine/schedule_text.h"
#include "files/catalogue.h"
#include "files/formatting.h"
#include "tests/widgets/app_fixture.h"
#include "tests/widgets/da_browser_items.h"
#include "tests/widgets/da_machine.h"
#include "toolkit/FXMenuCaption.h"
#include "toolkit/FXMenuPane.h"
#include "toolkit/FXShell.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQDaEngine.h"

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// `sfdisk -d` lines that name partitions, without the device name and blanks: "start=2048,size=4096,type=83".
// The extended container is left out: the engine fits it to its logicals whenever it writes.
std::vector<std::string> sfdisk_dump(const std::string& image) {
    std::istringstream in(command_output("sfdisk -d " + shell_quote(image) + " 2>/dev/null"));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(" : ");
        if (colon == std::string::npos) continue;
        std::string entry;
        for (char c : line.substr(colon + 3))
            if (c != ' ') entry += c;
        if (entry.find("type=5") == std::string::npos) out.push_back(entry);
    }
    return out;
}

// Records the enable and disable commands an update handler sends.
struct Control : FXObject {
    long handle(FXObject*, FXSelector sel, void*) override {
        if (FXSELTYPE(sel) == SEL_COMMAND && FXSELID(sel) == FXWindow::ID_ENABLE) enabled = 1;
        if (FXSELTYPE(sel) == SEL_COMMAND && FXSELID(sel) == FXWindow::ID_DISABLE) enabled = 0;
        return 1;
    }
    int enabled = -1; // -1: not told
};

// A view that counts the change notices.
struct View : FXObject {
    long handle(FXObject*, FXSelector sel, void* data) override {
        if (FXSELTYPE(sel) == SEL_CHANGED) codes.push_back(FXuint(reinterpret_cast<uintptr_t>(data)));
        return 1;
    }
    std::vector<FXuint> codes;
};

// The engine as the operations see it, with one command refused (the real engine acts, then the
// last-error word says it failed) or one query answered differently.
struct Double {
    static inline uint32_t refusedCode = 0;
    static inline uint64_t refusedError = 0;
    static inline std::map<uint32_t, uint64_t> answers;
    static inline std::vector<std::pair<uint32_t, uint64_t>> executed;
    static inline bool fake = false; // nothing reaches the real engine
    static uint64_t execute(uint32_t code, uint64_t argument) {
        executed.emplace_back(code, argument);
        if (fake) return 0;
        const uint64_t result = da_execute(code, argument);
        if (code == refusedCode) da_execute(DA_LAST_ERROR, refusedError);
        return result;
    }
    static uint64_t query(uint32_t code) {
        if (fake && code == DA_LAST_ERROR) return 0;
        if (auto it = answers.find(code); it != answers.end()) return it->second;
        return fake ? 0 : da_query(code);
    }
    Double() {
        refusedCode = 0;
        answers.clear();
        executed.clear();
        fake = false;
        previous = setDaEngineCalls({query, execute});
    }
    ~Double() { setDaEngineCalls(previous); }
    FXQDaEngineCalls previous;
};

class DaOperations : public WidgetApp {
public:
    static void SetUpTestSuite() {
        ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
        init_number_formats();
    }
    void SetUp() override {
        WidgetApp::SetUp();
        if (const char* tool = da_machine_missing_tool()) GTEST_SKIP() << "needs " << tool;
        std::string why;
        ASSERT_TRUE(m.build(why)) << why;
        browser = std::make_unique<FXQDaBrowser>(app.get(), nullptr, 0);
        browser->handle(&view, FXSEL(SEL_PAINT, 0), nullptr);
        disks = children(*browser, nullptr);
        ASSERT_EQ(disks.size(), 2u);
    }
    void TearDown() override {
        browser.reset();
        WidgetApp::TearDown();
    }
    // The first disk's holder at a first sector (null when there is none).
    std::unique_ptr<FXQDaBrowserItem> holderAt(uint64_t first) {
        for (auto& item : children(*browser, disks[0].get()))
            if (auto* h = dynamic_cast<FXQDaHolder*>(item.get()); h && h->getFirstSector() == first) return std::move(item);
        return nullptr;
    }
    // The first disk's holder that holds a sector.
    std::unique_ptr<FXQDaBrowserItem> holderCovering(uint64_t sector) {
        for (auto& item : children(*browser, disks[0].get()))
            if (auto* h = dynamic_cast<FXQDaHolder*>(item.get());
                h && h->getFirstSector() <= sector && sector - *h->getFirstSector() < h->getSizeSectors().value_or(0))
                return std::move(item);
        return nullptr;
    }
    uint64_t partitionAt(uint64_t first) {
        auto item = holderAt(first);
        auto* h = dynamic_cast<FXQDaHolder*>(item.get());
        return h ? h->getPartitionId() : 0;
    }
    // What the update handler of an id says of the current item.
    int enabled(FXSelector id) {
        Control control;
        browser->handle(&control, FXSEL(SEL_UPDATE, id), nullptr);
        return control.enabled;
    }
    void command(FXSelector id, intptr_t data = 0) {
        browser->handle(nullptr, FXSEL(SEL_COMMAND, id), reinterpret_cast<void*>(data));
    }
    // The first disk's partitions as the document shows them: "first:size:type[:active][:hidden]".
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (auto& item : children(*browser, disks[0].get())) {
            auto* h = dynamic_cast<FXQDaHolder*>(item.get());
            if (!h || (h->kind() != DAITEM_PRIMARY && h->kind() != DAITEM_LOGICAL)) continue;
            h->load();
            std::string row = std::to_string(h->getFirstSector().value_or(0)) + ":" +
                              std::to_string(h->getSizeSectors().value_or(0)) + ":" +
                              std::to_string(h->getTypeByte().value_or(999));
            if (h->getFlags() & DAFLAG_ACTIVE) row += ":active";
            if (h->getFlags() & DAFLAG_HIDDEN) row += ":hidden";
            out.push_back(row);
        }
        return out;
    }
    // The partition id's type changed in the engine as a front end would, then recorded.
    bool changeType(uint64_t first, uint64_t type) {
        const uint64_t id = partitionAt(first);
        if (!browser->prepareSelect(id)) return false;
        da_execute(DA_PARTITION_TYPE, type);
        return browser->commitType();
    }

    machine m;
    std::unique_ptr<FXQDaBrowser> browser;
    View view;
    Items disks;
};

// The machine's layout (da_machine.h): 2048 primary 83 active, 6144 primary 17 (hidden NTFS), an
// extended table at 10240 with logicals at 12288 (83) and 16384 (FAT16 labelled WIPEME); free
// space after the second primary among others; then an empty second disk.
TEST_F(DaOperations, EachOperationIsEnabledForTheItemsItsRuleNames) {
    using B = FXQDaBrowser;
    const std::vector<FXSelector> ids = {
        B::ID_DAOP_DISK_OR_FREE, B::ID_DAOP_DISK,   B::ID_DAOP_CHANGE,      B::ID_DAOP_FORMAT,
        B::ID_DAOP_PARTITION_A,  B::ID_DAOP_LABEL,  B::ID_DAOP_LETTER,      B::ID_DAOP_FAT,
        B::ID_DAOP_HIDE,         B::ID_DAOP_UNHIDE, B::ID_DAOP_ACTIVATE,    B::ID_DAOP_ROOT_ENTRIES,
        B::ID_DAOP_CLUSTERS,     B::ID_DAOP_INODES, B::ID_DAOP_CREATE,      B::ID_DAOP_ORIGINAL_PLACE};
    struct Row {
        const char* what;
        int disk;          // 1 or 2: the disk item itself
        uint64_t first;    // else the first disk's holder at this sector
        bool readOnlyDisk; // the engine says the disk was not opened for writing
        std::set<FXSelector> on;
    };
    const Row rows[] = {
        {"first disk", 1, 0, false, {B::ID_DAOP_DISK_OR_FREE, B::ID_DAOP_DISK}},
        {"empty disk", 2, 0, false, {B::ID_DAOP_DISK_OR_FREE, B::ID_DAOP_DISK}},
        // Only free space that is one of the regions the disk had when it was read is "in its place".
        {"free space", 0, 9000, false, {B::ID_DAOP_DISK_OR_FREE, B::ID_DAOP_CREATE, B::ID_DAOP_ORIGINAL_PLACE}},
        {"active primary without a file system", 0, 2048, false,
         {B::ID_DAOP_CHANGE, B::ID_DAOP_FORMAT, B::ID_DAOP_PARTITION_A, B::ID_DAOP_HIDE}},
        {"hidden primary", 0, 6144, false,
         {B::ID_DAOP_CHANGE, B::ID_DAOP_FORMAT, B::ID_DAOP_PARTITION_A, B::ID_DAOP_UNHIDE, B::ID_DAOP_ACTIVATE}},
        {"logical without a file system", 0, 12288, false,
         {B::ID_DAOP_CHANGE, B::ID_DAOP_FORMAT, B::ID_DAOP_PARTITION_A, B::ID_DAOP_HIDE}},
        {"logical FAT16 with a label", 0, 16384, false,
         {B::ID_DAOP_CHANGE, B::ID_DAOP_FORMAT, B::ID_DAOP_PARTITION_A, B::ID_DAOP_LABEL, B::ID_DAOP_FAT,
          B::ID_DAOP_HIDE, B::ID_DAOP_ROOT_ENTRIES, B::ID_DAOP_CLUSTERS}},
        {"logical FAT16 on a read-only disk", 0, 16384, true, {B::ID_DAOP_PARTITION_A}},
        {"hidden primary on a read-only disk", 0, 6144, true, {B::ID_DAOP_PARTITION_A}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<FXQDaBrowserItem> item;
        if (row.disk)
            item.reset(static_cast<FXQDaBrowserItem*>(disks[row.disk - 1]->copy()));
        else
            item = holderCovering(row.first);
        ASSERT_TRUE(item);
        std::unique_ptr<Double> engine;
        if (row.readOnlyDisk) {
            engine = std::make_unique<Double>();
            Double::answers[DA_DISK_WRITABLE] = 0;
        }
        item->invalidate();
        browser->setCurrentItem(nullptr, FALSE); // the same item again would keep the loaded copy
        browser->setCurrentItem(item.get(), FALSE);
        for (FXSelector id : ids)
            EXPECT_EQ(enabled(id), row.on.count(id) ? 1 : 0) << "id " << id;
    }
    // Without a current item nothing is enabled.
    browser->setCurrentItem(nullptr, FALSE);
    for (FXSelector id : ids) EXPECT_EQ(enabled(id), 0) << "id " << id;
}

TEST_F(DaOperations, WithNothingToUndoTheUndoCommandsAreOffAndTheCaptionNamesNoOperation) {
    using B = FXQDaBrowser;
    for (FXSelector id : {B::ID_UNDO, B::ID_UNDO_COUNT, B::ID_UNDO_ALL, B::ID_UNDO_LIST, B::ID_REFRESH_ALL, B::ID_REDO,
                          B::ID_REDO_COUNT, B::ID_REDO_ALL})
        EXPECT_EQ(enabled(id), 0) << "id " << id;
    auto* shell = new FXShell(app.get(), 0, 0, 0, 100, 100);
    auto* pane = new FXMenuPane(shell);
    auto* caption = new FXMenuCaption(pane, u"x");
    browser->handle(caption, FXSEL(SEL_UPDATE, B::ID_UNDO), nullptr);
    EXPECT_EQ(caption->getText(), FXWString(u"Undo"));
    EXPECT_FALSE(caption->isEnabled());

    // The saved parameters: what the engine answered when the operation was prepared, until the
    // next change notice.
    const uint64_t fat = partitionAt(16384);
    ASSERT_TRUE(browser->prepareSelect(fat));
    ASSERT_TRUE(browser->getPendingParameters());
    EXPECT_EQ(browser->getPendingParameters()->partitionId, fat);
    EXPECT_EQ(browser->getPendingParameters()->partitionType, uint64_t(0x0e));
    EXPECT_EQ(browser->getPendingParameters()->label, FXWString(u"WIPEME"));
    EXPECT_FALSE(browser->pendingChanged());
    da_execute(DA_PARTITION_TYPE, 0x0c);
    EXPECT_TRUE(browser->pendingChanged());
    browser->changed(FXQBrowser::CHANGED_CURRENT);
    EXPECT_FALSE(browser->getPendingParameters());
    EXPECT_TRUE(browser->pendingChanged()) << "nothing saved counts as changed";

    ASSERT_TRUE(changeType(12288, 0x0b));
    browser->handle(caption, FXSEL(SEL_UPDATE, B::ID_UNDO), nullptr);
    EXPECT_EQ(caption->getText(), FXWString(u"Undo Change the partition type"));
    EXPECT_TRUE(caption->isEnabled());
    browser->handle(caption, FXSEL(SEL_UPDATE, B::ID_REDO), nullptr);
    EXPECT_EQ(caption->getText(), FXWString(u"Redo"));
    EXPECT_FALSE(caption->isEnabled());
    for (FXSelector id : {B::ID_UNDO, B::ID_UNDO_COUNT, B::ID_UNDO_ALL, B::ID_UNDO_LIST, B::ID_REFRESH_ALL})
        EXPECT_EQ(enabled(id), 1) << "id " << id;
    command(B::ID_UNDO);
    browser->handle(caption, FXSEL(SEL_UPDATE, B::ID_REDO), nullptr);
    EXPECT_EQ(caption->getText(), FXWString(u"Redo Change the partition type"));
    EXPECT_EQ(enabled(B::ID_UNDO), 0);
    delete shell;
}

// Three operations, undone at once by count, redone, and committed: the image then holds what the
// document showed, read back by sfdisk.
TEST_F(DaOperations, OperationsAreUndoneByCountRedoneAndCommittedToTheImage) {
    using B = FXQDaBrowser;
    const std::vector<std::string> before = shown();
    ASSERT_TRUE(changeType(12288, 0x0b)) << browser->lastOperationFailure().code;

    ASSERT_TRUE(browser->prepareHide(partitionAt(16384)));
    ASSERT_TRUE(browser->commitHide()) << browser->lastOperationFailure().code;

    const uint64_t deleted = partitionAt(6144);
    ASSERT_TRUE(browser->prepareSelect(deleted));
    ASSERT_TRUE(browser->commitDelete()) << browser->lastOperationFailure().code;
    EXPECT_EQ(partitionAt(6144), 0u) << "the partition is gone from the document";
    const std::vector<std::string> after = shown();
    EXPECT_EQ(after, (std::vector<std::string>{"2048:4096:131:active", "12288:2048:11", "16384:1024:14:hidden"}));
    EXPECT_EQ(view.codes.back(), FXuint(-1));

    // The current item lies in the deleted partition's place: undoing three steps back brings the
    // partition back, and the holder in the middle of the old selection becomes current.
    auto freed = holderCovering(7000);
    ASSERT_TRUE(freed);
    browser->setCurrentItem(freed.get(), FALSE);
    command(B::ID_UNDO_COUNT, 3);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(enabled(B::ID_UNDO), 0);
    const auto* current = dynamic_cast<const FXQDaHolder*>(browser->getCurrentItem());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->getPartitionId(), deleted);

    command(B::ID_REDO_ALL);
    EXPECT_EQ(shown(), after);
    EXPECT_EQ(enabled(B::ID_REDO), 0);

    da_commit();
    EXPECT_EQ(da_query(DA_LAST_ERROR), 0u);
    const std::vector<std::string> dump = sfdisk_dump(m.disk);
    // A hidden FAT partition carries the hiding bit in its type.
    EXPECT_EQ(dump, (std::vector<std::string>{"start=2048,size=4096,type=83,bootable", "start=12288,size=2048,type=b",
                                              "start=16384,size=1024,type=1e"}));
}

// A new partition in free space while the engine runs unjournaled: ending the pending creation
// must not leave a second, unrecorded partition in the model, so the recorded one fits.
TEST_F(DaOperations, ACreatedPartitionIsRecordedOnceAndCommitted) {
    auto space = holderCovering(9000);
    ASSERT_TRUE(space);
    browser->setCurrentItem(space.get(), FALSE);
    ASSERT_EQ(da_query(DA_NO_JOURNAL), 1u);
    ASSERT_TRUE(browser->prepareCreate());
    const uint64_t start = da_query(DA_NEW_START), size = da_query(DA_NEW_SIZE);
    ASSERT_TRUE(browser->commitCreate()) << browser->lastOperationFailure().code << " "
                                         << browser->lastOperationFailure().error;
    auto made = holderAt(start);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind(), DAITEM_PRIMARY);
    EXPECT_EQ(dynamic_cast<FXQDaHolder*>(made.get())->getSizeSectors(), size);
    da_commit();
    EXPECT_EQ(da_query(DA_LAST_ERROR), 0u);
    bool found = false;
    for (const sfdisk_partition& p : sfdisk_partitions(m.disk))
        if (p.start == start) {
            found = true;
            EXPECT_EQ(p.size, size);
        }
    EXPECT_TRUE(found) << "the new partition at " << start << " is in the image";
}

// Each refused step: the procedure answers false and names the step, the operation is gone from the
// journal (an earlier one stays), and the document shows the engine's model unchanged.
TEST_F(DaOperations, ARefusedStepTakesTheWholeOperationBackOut) {
    ASSERT_TRUE(changeType(12288, 0x0b));
    const uint64_t journal = da_query(DA_JOURNAL_COUNT);
    const std::vector<std::string> before = shown();
    struct Row {
        const char* what;
        uint32_t refused;
        bool (*operation)(DaOperations&);
    };
    const Row rows[] = {
        {"type, the type refused", DA_PARTITION_TYPE, [](DaOperations& t) { return t.changeType(16384, 0x0c); }},
        {"type, the mark refused", DA_OPERATION_MARK, [](DaOperations& t) { return t.changeType(16384, 0x0c); }},
        {"type, the partition not found", DA_PARTITION_ID,
         [](DaOperations& t) {
             const uint64_t id = t.partitionAt(16384);
             if (!t.browser->prepareSelect(id)) return true;
             da_execute(DA_PARTITION_TYPE, 0x0c);
             Double::refusedCode = DA_PARTITION_ID;
             return t.browser->commitType();
         }},
        {"hide, the hide state refused", DA_HIDE_STATE,
         [](DaOperations& t) { return t.browser->prepareHide(t.partitionAt(16384)) && t.browser->commitHide(); }},
        {"delete refused", DA_DELETE_PARTITION,
         [](DaOperations& t) { return t.browser->prepareSelect(t.partitionAt(2048)) && t.browser->commitDelete(); }},
        {"activate refused", DA_ACTIVE,
         [](DaOperations& t) { return t.browser->prepareSelect(t.partitionAt(6144)) && t.browser->commitActivate(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Double engine;
        if (row.refused != DA_PARTITION_ID) Double::refusedCode = row.refused;
        Double::refusedError = DA_ERR_NO_ROOM;
        view.codes.clear();
        EXPECT_FALSE(row.operation(*this));
        EXPECT_EQ(browser->lastOperationFailure().code, row.refused);
        EXPECT_EQ(browser->lastOperationFailure().error, uint64_t(DA_ERR_NO_ROOM));
        EXPECT_EQ(da_query(DA_JOURNAL_COUNT), journal);
        EXPECT_EQ(reinterpret_cast<const char16_t*>(da_undo_redo_description(false)), message_texts[1449])
            << "the earlier operation is still the one to undo";
        EXPECT_TRUE(da_nothing_to_undo_redo(true)) << "nothing refused is left to redo";
        ASSERT_FALSE(view.codes.empty());
        EXPECT_EQ(view.codes.back(), FXuint(-1));
        EXPECT_EQ(shown(), before);
    }
}

// A partition formatted with the kind its type names (ext2 for 83), and a FAT label changed: both
// recorded, committed, and read back by blkid and mtools.
TEST_F(DaOperations, AFormatAndALabelAreCommittedToTheImage) {
    if (!have_tool("blkid") || !have_tool("mlabel")) GTEST_SKIP() << "needs blkid and mlabel";
    ASSERT_TRUE(browser->prepareLocked(partitionAt(16384))) << browser->lastOperationFailure().code;
    setVolumeLabelText(FXWString(u"RENAMED"));
    ASSERT_TRUE(browser->commitLabel()) << browser->lastOperationFailure().code;
    auto labelled = holderAt(16384);
    ASSERT_TRUE(labelled);
    labelled->load();
    EXPECT_EQ(dynamic_cast<FXQDaHolder*>(labelled.get())->getLabel(), FXWString(u"RENAMED"));
    ASSERT_TRUE(browser->prepareFormat(partitionAt(12288))) << browser->lastOperationFailure().code;
    ASSERT_TRUE(browser->commitFormat()) << browser->lastOperationFailure().code << " "
                                         << browser->lastOperationFailure().error;
    auto formatted = holderAt(12288);
    ASSERT_TRUE(formatted);
    formatted->load();
    EXPECT_EQ(dynamic_cast<FXQDaHolder*>(formatted.get())->getFsKind(), uint64_t(3)) << "ext2 in the document";
    da_commit();
    EXPECT_EQ(da_query(DA_LAST_ERROR), 0u);
    EXPECT_EQ(command_output("blkid -p -O " + std::to_string(12288 * 512) + " -s TYPE -o value " + shell_quote(m.disk)),
              "ext2\n");
    EXPECT_NE(command_output("mlabel -s -i " + shell_quote(m.disk + "@@" + std::to_string(16384 * 512)) + " ::")
                  .find("RENAMED"),
              std::string::npos);
}

// Free space whose pending kind is FAT32 and where no kind is valid: the kinds are tried from FAT32
// on around the order, then a primary FAT12/16 partition and the same round once more.
TEST_F(DaOperations, CreatingTriesEveryKindLogicalThenPrimary) {
    auto space = holderCovering(9000);
    ASSERT_TRUE(space);
    space->load();
    browser->setCurrentItem(space.get(), FALSE);
    Double engine;
    Double::fake = true;
    Double::answers = {{DA_FS_KIND, 6}, {DA_NEW_VALID, 0}, {DA_PRIMARY, 0}};
    EXPECT_FALSE(browser->prepareCreate());
    std::vector<uint64_t> kinds;
    bool primary = false;
    for (const auto& [code, argument] : Double::executed) {
        if (code == DA_FS_KIND) kinds.push_back(argument);
        if (code == DA_PRIMARY) {
            EXPECT_EQ(argument, 1u);
            primary = true;
            kinds.push_back(100); // where the primary is set
        }
    }
    EXPECT_TRUE(primary);
    EXPECT_EQ(kinds, (std::vector<uint64_t>{6, 4, 3, 2, 1, 7, 0, 5, 100, 5, 6, 4, 3, 2, 1, 7, 0, 5}));
}

} // namespace
