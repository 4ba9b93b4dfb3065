// The wipe wizard's algorithm pages in the process: the pattern text and its conversions, the pass
// list's columns, defining an algorithm pass by pass, saving it through the file browser, loading
// it back in a second wizard, files that are refused (with the line that failed), a save that could
// not write, and the preview of an algorithm file.
#include "files/posix_dir.h"
#include "files/posix_file.h"
#include "tests/support/test_support.h"
#include "tests/widgets/app_fixture.h"
#include "tests/widgets/modal_answer.h"
#include "tests/widgets/raw_user.h"
#include "tests/widgets/run_user.h"
#include "tests/wiper/pass_list_view.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXRadioButton.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXSpinner.h"
#include "toolkit/FXTopWindow.h"
#include "widgets/FXQDirTreeList.h"
#include "widgets/FXQFileBrowser.h"
#include "widgets/FXQFileNameField.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/FXQTextView.h"
#include "widgets/fxqtext.h"
#include "wipe/w_container.h"
#include "wiper/AlgorithmList.h"
#include "wiper/AlgorithmPatternField.h"
#include "wiper/FXQWiperFilePreview.h"
#include "wiper/FXWiperWizard.h"
#include "wiper/WiperAlgorithmEditor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Editor = WiperAlgorithmEditor;

const std::string algorithmFile = std::string(WIPER_SOURCE_DIR) + "/resources/algoritm.ini";

std::string hex(const uint8_t* bytes, int count) {
    FXWString text;
    bytesToHex(text, bytes, count);
    return utf8(text);
}

// ---------------------------------------------------------------------------------------------
// The pattern text

TEST(PatternText, BytesShowAsUpperCaseDigitPairs) {
    const uint8_t bytes[] = {0x00, 0xFF, 0x5A};
    EXPECT_EQ(hex(bytes, 3), "00FF5A");
    EXPECT_EQ(hex(bytes, 0), "");
}

TEST(PatternText, TextsBecomeBytesOrAreRefused) {
    struct Case {
        const char* text;
        bool accepted;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"", true, {0x00}}, // an empty pattern is one zero byte, never a byte left unset
        {"ABC", true, {0xAB, 0x0C}},
        {"a5", true, {0xA5}},
        {"5", true, {0x05}},
        {"00ff", true, {0x00, 0xFF}},
        {"G1", false, {}},
        {"0x55", false, {}},
        {"55 AA", false, {}},
        {"-1", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint8_t> bytes = {0x77};
        EXPECT_EQ(patternBytes(w(c.text), bytes), c.accepted);
        EXPECT_EQ(bytes, c.accepted ? c.bytes : std::vector<uint8_t>{0x77}) << "a refused text changes nothing";
    }
}

class PatternField : public WidgetApp {};

