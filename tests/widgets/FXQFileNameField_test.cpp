// The file name field over a temporary directory: a typed directory with a separator entered at
// once, the default extension, tentative and confirmed resolution on the fake clock, completion
// from the directory and the history, a drive that cannot be reached, and the typed name kept
// whatever the user does with the browser meanwhile (the list dropped and closed, the page left,
// another directory chosen in the tree).
#include "widgets/FXQFileNameField.h"

#include "tests/widgets/file_views_fixture.h"
#include "toolkit/FXMenuButton.h"
#include "toolkit/FXTextField.h"
#include "widgets/FXQDirTreeList.h"

namespace {

// A directory whose lookups report that the drive could not be reached (as a cancelled mount
// prompt does); listing it works.
class UnreachableDir : public posix_dir {
public:
    explicit UnreachableDir(const std::string& p) : posix_dir(p), path(p) {}
    si_dir* open_dir(const char16_t* name) override {
        if (std::u16string(name) == u".") return new UnreachableDir(path);
        return posix_dir::open_dir(name);
    }
    using posix_dir::open_dir;
    // Plain names only: the directory itself holds them.
    si_dir* open_parent(const char16_t*& name) override { return new UnreachableDir(path); }
    i_dir::iterator* find(const char16_t*) override {
        fail(FO_CANCELLED);
        return nullptr;
    }
    using posix_dir::find;

private:
    std::string path;
};

class NameField : public FileViews {
protected:
    void SetUp() override {
        FileViews::SetUp();
        mkdir("dir-a");
        touch("dir-a/inside.alg");
        touch("both");
        touch("both.alg");
        touch("bare");
        touch("ext.alg");
        browser->setFilters(w("Algorithm files (*.alg)\nAll files (*)\n"));
    }
    FXQFileNameField* makeField(FXuint opts = 0) {
        field = new FXQFileNameField(shell, browser.get(), opts);
        show();
        return field;
    }
    // What typing gives the field: its text, then the change as the text field reports it.
    void type(const std::string& text) {
        field->getField()->setText(w(text));
        const FXWString shown = field->getText();
        field->handle(field->getField(), FXSEL(SEL_CHANGED, FXComboBox::ID_TEXT),
                      const_cast<UChar*>(shown.text()));
    }
    void enter() {
        const FXWString shown = field->getText();
        field->handle(field->getField(), FXSEL(SEL_COMMAND, FXComboBox::ID_TEXT),
                      const_cast<UChar*>(shown.text()));
    }
    std::string current() { return nameOf(browser->getCurrentItem()); }
    FXuint currentFlags() { return browser->getCurrentItem() ? browser->getCurrentItem()->getFlags() : 0; }
    std::string currentDir() {
        FXQFileBrowserItem self(browser->getDirectory());
        return utf8(self.getName());
    }
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        for (FXint i = 0; i < field->getNumItems(); i++)
            out.push_back(utf8(field->retrieveItem(i)));
        return out;
    }
    FXQFileNameField* field = nullptr;
};