TEST_F(PatternField, TypedLettersTurnUpperCaseAndOthersAreRefused) {
    app->create();
    auto* shell = new FXTopWindow(app.get(), w("pattern"), nullptr, nullptr, 0, 0, 0, 200, 50);
    auto* field = new AlgorithmPatternField(shell, 20);
    shell->create();
    struct Case {
        const char* proposed;
        long answer;
        const char* taken;
    } cases[] = {{"a5", 0, "A5"}, {"g", 1, nullptr}, {"0x", 1, nullptr}, {"09fF", 0, "09FF"}, {"", 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        std::u16string buffer = reinterpret_cast<const char16_t*>(w(c.proposed).text());
        EXPECT_EQ(field->handle(field, FXSEL(SEL_VERIFY, 0), buffer.data()), c.answer);
        if (c.taken) {
            EXPECT_EQ(utf8(FXWString(reinterpret_cast<const UChar*>(buffer.c_str()))), c.taken);
        }
    }
    delete shell;
}

// ---------------------------------------------------------------------------------------------
// The pass list's rows

class PassList : public WidgetApp {};

TEST_F(PassList, EachPassShowsItsNumberOperationAndPattern) {
    app->create();
    WContainer container;
    const std::string text = "[COMMON]\nCP = windows-1252\n[Four]\nwrite = 0x00:0xFF:0x5A\nwrite = random, 4, 3\n"
                             "write = !previous\nverify = previous\n";
    ASSERT_TRUE(container.parse(text.data(), text.size(), nullptr));
    const WAlgorithm* algorithm = container.algorithms()[0].get();
    auto* shell = new FXTopWindow(app.get(), w("passes"), nullptr, nullptr, 0, 0, 0, 300, 200);
    auto* list = new AlgorithmList(shell);
    shell->create();
    list->showAlgorithm(algorithm);
    ASSERT_EQ(list->getNumItems(), 4);
    const char* expected[4][3] = {
        {"1", "Write", "00FF5A"},
        {"2", "Write", "Random data, 4 bytes, repeated 3 times"},
        {"3", "Write", "Inverse of the previous pattern"},
        {"4", "Verify", ""},
    };
    for (FXint row = 0; row < 4; ++row)
        for (FXint column = 0; column < 3; ++column) {
            FXWString cell;
            list->retrieveItem(row)->getColumnText(column, cell, 0);
            EXPECT_EQ(utf8(cell), expected[row][column]) << "row " << row << " column " << column;
        }
    FXWString empty;
    AlgorithmListItem blank(FXWString{});
    EXPECT_FALSE(blank.getColumnText(0, empty, 0)) << "a row without a pass shows nothing";
    shell->layout();
    for (FXint column = 0; column < 3; ++column) {
        ASSERT_TRUE(list->findColumn(column));
        EXPECT_NE(list->findColumn(column)->width, 0) << "column " << column << " is shown";
    }
    list->showAlgorithm(nullptr);
    EXPECT_EQ(list->getNumItems(), 0);
    delete shell;
}

// ---------------------------------------------------------------------------------------------
// The wizard's pages

class AlgorithmPages : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        app->create();
        const std::string text = read_file(algorithmFile);
        ASSERT_TRUE(algorithms.parse(text.data(), text.size(), nullptr));
        directory = std::make_unique<posix_dir>(tmp.path());
        newWizard();
    }
    void TearDown() override {
        dropWizard();
        WidgetApp::TearDown();
    }
    void newWizard() {
        dropWizard();
        wizard = new FXWiperWizard(app.get(), &algorithms);
        wizard->create();
        wizard->show();
        editor = wizard->getAlgorithmEditor();
    }
    void dropWizard() {
        if (!wizard) return;
        wizard->destroy();
        delete wizard;
        wizard = nullptr;
    }
    void press(FXint id) { wizard->handle(wizard, FXSEL(SEL_COMMAND, id), nullptr); }
    void next() { press(FXQWizardDialog::ID_NEXT); }
    FXint page() const { return wizard->getCurrentPage(); }
    // The widgets of the page show the variables again (as after the user's own change).
    void shown() { wizard->notifyCurrentPage(); }
    // From the algorithm page, the entry after the listed algorithms (0 define, 1 load).
    void chooseExtra(int which) {
        wizard->setCurrentPage(FXWiperWizard::PAGE_ALGORITHM);
        wizard->setSelectedAlgorithm(FXint(algorithms.count()) + which);
        shown();
        next();
    }
    // The rows become the selection, as a click and Control-clicks make it.
    void selectRows(std::initializer_list<FXint> rows) {
        AlgorithmList* list = editor->getPassList()->getList();
        ASSERT_TRUE(list);
        list->getList()->killSelection(FALSE);
        for (FXint row : rows)
            list->getList()->selectItem(row, FALSE);
    }
    // Page 9 with these rows selected: what to make of them, then back on page 8.
    void editPasses(std::initializer_list<FXint> rows, int kind, const char* pattern = nullptr, int size = 1) {
        ASSERT_EQ(page(), Editor::PAGE_PASSES);
        selectRows(rows);
        next();
        ASSERT_EQ(page(), Editor::PAGE_PASS_EDITOR);
        editor->passKindValue() = kind;
        if (pattern) editor->patternTextValue() = w(pattern);
        editor->patternSizeValue() = size;
        shown();
        next();
    }
    // The file browser's current entry: a name in the temporary directory.
    void chooseFile(const char* name, FXbool missing = FALSE) {
        FXQFileBrowserItem item(directory.get(), w(name), missing);
        editor->getFileBrowser()->setCurrentItem(&item, TRUE);
    }
    // A new algorithm of one pass, and that pass in the pass editor.
    void toOnePassEditor() {
        chooseExtra(0);
        editor->passCountValue() = 1;
        shown();
        next();
        selectRows({0});
        next();
        ASSERT_EQ(page(), Editor::PAGE_PASS_EDITOR);
    }
    // On the save page: a new file of the name in the folder becomes the entry, and Next saves it.
    void saveNewFileIn(i_dir* folder, const char* name) {
        FXQFileBrowserItem item(folder, w(name), TRUE);
        editor->getFileBrowser()->setCurrentItem(&item, TRUE);
        next();
    }
    // Answers the next message box with the button, keeping its text.
    void answerBoxWith(FXuint bit) {
        answerer.function = [this, bit] {
            auto* box = find<FXQMessageBox>(app->getRootWindow());
            if (!box || !app->isModalRunning(box)) {
                app->addTimeout(1, &answerer);
                return;
            }
            if (FXQTextView* view = find<FXQTextView>(box)) boxText = utf8(view->getText());
            box->handle(nullptr, FXSEL(SEL_COMMAND, 61 + bit), nullptr);
        };
        app->addTimeout(1, &answerer);
    }
    std::set<std::string> filesInTemp() {
        std::set<std::string> names;
        if (DIR* d = opendir(tmp.path().c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }
    // Defines write 0xA5, write 4 random bytes, verify.
    void defineThreePasses() {
        chooseExtra(0);
        ASSERT_EQ(page(), Editor::PAGE_PASS_COUNT);
        editor->passCountValue() = 3;
        shown();
        next();
        ASSERT_EQ(page(), Editor::PAGE_PASSES);
        ASSERT_TRUE(editor->getEditedAlgorithm());
        EXPECT_EQ(editor->getEditedAlgorithm()->passCount(), 3u);
        editPasses({0}, Editor::PASS_FIXED, "A5");
        editPasses({1}, Editor::PASS_RANDOM, nullptr, 4);
        editPasses({2}, Editor::PASS_VERIFY);
        ASSERT_EQ(page(), Editor::PAGE_PASSES);
    }
    // The three passes defined, "save it in a file" chosen, and on to the save page, whose browser
    // starts in `start` when one is given (else where it was left: the drive list).
    void toSavePage(i_dir* start = nullptr) {
        ASSERT_NO_FATAL_FAILURE(defineThreePasses());
        next();
        editor->saveChoiceValue() = 1;
        shown();
        if (start) editor->getFileBrowser()->setDirectory(start, FALSE);
        next();
        ASSERT_EQ(page(), Editor::PAGE_SAVE);
    }

    WContainer algorithms;
    temp_dir tmp;
    std::unique_ptr<posix_dir> directory;
    FXWiperWizard* wizard = nullptr;
    WiperAlgorithmEditor* editor = nullptr;
    FXCall answerer;
    std::string boxText;
};

// The passes as a comparable text: kind, pattern kind, size and the fixed bytes.
std::vector<std::string> passesOf(const WAlgorithm* algorithm) {
    std::vector<std::string> out;
    for (const auto& pass : algorithm->passes()) {
        std::string s = pass->kind() == WPASS_VERIFY ? "verify" : "write";
        if (WPattern* p = pass->pattern()) {
            s += p->kind() == WPATTERN_RANDOM ? " random " + std::to_string(p->size()) : " " + hex(p->bytes(), p->size());
        }
        if (pass->repetitions() != 1) s += " x" + std::to_string(pass->repetitions());
        out.push_back(s);
    }
    return out;
}

TEST_F(AlgorithmPages, DefinedPassesAreSavedAndLoadedBackInASecondRun) {
    defineThreePasses();
    const std::vector<std::string> defined = {"write A5", "write random 4", "verify"};
    EXPECT_EQ(passesOf(editor->getEditedAlgorithm()), defined);
    EXPECT_EQ(wizard->chosenAlgorithm(), editor->getEditedAlgorithm()) << "the defined algorithm is the one wiped with";
    next();
    ASSERT_EQ(page(), Editor::PAGE_SAVE_CHOICE) << "no selection ends the definition";
    editor->saveChoiceValue() = 1;
    shown();
    // The proposed name skips a file that exists; the user types a name of their own.
    write_file(tmp / "algorithm.alg", "keep");
    editor->getFileBrowser()->setDirectory(directory.get(), FALSE);
    next();
    ASSERT_EQ(page(), Editor::PAGE_SAVE);
    EXPECT_EQ(utf8(editor->getFileBrowser()->getCurrentItem()->getName()), "algorithm1.alg");
    EXPECT_TRUE(wizard->getNextButton()->isEnabled());
    chooseFile("mine", TRUE);
    editor->algorithmNameValue() = w("Mine");
    next();
    ASSERT_EQ(page(), FXWiperWizard::PAGE_SUMMARY);
    EXPECT_EQ(filesInTemp(), (std::set<std::string>{"algorithm.alg", "mine.alg"})) << "the name got the extension";
    EXPECT_EQ(read_file(tmp / "algorithm.alg"), "keep") << "no other file changed";

    // A second run loads it.
    newWizard();
    chooseExtra(1);
    ASSERT_EQ(page(), Editor::PAGE_LOAD);
    EXPECT_FALSE(wizard->getNextButton()->isEnabled()) << "no file chosen yet";
    chooseFile("mine.alg");
    EXPECT_TRUE(wizard->getNextButton()->isEnabled());
    next();
    ASSERT_EQ(page(), Editor::PAGE_NAME);
    ASSERT_TRUE(editor->getEditedAlgorithm());
    EXPECT_EQ(utf8(editor->algorithmNameValue()), "Mine");
    EXPECT_EQ(passesOf(editor->getEditedAlgorithm()), defined);
    EXPECT_EQ(wizard->chosenAlgorithm(), editor->getEditedAlgorithm());
    next();
    EXPECT_EQ(page(), FXWiperWizard::PAGE_SUMMARY);
}

TEST_F(AlgorithmPages, NextFollowsTheNameAsItIsTypedAndSavesUnderIt) {
    ASSERT_NO_FATAL_FAILURE(toSavePage(directory.get()));
    auto* field = find<FXQFileNameField>(wizard);
    ASSERT_NE(field, nullptr);
    // The field emptied (the browser's entry becomes the directory), then a new name typed: no
    // Return, no pause for the look-up.
    field->setText(FXWString());
    field->handle(field, FXSEL(SEL_CHANGED, 0), nullptr);
    editor->updateControls(Editor::PAGE_SAVE);
    EXPECT_FALSE(wizard->getNextButton()->isEnabled()) << "Next on with no name";
    for (const char* text : {"t", "ty", "typed"}) {
        field->setText(w(text));
        field->handle(field, FXSEL(SEL_CHANGED, 0), nullptr);
        editor->updateControls(Editor::PAGE_SAVE);
        EXPECT_TRUE(wizard->getNextButton()->isEnabled()) << "after typing " << text;
    }
    next();
    ASSERT_EQ(page(), FXWiperWizard::PAGE_SUMMARY);
    EXPECT_EQ(filesInTemp(), (std::set<std::string>{"typed.alg"}));
}

TEST_F(AlgorithmPages, AtTheDriveListTheSavePageSaysWhyAndNextWaitsForAWritableFolder) {
    ASSERT_NO_FATAL_FAILURE(toSavePage());
    FXQTextView* header = wizard->getDescriptionView();
    ASSERT_TRUE(header);
    const std::string refusal = "Files cannot be written in";
    // The browser starts on the list of drives: no file can be made there, whatever its name.
    EXPECT_NE(utf8(header->getText()).find(refusal), std::string::npos) << utf8(header->getText());
    // Where the tree's rows lie on the screen: the reason must not move them under the pointer.
    auto* tree = find<FXQDirTreeList>(wizard);
    ASSERT_NE(tree, nullptr);
    auto treeTop = [&] {
        settle();
        FXint y = 0;
        for (FXWindow* w = tree; w && w->getParent(); w = w->getParent()) y += w->getY();
        return std::make_pair(y, wizard->getHeaderStrip()->getHeight());
    };
    const auto atDriveList = treeTop();
    editor->updateControls(Editor::PAGE_SAVE);
    EXPECT_FALSE(wizard->getNextButton()->isEnabled()) << "Next on at the drive list";
    auto* field = find<FXQFileNameField>(wizard);
    ASSERT_NE(field, nullptr);
    field->setText(w("typed"));
    field->handle(field, FXSEL(SEL_CHANGED, 0), nullptr);
    editor->updateControls(Editor::PAGE_SAVE);
    EXPECT_FALSE(wizard->getNextButton()->isEnabled()) << "a typed name does not make the drive list writable";

    editor->getFileBrowser()->setDirectory(directory.get(), TRUE);
    field->setText(w("kept"));
    field->handle(field, FXSEL(SEL_CHANGED, 0), nullptr);
    editor->updateControls(Editor::PAGE_SAVE);
    EXPECT_TRUE(wizard->getNextButton()->isEnabled()) << "a writable folder and a name";
    EXPECT_EQ(utf8(header->getText()).find(refusal), std::string::npos) << utf8(header->getText());
    // The page's own line, not the one of the page before that asked whether to save at all.
    EXPECT_EQ(utf8(header->getText()), utf8(fxqtext(1894)));
    EXPECT_EQ(treeTop(), atDriveList) << "the tree and the header stay where they were";
    EXPECT_TRUE(filesInTemp().empty()) << "looking at the folder leaves nothing in it";
    next();
    ASSERT_EQ(page(), FXWiperWizard::PAGE_SUMMARY);
    EXPECT_EQ(filesInTemp(), (std::set<std::string>{"kept.alg"}));
}

TEST_F(AlgorithmPages, PassCountTrimsOrAppendsZeroPasses) {
    chooseExtra(0);
    for (int count : {3, 2, 5}) {
        SCOPED_TRACE(count);
        if (page() != Editor::PAGE_PASS_COUNT) wizard->setCurrentPage(Editor::PAGE_PASS_COUNT);
        editor->passCountValue() = count;
        shown();
        next();
        ASSERT_EQ(page(), Editor::PAGE_PASSES);
        if (count == 3) editPasses({2}, Editor::PASS_FIXED, "77");
        const std::vector<std::string> expected3 = {"write 00", "write 00", "write 77"};
        std::vector<std::string> expected(expected3.begin(), expected3.begin() + std::min(count, 2));
        if (count == 3) expected = expected3;
        while (int(expected.size()) < count) expected.push_back("write 00");
        EXPECT_EQ(passesOf(editor->getEditedAlgorithm()), expected);
    }
}

// The pass count by keys, as a user who does not touch the mouse: the page opens with the count it
// holds selected, so what is typed replaces it, and Return goes on with the count typed, as Return
// does on every other page. Back on the page the count there is selected again.
TEST_F(AlgorithmPages, OnThePassCountPageTypingReplacesTheCountAndReturnGoesOn) {
    struct Case {
        const char* typed;
        size_t passes;
    } cases[] = {{"3", 3}, {"2", 2}, {"12", 12}, {"1", 1}};
    chooseExtra(0);
    RawUser user(app.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (page() == Editor::PAGE_PASSES) press(FXQWizardDialog::ID_BACK);
        ASSERT_EQ(page(), Editor::PAGE_PASS_COUNT);
        settle();
        for (const char* k = c.typed; *k; ++k)
            user.tap(FXuint(*k), *k);
        user.tap(RUN_KEY_RETURN);
        settle();
        ASSERT_EQ(page(), Editor::PAGE_PASSES) << "Return on the count goes on";
        ASSERT_TRUE(editor->getEditedAlgorithm());
        EXPECT_EQ(editor->getEditedAlgorithm()->passCount(), c.passes)
            << "the typed count replaced the old one";
    }
}

// The passes page opens from the count with its first pass selected and the keys on it: Next (and
// Return) goes on to that pass, never silently nowhere. Back from the pass editor nothing is
// selected, and Next ends the definition.
TEST_F(AlgorithmPages, ThePassesPageOpensWithTheFirstPassChosen) {
    chooseExtra(0);
    editor->passCountValue() = 3;
    shown();
    next();
    ASSERT_EQ(page(), Editor::PAGE_PASSES);
    settle();
    EXPECT_EQ(editor->getPassList()->selectedRows(), std::vector<FXint>{0});
    AlgorithmList* list = editor->getPassList()->getList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->getList()->getCurrentItem(), 0) << "the keys are on the first pass";
    EXPECT_TRUE(wizard->getNextButton()->isEnabled());
    RawUser user(app.get());
    user.tap(RUN_KEY_RETURN);
    settle();
    ASSERT_EQ(page(), Editor::PAGE_PASS_EDITOR) << "Return on the pass list edits the chosen pass";
    EXPECT_EQ(editor->getSelectedPasses(), std::vector<int>{1});
    EXPECT_TRUE(editor->isFirstPassSelected());
    next();
    ASSERT_EQ(page(), Editor::PAGE_PASSES);
    settle();
    EXPECT_TRUE(editor->getPassList()->selectedRows().empty()) << "back from the editor, nothing is chosen";
    next();
    EXPECT_EQ(page(), Editor::PAGE_SAVE_CHOICE);
}