TEST_F(NameField, ATypedDirectoryWithASeparatorIsEnteredAtOnce) {
    makeField();
    const std::string start = currentDir();
    struct Case {
        const char* text;
        bool enters;
    };
    const Case cases[] = {{"/", false}, {"nothere/", false}, {"both/", false}, {"dir-a/", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        type(c.text);
        EXPECT_EQ(currentDir(), c.enters ? "dir-a" : start);
        if (c.enters) {
            EXPECT_EQ(current(), "dir-a");
            EXPECT_TRUE(currentFlags() & ITEM_TYPED);
        }
        // A text that ends with a separator is never resolved as a file name.
        wait(FXQFileNameField::RESOLVE_DELAY);
        EXPECT_NE(current(), "both");
    }
}

TEST_F(NameField, ConfirmedNamesGetTheFileTypesExtensionUnlessTheyHaveADot) {
    makeField();
    struct Case {
        const char* typed;
        const char* resolved;
        bool exists;
    };
    const Case cases[] = {
        {"both", "both.alg", true}, // the extended name first
        {"bare", "bare", true},     // then the bare one
        {"ext", "ext.alg", true},
        {"new", "new.alg", false},     // a new name gets the extension
        {"new.txt", "new.txt", false}, // a dot after the first character: never extended
        {"x.y.z", "x.y.z", false},
        {".profile", ".profile.alg", false}, // a leading dot is no extension
        {"dir-a/inside", "inside.alg", true},
        {"dir-a/fresh", "fresh.alg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(c.typed);
        enter();
        settle(); // resolved at the next idle moment, no clock needed
        EXPECT_EQ(current(), c.resolved);
        EXPECT_EQ(browser->getCurrentItem()->exists(), c.exists);
        EXPECT_FALSE(currentFlags() & ITEM_TYPED) << "confirmed";
        EXPECT_EQ(bool(currentFlags() & ITEM_MISSING), !c.exists);
    }
    // Without a default extension (the second type) nothing is added.
    browser->setCurrentFilter(1);
    settle();
    type("new");
    enter();
    settle();
    EXPECT_EQ(current(), "new");
}

TEST_F(NameField, APauseResolvesTheNameAsTentativeAndEnterAsConfirmed) {
    makeField();
    type("both");
    wait(FXQFileNameField::RESOLVE_DELAY - 1);
    EXPECT_EQ(current(), "");
    EXPECT_TRUE(field->isResolvePending());
    wait(1);
    EXPECT_EQ(current(), "both.alg");
    EXPECT_TRUE(currentFlags() & ITEM_TYPED);
    // Typing again starts the delay again.
    type("bar");
    wait(300);
    type("bare");
    wait(300);
    EXPECT_EQ(current(), "both.alg");
    wait(200);
    EXPECT_EQ(current(), "bare");
    // Enter resolves at once, as confirmed.
    type("ext");
    enter();
    settle();
    EXPECT_EQ(current(), "ext.alg");
    EXPECT_FALSE(currentFlags() & ITEM_TYPED);
    EXPECT_FALSE(field->isResolvePending());
}

TEST_F(NameField, CompletionOffersMatchingEntriesInTheirOwnCaseAndDirectoriesWithASeparator) {
    touch("Cand1.alg");
    touch("cand2.alg");
    mkdir("CandDir");
    touch("other.alg");
    makeField(FILENAMEFIELD_COMPLETE);
    field->setFocus();
    type("can");
    wait(FXQFileNameField::COMPLETE_DELAY);
    std::vector<std::string> got = listed();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Cand1.alg", "CandDir/", "cand2.alg"}));
    EXPECT_EQ(field->getListMode(), FXQFileNameField::LIST_CANDIDATES);
    EXPECT_FALSE(field->isCompletionRunning());
    if (field->hasFocus()) {
        EXPECT_TRUE(field->isPaneShown());
    }
    // The name is resolved 200 ms after completion started: nothing of that name yet.
    EXPECT_EQ(current(), "");
    wait(FXQFileNameField::COMPLETE_DELAY);
    EXPECT_EQ(current(), "can.alg");
    EXPECT_TRUE(currentFlags() & ITEM_TYPED);
    // A path part keeps its text before the candidates.
    touch("dir-a/Inner2.alg");
    type("dir-a/in");
    wait(FXQFileNameField::COMPLETE_DELAY);
    got = listed();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"dir-a/Inner2.alg", "dir-a/inside.alg"}));
    // Closing the list ends completion and brings the history back.
    field->handle(field->getButton(), FXSEL(SEL_COMMAND, FXWindow::ID_UNPOST), nullptr);
    EXPECT_EQ(field->getListMode(), FXQFileNameField::LIST_HISTORY);
}

TEST_F(NameField, MoreThanTwentyCandidatesCloseTheListAndEndCompletion) {
    for (int i = 0; i < 25; i++)
        touch("f" + std::to_string(100 + i) + ".alg");
    touch("f-not-of-the-type.txt");
    makeField(FILENAMEFIELD_COMPLETE);
    field->setFocus();
    type("f");
    wait(FXQFileNameField::COMPLETE_DELAY);
    EXPECT_EQ(field->getNumItems(), FXQFileNameField::MAX_CANDIDATES + 1);
    EXPECT_FALSE(field->isCompletionRunning());
    EXPECT_FALSE(field->isPaneShown());
}

TEST_F(NameField, TheHistoryFillsTheListWithoutDoublesUpToTwentyOneNames) {
    for (int i = 0; i < 30; i++)
        browser->addToHistory(w("/path/file" + std::to_string(i) + ".alg"));
    browser->addToHistory(w("/PATH/FILE3.ALG"));
    makeField();
    EXPECT_EQ(field->getListMode(), FXQFileNameField::LIST_HISTORY);
    EXPECT_LE(field->getNumItems(), 21);
    EXPECT_GE(field->getNumItems(), 20);
    EXPECT_LE(field->getNumVisible(), 10);
    std::set<std::string> lower;
    for (const std::string& name : listed()) {
        std::string l = name;
        std::transform(l.begin(), l.end(), l.begin(), ::tolower);
        EXPECT_TRUE(lower.insert(l).second) << "listed twice: " << name;
    }
}