// However long the list, the chosen first pass is in view when the page opens, at the top: the
// page asks the user to pick a pass, and a hidden choice would be edited unseen.
TEST_F(AlgorithmPages, ThePassesPageOpensWithTheChosenFirstPassInView) {
    for (const int count : {3, 30, 100}) {
        SCOPED_TRACE(count);
        newWizard();
        chooseExtra(0);
        editor->passCountValue() = count;
        shown();
        next();
        ASSERT_EQ(page(), Editor::PAGE_PASSES);
        settle();
        AlgorithmList* list = editor->getPassList()->getList();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->getList()->getNumItems(), count);
        expect_first_pass_in_view(editor->getPassList());
    }
}

TEST_F(AlgorithmPages, PassEditorShowsWhatTheSelectedPassesShare) {
    chooseExtra(0);
    editor->passCountValue() = 3;
    shown();
    next();
    editPasses({1}, Editor::PASS_RANDOM, nullptr, 8);
    struct Case {
        std::initializer_list<FXint> rows;
        int kind;
        bool firstSelected;
    } cases[] = {
        {{0, 2}, Editor::PASS_FIXED, true},
        {{1}, Editor::PASS_RANDOM, false},
        {{0, 1}, Editor::PASS_MIXED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rows.size()));
        ASSERT_EQ(page(), Editor::PAGE_PASSES);
        selectRows(c.rows);
        next();
        ASSERT_EQ(page(), Editor::PAGE_PASS_EDITOR);
        EXPECT_EQ(editor->passKindValue(), c.kind);
        EXPECT_EQ(editor->isFirstPassSelected(), c.firstSelected);
        if (c.kind == Editor::PASS_RANDOM) {
            EXPECT_TRUE(find<FXQTextView>(wizard, [](FXQTextView* v) {
                return v->getText() == fxqtext(254);
            })) << "the description tells what the chosen kind does";
        }
        wizard->handle(wizard, FXSEL(SEL_UPDATE, Editor::PAGE_PASS_EDITOR + WIZARD_PAGE_MESSAGE_BASE), nullptr);
        EXPECT_EQ(wizard->getNextButton()->isEnabled(), c.kind != Editor::PASS_MIXED)
            << "passes of different kinds need a choice first";
        press(FXQWizardDialog::ID_BACK);
    }
}