TEST_F(NameField, AnEmptyTextTakesTheBrowserBackToTheCurrentItemsDirectory) {
    makeField();
    auto inside = itemAt("dir-a/inside.alg");
    browser->setCurrentItem(inside.get(), TRUE);
    settle();
    EXPECT_EQ(utf8(field->getText()), tmp / "dir-a/inside.alg");
    type("");
    EXPECT_EQ(currentDir(), "dir-a");
    EXPECT_EQ(current(), "dir-a");
}

TEST_F(NameField, ADriveThatCannotBeReachedStopsResolvingUntilTheTextChanges) {
    root = std::make_unique<UnreachableDir>(tmp.path());
    browser = std::make_unique<FXQFileBrowser>(root.get(), app.get());
    browser->setFilters(w("Algorithm files (*.alg)\n"));
    makeField(FILENAMEFIELD_COMPLETE);
    type("gone");
    enter();
    settle();
    EXPECT_EQ(current(), "gone.alg");
    EXPECT_TRUE(currentFlags() & 0x40);
    EXPECT_TRUE(currentFlags() & ITEM_MISSING);
    EXPECT_TRUE(field->isCompletionBlocked());
    // No further attempt for this text: neither completion nor a pause resolves it again...
    browser->setCurrentItem(nullptr, FALSE);
    wait(FXQFileNameField::COMPLETE_DELAY + FXQFileNameField::RESOLVE_DELAY);
    EXPECT_EQ(current(), "");
    EXPECT_FALSE(field->isCompletionRunning());
    // ...a new text tries again.
    type("gone2");
    EXPECT_FALSE(field->isCompletionBlocked());
}

// The name the user typed survives what the user does with the browser in the meantime.
TEST_F(NameField, TheTypedNameIsKeptWhenBrowsingIsCancelled) {
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* path; // where the typed name is afterwards, below the temporary directory
        bool textKept;    // the field still shows the text as typed (else the path)
        FXuint opts = 0;
    };
    const Case cases[] = {
        {"the completion list offered and closed without a choice",
         [this] {
             field->setFocus();
             wait(FXQFileNameField::COMPLETE_DELAY);
             field->getButton()->handle(field, FXSEL(SEL_COMMAND, FXWindow::ID_UNPOST), nullptr);
             field->handle(field->getButton(), FXSEL(SEL_COMMAND, FXWindow::ID_UNPOST), nullptr);
             wait(FXQFileNameField::RESOLVE_DELAY);
         },
         "mine.alg", true, FILENAMEFIELD_COMPLETE},
        {"the drop-down list opened and closed again",
         [this] {
             field->handle(field->getButton(), FXSEL(SEL_COMMAND, FXWindow::ID_POST), nullptr);
             field->getButton()->handle(field, FXSEL(SEL_COMMAND, FXWindow::ID_UNPOST), nullptr);
             field->handle(field->getButton(), FXSEL(SEL_COMMAND, FXWindow::ID_UNPOST), nullptr);
             wait(FXQFileNameField::RESOLVE_DELAY);
         },
         "mine.alg", true},
        {"the focus left the field",
         [this] {
             field->handle(field, FXSEL(SEL_FOCUSOUT, 0), nullptr);
             wait(FXQFileNameField::RESOLVE_DELAY);
         },
         "mine.alg", true},
        {"the page left before the name was resolved",
         [this] {
             wait(100);
             field->destroy();
             delete field;
             field = new FXQFileNameField(shell, browser.get(), 0);
             field->create();
             settle();
         },
         "mine.alg", false},
        {"a file type chosen before the name was resolved",
         [this] {
             wait(100);
             browser->setCurrentFilter(1);
             wait(FXQFileNameField::RESOLVE_DELAY);
         },
         "mine", true},
        {"another directory chosen in the tree",
         [this] {
             wait(FXQFileNameField::RESOLVE_DELAY);
             auto* tree = new FXQDirTreeList(shell, browser.get(), TREELIST_SELECT_BROWSE);
             tree->create();
             settle();
             for (FXTreeItem* n = tree->getRootNode()->getFirst(); n; n = n->getNext())
                 if (utf8(n->getText()).find("dir-a") != std::string::npos) tree->setCurrentItem(n, TRUE);
             settle();
             tree->destroy();
             delete tree;
         },
         "dir-a/mine.alg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete field;
        browser->setCurrentItem(nullptr, FALSE);
        touch("mine-existing.alg"); // something for the completion to offer
        makeField(c.opts);
        type("mine");
        c.act();
        FXQFileBrowserItem* kept = browser->getCurrentItem();
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(utf8(kept->getPath()), tmp / c.path);
        EXPECT_FALSE(kept->exists());
        settle();
        EXPECT_EQ(utf8(field->getText()), c.textKept ? "mine" : tmp / c.path);
        browser->setCurrentFilter(0);
    }
}

} // namespace