// The pass editor in the screen modes whose pictures are looked at.
class AlgorithmPagesModes : public AlgorithmPages, public ::testing::WithParamInterface<const char*> {
protected:
    std::string mode() const override { return GetParam(); }
};

// A fixed pattern shown chosen, the keys on it: Down as the display delivers it moves the focus on,
// and whenever it rests on a radio button that button is the one checked and the kind the page
// holds. Return then makes the pass the screen shows. (With the focus moving alone, the page
// showed the fixed pattern while Return made a random pass.)
TEST_P(AlgorithmPagesModes, ArrowsMoveThePassKindWithTheFocusAndReturnMakesThePassShown) {
    chooseExtra(0);
    editor->passCountValue() = 2;
    shown();
    next();
    editPasses({0}, Editor::PASS_FIXED, "A5");
    ASSERT_EQ(page(), Editor::PAGE_PASSES);
    selectRows({1});
    next();
    ASSERT_EQ(page(), Editor::PAGE_PASS_EDITOR);
    editor->passKindValue() = Editor::PASS_FIXED;
    editor->patternTextValue() = w("5A");
    shown();
    std::vector<FXRadioButton*> radios;
    find<FXRadioButton>(wizard, [&](FXRadioButton* r) {
        if (r->shown()) radios.push_back(r);
        return false;
    });
    ASSERT_EQ(radios.size(), 4u);
    ASSERT_TRUE(radios[0]->getCheck());
    radios[0]->setFocus();
    RawUser user(app.get());
    FXRadioButton* rested = nullptr;
    for (int i = 0; i < 4 && !rested; ++i) {
        user.tap(KEY_Down);
        settle();
        auto* focus = dynamic_cast<FXRadioButton*>(wizard->getFocusWindow());
        if (focus && focus != radios[0]) rested = focus;
    }
    ASSERT_NE(rested, nullptr) << "Down never reached another kind";
    for (size_t k = 0; k < radios.size(); ++k)
        EXPECT_EQ(radios[k]->getCheck(), radios[k] == rested ? 1 : 0) << k << ": the check follows the focus";
    const int kind = int(std::find(radios.begin(), radios.end(), rested) - radios.begin());
    EXPECT_EQ(editor->passKindValue(), kind);
    shoot(std::string("pass-editor-arrows-") + GetParam() + ".png");
    user.tap(RUN_KEY_RETURN);
    settle();
    ASSERT_EQ(page(), Editor::PAGE_PASSES);
    const std::vector<std::string> passes = passesOf(editor->getEditedAlgorithm());
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0], "write A5");
    EXPECT_EQ(passes[1].rfind(kind == Editor::PASS_RANDOM   ? "write random"
                              : kind == Editor::PASS_VERIFY ? "verify"
                                                            : "write",
                              0),
              0u)
        << passes[1];
    EXPECT_NE(passes[1], "write 5A") << "the pass is the fixed pattern the screen no longer showed";
}

INSTANTIATE_TEST_SUITE_P(ScreenModes, AlgorithmPagesModes, ::testing::Values("640x480x8", "800x600x32"));

TEST_F(AlgorithmPages, APatternThatIsNotHexadecimalIsRefusedWithTheFieldNamed) {
    ASSERT_NO_FATAL_FAILURE(toOnePassEditor());
    editor->passKindValue() = Editor::PASS_FIXED;
    editor->patternTextValue() = w("5G");
    shown();
    answerBoxWith(MBOX_OK);
    next();
    EXPECT_EQ(page(), Editor::PAGE_PASS_EDITOR) << "the refused pattern keeps the page";
    EXPECT_NE(boxText.find("pattern field"), std::string::npos) << boxText;
    EXPECT_NE(boxText.find("5G"), std::string::npos) << boxText;
    EXPECT_EQ(passesOf(editor->getEditedAlgorithm()), std::vector<std::string>{"write 00"}) << "nothing changed";
    editor->patternTextValue() = FXWString();
    shown();
    next();
    EXPECT_EQ(page(), Editor::PAGE_PASSES);
    EXPECT_EQ(passesOf(editor->getEditedAlgorithm()), std::vector<std::string>{"write 00"}) << "empty is 0x00";
}

TEST_F(AlgorithmPages, AFileThatCannotBeUsedIsRefusedWithTheReasonAndTheLoadedOneStays) {
    write_file(tmp / "good.alg", "[COMMON]\nCP = windows-1252\n[Good]\n;Two passes.\nwrite = 0x11\nwrite = 0x22\n");
    write_file(tmp / "bad.alg", "[COMMON]\nCP = windows-1252\n\n[Bad]\nwrite = 0x11\nnot a line of an algorithm\n");
    write_file(tmp / "verify.alg", "[COMMON]\nCP = windows-1252\n[Verify first]\nverify = previous\nwrite = 0x11\n");
    chooseExtra(1);
    chooseFile("good.alg");
    next();
    ASSERT_EQ(page(), Editor::PAGE_NAME);
    const WAlgorithm* good = editor->getEditedAlgorithm();
    ASSERT_TRUE(good);
    EXPECT_EQ(utf8(editor->getAlgorithmDescription()), "Two passes. ");
    // A code page nobody knows, a file one byte over the limit, and a pipe (opening it would wait
    // for a writer: it must not be opened at all).
    write_file(tmp / "codepage.alg", "[COMMON]\nCP = no-such-code-page\n[Named]\n;Described.\nwrite = 0x11\n");
    write_file(tmp / "big.alg", std::string(WContainer::MAX_FILE_SIZE + 1, '#'));
    ASSERT_EQ(mkfifo((tmp / "pipe.alg").c_str(), 0600), 0);
    // Pass values that are no pattern: a word, a bad digit, numbers no byte holds.
    write_file(tmp / "junk.alg", "[COMMON]\nCP = windows-1252\n[Junk]\nwrite = 0x00\nwrite = junk\n");
    write_file(tmp / "digit.alg", "[COMMON]\nCP = windows-1252\n[Digit]\nwrite = 0xZZ\n");
    write_file(tmp / "wide.alg", "[COMMON]\nCP = windows-1252\n[Wide]\nverify = previous\nwrite = 0x1FF, 2\n");
    write_file(tmp / "minus.alg", "[COMMON]\nCP = windows-1252\n[Minus]\nwrite = -1\n");
    struct Case {
        const char* name;
        const char* reason; // in page 5's text; null: the file cannot be opened (stay on page 4)
    } cases[] = {
        {"bad.alg", "Line 6 of the file cannot be read: not a line of an algorithm"},
        {"verify.alg", "its first algorithm cannot be used"},
        {"missing.alg", nullptr},
        {"codepage.alg", "Line 2 of the file cannot be read: CP = no-such-code-page"},
        {"big.alg", "The file is too large for an algorithm file: it holds 1048577 bytes, and an algorithm file may hold at most 1048576 bytes."},
        {"pipe.alg", "pipe.alg is not an ordinary file (it is a pipe, a device or a socket)"},
        {"junk.alg", "Line 5 of the file cannot be read: write = junk"},
        {"digit.alg", "Line 4 of the file cannot be read: write = 0xZZ"},
        {"wide.alg", "Line 5 of the file cannot be read: write = 0x1FF, 2"},
        {"minus.alg", "Line 4 of the file cannot be read: write = -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wizard->setCurrentPage(Editor::PAGE_LOAD);
        chooseFile(c.name);
        // What is there may be chosen: a refusal says why, rather than a Next that does nothing.
        if (c.reason) {
            EXPECT_TRUE(wizard->getNextButton()->isEnabled());
        }
        if (!c.reason) answerBoxWith(MBOX_OK);
        next();
        if (c.reason) {
            ASSERT_EQ(page(), Editor::PAGE_LOAD_FAILED);
            EXPECT_TRUE(find<FXLabel>(wizard, [&](FXLabel* l) { return l->getIcon() == wizard->getStopIcon(); }))
                << "the failure page shows the stop picture";
            EXPECT_NE(utf8(editor->loadFailureText()).find(c.reason), std::string::npos) << utf8(editor->loadFailureText());
            EXPECT_FALSE(wizard->getNextButton()->isEnabled());
        } else {
            EXPECT_EQ(page(), Editor::PAGE_LOAD);
            EXPECT_NE(boxText.find("missing.alg"), std::string::npos) << boxText;
        }
        // The algorithm loaded before is whole and still the one in use.
        ASSERT_EQ(editor->getEditedAlgorithm(), good);
        EXPECT_EQ(passesOf(good), (std::vector<std::string>{"write 11", "write 22"}));
    }
}

// A directory whose files can be created but not written: every write runs into a full disk.
class FullDir : public posix_dir {
public:
    explicit FullDir(const std::string& p) : posix_dir(p), path(p) {}
    si_dir* open_dir(const char16_t* name) override {
        if (std::u16string(name) == u".") return new FullDir(path);
        return posix_dir::open_dir(name);
    }
    using posix_dir::open_dir;
    o_dir* openWritable() override { return new FullDir(path); }
    ro_file* create_file(const char16_t* name) override {
        // The browser's own write check may make its probe; the algorithm file meets a full disk
        // (the device itself: the file library writes no device as a file).
        if (name[0] == u'.') return posix_dir::create_file(name);
        return new posix_file(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    }
    // A new file is made the same way, on the full disk.
    ro_file* create_new_file(const char16_t* name) override {
        if (name[0] == u'.') return posix_dir::create_new_file(name);
        return new posix_file(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    }

private:
    std::string path;
};

TEST_F(AlgorithmPages, ASaveThatCannotWriteIsReportedAndNeverTakenForSuccess) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "needs /dev/full";
    ASSERT_NO_FATAL_FAILURE(toSavePage());
    FullDir full(tmp.path());
    saveNewFileIn(&full, "full.alg");
    EXPECT_EQ(page(), Editor::PAGE_SAVE_FAILED);
    EXPECT_TRUE(find<FXLabel>(wizard, [&](FXLabel* l) { return l->getIcon() == wizard->getStopIcon(); }))
        << "the failure page shows the stop picture";
    EXPECT_FALSE(wizard->getNextButton()->isEnabled());
    EXPECT_TRUE(editor->getFileBrowser()->getHistory().empty()) << "a failed save is not remembered";
    EXPECT_NE(utf8(editor->saveFailureText()).find("There is not enough free space on the drive for full.alg."),
              std::string::npos)
        << utf8(editor->saveFailureText());
    EXPECT_TRUE(filesInTemp().empty()) << "nothing is left behind";

    // A file the user agreed to replace is left as it was.
    write_file(tmp / "kept.alg", "the user's algorithm");
    wizard->setCurrentPage(Editor::PAGE_SAVE);
    FXQFileBrowserItem kept(&full, w("kept.alg"), FALSE);
    editor->getFileBrowser()->setCurrentItem(&kept, TRUE);
    answerBoxWith(MBOX_YES);
    next();
    EXPECT_EQ(page(), Editor::PAGE_SAVE_FAILED);
    EXPECT_EQ(read_file(tmp / "kept.alg"), "the user's algorithm");
    EXPECT_EQ(filesInTemp(), (std::set<std::string>{"kept.alg"}));
}

// The pages looked at on the screen, in the modes whose pictures are looked at.
class AlgorithmPagesOnScreen : public AlgorithmPages, public ::testing::WithParamInterface<const char*> {
protected:
    std::string mode() const override { return GetParam(); }
};

// A save to a full drive, or a file that cannot be loaded, ends on a page that says so, whose Next
// is off: the keys are on Back, the way on (another place or file), and Return takes it. (Cancel
// had them, and Return asked whether to leave the wiper.)
TEST_P(AlgorithmPagesOnScreen, ReturnOnAFailurePageGoesBackAndNeverAsksToLeave) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "needs /dev/full";
    write_file(tmp / "bad.alg", "[COMMON]\nCP = windows-1252\n\n[Bad]\nwrite = 0x11\nnot a line of an algorithm\n");
    const struct {
        const char* name;
        FXint failed, back;
    } cases[] = {{"save", Editor::PAGE_SAVE_FAILED, Editor::PAGE_SAVE}, {"load", Editor::PAGE_LOAD_FAILED, Editor::PAGE_LOAD}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        newWizard();
        FullDir full(tmp.path());
        if (c.failed == Editor::PAGE_SAVE_FAILED) {
            ASSERT_NO_FATAL_FAILURE(toSavePage());
            saveNewFileIn(&full, "full.alg");
        } else {
            chooseExtra(1);
            chooseFile("bad.alg");
            next();
        }
        ASSERT_EQ(page(), c.failed);
        settle();
        EXPECT_FALSE(wizard->getNextButton()->isEnabled());
        EXPECT_EQ(wizard->getFocusWindow(), wizard->getBackButton()) << "the keys are not on Back";
        shoot(std::string(c.name) + "-failed-" + GetParam() + ".png");
        ModalAnswer<FXQMessageBox> leave(app.get(), [](FXQMessageBox* box) {
            box->handle(nullptr, FXSEL(SEL_COMMAND, 61 + MBOX_NO), nullptr);
            return true;
        });
        RawUser user(app.get());
        user.tap(RUN_KEY_RETURN);
        settle();
        EXPECT_EQ(leave.answered(), 0) << "Return asked whether to leave the wiper";
        EXPECT_EQ(page(), c.back) << "Return goes back to choose again";
    }
}

// Random data of one byte: the note after the size says that one random value is written all over
// the area, and follows the size as it changes; the choice's description says the same. The note
// lies whole on the page.
TEST_P(AlgorithmPagesOnScreen, TheRandomSizeSaysThatOneByteIsOneValueOverTheWholeArea) {
    ASSERT_NO_FATAL_FAILURE(toOnePassEditor());
    editor->passKindValue() = Editor::PASS_RANDOM;
    editor->patternSizeValue() = 1;
    shown();
    settle();
    EXPECT_EQ(utf8(editor->sizeNoteText()), "byte: one random value, the same all over the area");
    FXLabel* note = labelWith(wizard, "one random value");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->shown() && note->isEnabled());
    EXPECT_GE(note->getWidth(), note->getDefaultWidth()) << "the note is cut";
    FXint right = note->getX() + note->getWidth();
    for (FXWindow* w = note->getParent(); w && w != wizard; w = w->getParent()) {
        EXPECT_LE(right, w->getWidth()) << "the note reaches out of its page";
        right += w->getX();
    }
    const FXQTextView* described = find<FXQTextView>(wizard, [](FXQTextView* v) {
        return utf8(v->getText()).find("A size of 1 writes one random byte value everywhere.") != std::string::npos;
    });
    EXPECT_NE(described, nullptr) << "the description of random data does not say what a size of 1 writes";
    shoot(std::string("random-size-1-") + GetParam() + ".png");

    auto* spinner = dynamic_cast<FXSpinner*>(find<FXSpinner>(wizard, [](FXSpinner* s) { return s->shown(); }));
    ASSERT_NE(spinner, nullptr);
    spinner->setValue(16);
    settle();
    EXPECT_EQ(utf8(editor->sizeNoteText()), "bytes, drawn at random and repeated all over the area");
}

INSTANTIATE_TEST_SUITE_P(ScreenModes, AlgorithmPagesOnScreen, ::testing::Values("640x480x8", "800x600x32"));

// A folder that opens for writing but in which no file can be made, with the error a drive gives
// for it: a folder that refuses new files, or a drive without room for another name.
class RefusingDir : public posix_dir {
public:
    RefusingDir(const std::string& p, int32_t failure) : posix_dir(p), path(p), failure(failure) {}
    si_dir* open_dir(const char16_t* name) override {
        if (std::u16string(name) == u".") return new RefusingDir(path, failure);
        return posix_dir::open_dir(name);
    }
    using posix_dir::open_dir;
    o_dir* openWritable() override { return new RefusingDir(path, failure); }
    ro_file* create_new_file(const char16_t*) override {
        error = failure;
        return nullptr;
    }
    ro_file* create_file(const char16_t*) override {
        error = failure;
        return nullptr;
    }

private:
    std::string path;
    int32_t failure;
};

// A new file in a folder where nothing can be made: the save is refused before anything is written,
// and the words name the cause, the full drive as well as the folder that refuses files.
TEST_F(AlgorithmPages, ASaveWhereNoFileCanBeMadeSaysWhy) {
    const struct {
        int32_t failure;
        const char* cause;
    } cases[] = {
        {FO_CREATE, "its folder does not let files be made in it (it is read-only or write-protected)"},
        {FO_NOT_WRITABLE, "its folder does not let files be made in it (it is read-only or write-protected)"},
        {FO_NO_SPACE, "the drive is full, so no file can be made on it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        newWizard();
        ASSERT_NO_FATAL_FAILURE(toSavePage());
        RefusingDir folder(tmp.path(), c.failure);
        FXQFileBrowserItem item(&folder, w("x.alg"), TRUE);
        editor->getFileBrowser()->setCurrentItem(&item, TRUE);
        boxText.clear();
        answerBoxWith(MBOX_OK);
        next();
        EXPECT_EQ(page(), Editor::PAGE_SAVE) << "nothing was saved, the place can be chosen again";
        EXPECT_NE(boxText.find("x.alg cannot be written: "), std::string::npos) << boxText;
        EXPECT_NE(boxText.find(c.cause), std::string::npos) << boxText;
        EXPECT_TRUE(filesInTemp().empty());
        dropWizard();
    }
}

namespace {

// A tmpfs of the test's own, mounted on a folder of the test's in a mount namespace of this process
// (each test runs in a process of its own), so that nothing of it is seen outside. Root only.
struct OwnTmpfs {
    std::string path, why; // why: empty once mounted
    OwnTmpfs(const std::string& at, const char* options) : path(at) {
        if (geteuid() != 0) {
            why = "needs root to mount a tmpfs of its own";
            return;
        }
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why = std::string("no mount namespace of its own: ") + std::strerror(errno);
            return;
        }
        if (mkdir(at.c_str(), 0755) != 0 || mount("tmpfs", at.c_str(), "tmpfs", 0, options) != 0) {
            why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted = true;
    }
    ~OwnTmpfs() {
        if (mounted) umount2(path.c_str(), MNT_DETACH);
    }
    bool readOnly() { return mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
    // Every name in the folder, dot files included.
    std::set<std::string> names() const {
        std::set<std::string> out;
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.insert(e->d_name);
            closedir(d);
        }
        return out;
    }
    bool mounted = false;
};

} // namespace

// A drive that runs full while the file is written: a new name leaves nothing behind, a replaced
// file keeps every byte it had, and the page says that the drive is full.
TEST_F(AlgorithmPages, ASaveToAFullDriveLeavesTheFolderAndTheOldFileAsTheyWere) {
    OwnTmpfs drive(tmp / "drive", "size=64k,mode=755");
    if (!drive.why.empty()) GTEST_SKIP() << drive.why;
    const std::string old = "[COMMON]\r\nCP = windows-1252\r\n\r\n[Old]\r\nwrite = 0x00\r\n";
    write_file(drive.path + "/old.alg", old);
    // Filled to the last block: only the writing of data fails, not the making of a name.
    run_command("dd if=/dev/zero of=" + shell_quote(drive.path + "/filler") + " bs=4k >/dev/null 2>&1");
    const std::set<std::string> before = drive.names();
    ASSERT_NO_FATAL_FAILURE(toSavePage());
    posix_dir folder(drive.path);
    struct Case {
        const char* name;
        bool exists;
    } cases[] = {{"new.alg", false}, {"old.alg", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wizard->setCurrentPage(Editor::PAGE_SAVE);
        FXQFileBrowserItem item(&folder, w(c.name), !c.exists);
        editor->getFileBrowser()->setCurrentItem(&item, TRUE);
        if (c.exists) answerBoxWith(MBOX_YES);
        next();
        EXPECT_EQ(page(), Editor::PAGE_SAVE_FAILED);
        EXPECT_NE(utf8(editor->saveFailureText())
                      .find(std::string("There is not enough free space on the drive for ") + c.name +
                            ". The folder was left as it was."),
                  std::string::npos)
            << utf8(editor->saveFailureText());
        EXPECT_EQ(drive.names(), before) << "nothing made, nothing left behind";
        EXPECT_EQ(read_file(drive.path + "/old.alg"), old) << "the user's old file is whole";
    }
}

// A folder that can no longer be written when the file is replaced (a medium whose write
// protection was switched on): the old file stays, and the page says why.
TEST_F(AlgorithmPages, AReplaceInAFolderThatBecameReadOnlyKeepsTheOldFileAndSaysWhy) {
    OwnTmpfs drive(tmp / "drive", "size=1m,mode=755");
    if (!drive.why.empty()) GTEST_SKIP() << drive.why;
    write_file(drive.path + "/old.alg", "the user's algorithm");
    ASSERT_TRUE(drive.readOnly()) << std::strerror(errno);
    ASSERT_NO_FATAL_FAILURE(toSavePage());
    posix_dir folder(drive.path);
    FXQFileBrowserItem item(&folder, w("old.alg"), FALSE);
    editor->getFileBrowser()->setCurrentItem(&item, TRUE);
    answerBoxWith(MBOX_YES);
    next();
    EXPECT_EQ(page(), Editor::PAGE_SAVE_FAILED);
    EXPECT_NE(utf8(editor->saveFailureText())
                  .find("The folder cannot be written to (it is read-only or write-protected), so old.alg was not saved."),
              std::string::npos)
        << utf8(editor->saveFailureText());
    EXPECT_EQ(read_file(drive.path + "/old.alg"), "the user's algorithm");
    EXPECT_EQ(drive.names(), (std::set<std::string>{"old.alg"}));
}

// A folder whose opening for writing fails with the file library's error (its drive could not be
// mounted, it cannot be written, it went away), as the mounter answers.
class UnopenableSaveDir : public posix_dir {
public:
    UnopenableSaveDir(const std::string& p, int32_t why) : posix_dir(p), path(p), failure(why) {}
    si_dir* open_dir(const char16_t* name) override {
        if (std::u16string(name) == u".") return new UnopenableSaveDir(path, failure);
        return posix_dir::open_dir(name);
    }
    using posix_dir::open_dir;
    o_dir* openWritable() override {
        error = failure;
        return nullptr;
    }

private:
    std::string path;
    int32_t failure;
};

// A failed save names what failed: the drive that could not be mounted is not called write-protected.
TEST_F(AlgorithmPages, ASaveWhoseFolderCannotBeOpenedForWritingSaysWhy) {
    struct Case {
        int32_t error;
        const char* said;
    } cases[] = {
        {FO_MOUNT, "The drive that holds the folder could not be mounted, so old.alg was not saved."},
        {FO_NOT_WRITABLE, "The folder cannot be written to (it is read-only or write-protected), so old.alg was not saved."},
        {FO_NOT_FOUND, "The folder could not be opened for writing, so old.alg was not saved."},
    };
    ASSERT_NO_FATAL_FAILURE(toSavePage());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        // A folder of its own for each case (the browser keeps the folders it has seen), with a
        // file that is replaced: the browser's check asks only whether to, the save opens the folder.
        const std::string path = tmp / ("drive" + std::to_string(++n));
        ASSERT_EQ(run_command("mkdir " + shell_quote(path)), 0);
        write_file(path + "/old.alg", "the user's algorithm");
        wizard->setCurrentPage(Editor::PAGE_SAVE);
        UnopenableSaveDir folder(path, c.error);
        FXQFileBrowserItem item(&folder, w("old.alg"), FALSE);
        editor->getFileBrowser()->setCurrentItem(&item, TRUE);
        answerBoxWith(MBOX_YES);
        next();
        EXPECT_EQ(page(), Editor::PAGE_SAVE_FAILED);
        EXPECT_NE(utf8(editor->saveFailureText()).find(c.said), std::string::npos) << utf8(editor->saveFailureText());
        EXPECT_EQ(run_command("ls " + shell_quote(path) + " | grep -qvx old.alg"), 1) << "nothing made beside it";
        EXPECT_EQ(read_file(path + "/old.alg"), "the user's algorithm");
    }
}

// A new name on a drive that could not be mounted: the check before the save names the mount, on
// both ways it can find out (the folder does not open for writing; it opens, but no file can be made).
TEST_F(AlgorithmPages, ANewFileOnADriveThatCouldNotBeMountedSaysSo) {
    const std::string said = "The drive that holds the folder could not be mounted, so new.alg was not saved.";
    for (bool opens : {false, true}) {
        SCOPED_TRACE(opens ? "opens, no file made" : "does not open");
        newWizard();
        ASSERT_NO_FATAL_FAILURE(toSavePage());
        UnopenableSaveDir unopenable(tmp.path(), FO_MOUNT);
        RefusingDir refusing(tmp.path(), FO_MOUNT);
        FXQFileBrowserItem item(opens ? static_cast<i_dir*>(&refusing) : &unopenable, w("new.alg"), TRUE);
        editor->getFileBrowser()->setCurrentItem(&item, TRUE);
        boxText.clear();
        answerBoxWith(MBOX_OK);
        next();
        EXPECT_EQ(page(), Editor::PAGE_SAVE) << "nothing was saved, the place can be chosen again";
        EXPECT_NE(boxText.find(said), std::string::npos) << boxText;
        EXPECT_EQ(boxText.find("write-protected"), std::string::npos) << boxText;
        EXPECT_TRUE(filesInTemp().empty());
        dropWizard();
    }
}

// A replace that succeeds puts the whole new file in place of the old one and leaves nothing else.
TEST_F(AlgorithmPages, AReplacedFileIsTheNewOneWholeAndNothingElseIsLeft) {
    write_file(tmp / "old.alg", "the user's algorithm");
    ASSERT_NO_FATAL_FAILURE(toSavePage(directory.get()));
    chooseFile("old.alg");
    answerBoxWith(MBOX_YES);
    next();
    ASSERT_EQ(page(), FXWiperWizard::PAGE_SUMMARY);
    EXPECT_EQ(filesInTemp(), (std::set<std::string>{"old.alg"}));
    WContainer back;
    const std::string text = read_file(tmp / "old.alg");
    ASSERT_TRUE(back.parse(text.data(), text.size(), nullptr)) << text;
    ASSERT_EQ(back.count(), 1u);
    EXPECT_EQ(passesOf(back.algorithms()[0].get()), (std::vector<std::string>{"write A5", "write random 4", "verify"}));
}

// A directory where another program makes the file the user named just after the wiper has looked
// for it and found nothing there.
class RacedDir : public posix_dir {
public:
    explicit RacedDir(const std::string& p) : posix_dir(p), path(p) {}
    si_dir* open_dir(const char16_t* name) override {
        if (std::u16string(name) == u".") return new RacedDir(path);
        return posix_dir::open_dir(name);
    }
    using posix_dir::open_dir;
    o_dir* openWritable() override { return new RacedDir(path); }
    ro_file* create_new_file(const char16_t* name) override {
        if (name[0] != u'.') write_file(path + "/raced.alg", "theirs");
        return posix_dir::create_new_file(name);
    }

private:
    std::string path;
};

TEST_F(AlgorithmPages, ASaveUnderANewNameNeverEmptiesAFileMadeMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(toSavePage());
    RacedDir raced(tmp.path());
    FXQFileBrowserItem item(&raced, w("raced.alg"), TRUE);
    editor->getFileBrowser()->setCurrentItem(&item, TRUE);
    next();
    EXPECT_EQ(page(), Editor::PAGE_SAVE_FAILED);
    EXPECT_EQ(read_file(tmp / "raced.alg"), "theirs") << "the other program's file is left as it was";
}

// ---------------------------------------------------------------------------------------------
// The preview

class WiperFilePreview : public WidgetApp {};

TEST_F(WiperFilePreview, ShowsTheFirstAlgorithmsPassesOfTheFileUnderTheCursor) {
    app->create();
    temp_dir tmp;
    write_file(tmp / "three.alg",
               "[COMMON]\nCP = windows-1252\n[Three]\nwrite = 0x55\nwrite = random, 16\nverify = previous\n[Other]\nwrite = 0x00\n");
    write_file(tmp / "verify.alg", "[COMMON]\nCP = windows-1252\n[Verify first]\nverify = previous\nwrite = 0x11\n");
    write_file(tmp / "notes.txt", "just text\n");
    posix_dir root(tmp.path());
    FXQFileBrowser browser(&root, app.get());
    auto* shell = new FXTopWindow(app.get(), w("preview"), nullptr, nullptr, 0, 0, 0, 300, 401);
    auto* preview = new FXQWiperFilePreview(shell, &browser);
    shell->create();
    shell->show();
    struct Case {
        const char* file;
        const char* name; // the name view's text
        int rows;         // -1: no pass list shown
    } cases[] = {
        {"three.alg", "Three", 3},
        {"notes.txt", "Three", -1}, // the name view keeps the previous algorithm's name
        {"verify.alg", "Three", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FXQFileBrowserItem item(&root, w(c.file), FALSE);
        preview->setItem(&item);
        EXPECT_EQ(utf8(preview->getNameView()->getText()), c.name);
        EXPECT_EQ(preview->getLowerArea()->shown(), c.rows >= 0);
        if (c.rows >= 0) {
            ASSERT_TRUE(preview->getPassList());
            EXPECT_EQ(preview->getPassList()->getNumItems(), c.rows);
            EXPECT_TRUE(item.getFlags() & FXQWiperFilePreview::ITEM_ALGORITHM_FILE);
        }
    }
    // The label on top, then the two areas share what is left; the upper one takes the odd pixel.
    preview->position(0, 0, 300, 401);
    preview->layout();
    const FXint below = 401 - preview->getUpperArea()->getY();
    EXPECT_EQ(preview->getUpperArea()->getHeight(), below - below / 2);
    EXPECT_EQ(preview->getLowerArea()->getHeight(), below / 2);
    delete shell;
}

} // namespace
