// The browser document: what its views and its target are told for every change of the current
// item, the root and the selected, disabled and checked lists, and that its copies stay usable
// whatever the caller passes in.
#include "widgets/FXQBrowser.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Items named by one letter, equal when the letters are. Every live one is counted, so that a
// test sees copies leaking, and a use after deletion trips the check in copy and equals.
std::set<const FXQBrowserItem*> live_items;

struct Letter : FXQBrowserItem {
    // Registration happens in both constructors because the browser's copies come from the copy
    // constructor; a copy left out of the set would read as "<dead>" in the log and fail the
    // checks below.
    explicit Letter(char c) : FXQBrowserItem(c) { live_items.insert(this); }
    Letter(const Letter& other) : FXQBrowserItem(other) { live_items.insert(this); }
    ~Letter() override { live_items.erase(this); }
    // A null other is not in the set either, so a comparison with null fails the test as well,
    // although the result is still 0. Equality goes by the letter alone, which lets a fresh Letter
    // made for a later step match the copy the browser kept from an earlier one.
    int equals(const FXQBrowserItem* other) const override {
        EXPECT_TRUE(live_items.count(this) && live_items.count(other)) << "an item used after its deletion";
        return other && other->data == data ? 1 : 0;
    }
    // The result is a new heap object that belongs to the caller. Whoever drops it without
    // deleting it leaves an entry in live_items, which run_cases finds at the end of the case.
    FXQBrowserItem* copy() const override {
        EXPECT_TRUE(live_items.count(this)) << "an item copied after its deletion";
        return new Letter(*this);
    }
};

std::string name_of(const void* data) {
    if (!data) return "-";
    const auto* item = static_cast<const FXQBrowserItem*>(data);
    // The pointer is looked up before it is read. A dangling one is therefore only compared as an
    // address and logged as "<dead>", instead of being dereferenced.
    if (!live_items.count(item)) return "<dead>";
    return std::string(1, char(item->data));
}

// Types without a short name appear as their number, so an unexpected notice still shows up in the
// log and breaks the comparison.
std::string type_name(FXuint type) {
    switch (type) {
    case SEL_SELECTED: return "sel";
    case SEL_DESELECTED: return "desel";
    case SEL_CHANGED: return "changed";
    default: return std::to_string(type);
    }
}

// A view or a target that writes what it is told into a shared log: "v:sel A", "v:changed 32",
// "t:changed A". The view checks the id of the notices; the target checks the browser's id.
struct Listener : FXObject {
    // The parameters hide the members of the same name, so the move empties the argument, not the
    // member. The log is kept by reference and has to outlive the listener.
    Listener(std::string prefix, std::vector<std::string>& log, FXuint id) : prefix(std::move(prefix)), log(log), id(id) {}
    long handle(FXObject*, FXSelector sel, void* data) override {
        EXPECT_EQ(FXSELID(sel), id);
        std::string what = prefix + ":" + type_name(FXSELTYPE(sel)) + " ";
        // The data of a view's SEL_CHANGED is a code stored in the pointer itself, such as 32, so
        // it must not reach name_of. The target's SEL_CHANGED carries an item or null, which is
        // why the prefix is part of the test.
        if (prefix == "v" && FXSELTYPE(sel) == SEL_CHANGED)
            what += std::to_string(reinterpret_cast<std::uintptr_t>(data));
        else
            what += name_of(data);
        // The line is complete and stored before the action runs, because an action may empty the
        // lists or delete the browser, and the item behind data with it.
        log.push_back(what);
        if (action) action();
        return 1;
    }
    std::string prefix;
    std::vector<std::string>& log;
    FXuint id;
    std::function<void()> action;
};

// Parts are trimmed of spaces and blank ones dropped: "select A; select B 4" split by ';' gives
// "select A" and "select B 4". An empty text gives no parts, so a case with an empty setup runs no
// step.
std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, by)) {
        size_t a = part.find_first_not_of(' '), b = part.find_last_not_of(' ');
        if (a != std::string::npos) parts.push_back(part.substr(a, b - a + 1));
    }
    return parts;
}

// An empty log joins to "", which is how a case states that nobody was told anything.
std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// The letters come in the list's own order, so "AB" also asserts that A was put in before B.
std::string letters(FXQBrowser::ItemList& list) {
    std::string out;
    for (auto& entry : list.entries()) out += char(entry->data);
    return out;
}

// A browser with one recording view and a recording target (message id 7).
struct Scene {
    // The log is declared before the listeners because both bind a reference to it; members are
    // built in this order and destroyed in reverse.
    std::vector<std::string> log;
    FXQBrowser browser;
    Listener view{"v", log, 54};
    Listener target{"t", log, 7};

    Scene() {
        // The scene makes its view known to the browser by this message alone, before any step
        // runs. The notices to "v" in the cases depend on it.
        browser.handle(&view, FXSEL(SEL_PAINT, 0), nullptr);
        // The 7 has to agree with the id given to the target listener, whose handle checks it on
        // each notice.
        browser.setTarget(&target, 7);
    }

    // The item a step names: a letter, "-" for null, or "*cur", "*root", "*sel", "*dis", "*chk"
    // for the browser's own copies (the current item, the root, the first entry of a list).
    const FXQBrowserItem* item(const std::string& name, std::vector<std::unique_ptr<Letter>>& made) {
        if (name == "-") return nullptr;
        if (name == "*cur") return browser.getCurrentItem();
        if (name == "*root") return browser.getRoot();
        // An empty list gives null, so a step naming "*sel" with nothing selected acts as if it
        // had been given "-".
        auto first = [](FXQBrowser::ItemList& l) { return l.entries().empty() ? nullptr : l.entries().front().get(); };
        if (name == "*sel") return first(browser.getSelected());
        if (name == "*dis") return first(browser.getDisabled());
        if (name == "*chk") return first(browser.getChecked());
        made.push_back(std::make_unique<Letter>(name[0]));
        return made.back().get();
    }

    // Runs "op item [state]" steps separated by ";", answering their results joined by " ".
    std::string run(const std::string& steps) {
        std::string results;
        for (const std::string& step : split(steps, ';')) {
            std::vector<std::string> word = split(step, ' ');
            // The letters live for one step only. The browser has to work from its own copies
            // afterwards, and a pointer it kept to the caller's item would be caught as dead in a
            // later step or in state().
            std::vector<std::unique_ptr<Letter>> made;
            // word has at least one entry, since split has already dropped blank steps.
            const std::string& op = word[0];
            // The second word is turned into an item for every operation, also for "mode", where
            // the letter made from the number is simply not used. "clear" has no second word and
            // gets null.
            const FXQBrowserItem* it = word.size() > 1 ? item(word[1], made) : nullptr;
            // The state is read as decimal and defaults to 0, no modifier. The cases use 4 for
            // Control and 1 for Shift.
            const FXuint state = word.size() > 2 ? FXuint(std::stoul(word[2])) : 0;
            void* data = const_cast<FXQBrowserItem*>(it);
            // Operations that return nothing leave r at 0, so each step still adds one number:
            // "disable -; enable -" answers "0 0".
            long r = 0;
            if (op == "select") r = browser.selectItem(it, state, TRUE);
            else if (op == "quiet-select") r = browser.selectItem(it, state, FALSE);
            else if (op == "toggle") r = browser.toggleCheck(it, state, TRUE);
            else if (op == "disable") browser.setItemEnabled(it, FALSE, TRUE);
            else if (op == "enable") browser.setItemEnabled(it, TRUE, TRUE);
            else if (op == "check") browser.setItemChecked(it, TRUE, TRUE);
            else if (op == "uncheck") browser.setItemChecked(it, FALSE, TRUE);
            else if (op == "current") r = browser.setCurrentItem(it, TRUE) != nullptr;
            else if (op == "root") r = browser.setRoot(it, TRUE);
            else if (op == "mode") browser.setSelectMode(FXuint(std::stoul(word[1], nullptr, 0)));
            else if (op == "view-selected") r = browser.handle(&view, FXSEL(SEL_SELECTED, 0), data);
            else if (op == "view-deselected") r = browser.handle(&view, FXSEL(SEL_DESELECTED, 0), data);
            else if (op == "cmd-select") r = browser.handle(&view, FXSEL(SEL_COMMAND, 10002), data);
            else if (op == "cmd-deselect") r = browser.handle(&view, FXSEL(SEL_DESELECTED, 10003), data);
            else if (op == "retain") browser.getSelected().retainOnly(it, TRUE);
            else if (op == "clear") browser.getSelected().clear(TRUE);
            else ADD_FAILURE() << "unknown step " << op;
            results += (results.empty() ? "" : " ") + std::to_string(r);
        }
        return results;
    }

    // The three lists, the current item and the root are put in one string, so each case also pins
    // down what must not have changed.
    std::string state() {
        return "sel=" + letters(browser.getSelected()) + " dis=" + letters(browser.getDisabled()) +
               " chk=" + letters(browser.getChecked()) + " cur=" + name_of(browser.getCurrentItem()) +
               " root=" + name_of(browser.getRoot());
    }
};

struct NoticeCase {
    const char* what;
    FXuint mode;
    const char* setup; // run first, its notices not recorded
    const char* steps;
    const char* results;
    const char* notices;
    const char* state;
};

// Each case gets a new Scene inside an inner block, so that the browser is destroyed before the
// live items are counted.
void run_cases(const std::vector<NoticeCase>& cases) {
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.what);
        {
            Scene scene;
            // The mode is set before the setup because changing it later empties the selection the
            // setup has built.
            scene.browser.setSelectMode(c.mode);
            scene.run(c.setup);
            scene.log.clear();
            EXPECT_EQ(scene.run(c.steps), c.results);
            EXPECT_EQ(join(scene.log), c.notices);
            EXPECT_EQ(scene.state(), c.state);
        }
        EXPECT_TRUE(live_items.empty()) << "the browser leaked or lost item copies";
        // Leftovers of a failed case are forgotten here; otherwise each later case would report
        // the same leak again.
        live_items.clear();
    }
}

} // namespace

// The order of the notices depends on who starts the change. "current A" tells the code 32 first
// and then the target, while a selection coming from a view tells the selection and the target
// first and 32 last. A root change empties the selection, with null for the target at each entry,
// before its single 32 for the current item.
TEST(FXQBrowser, CurrentItemNotices) {
    run_cases({
        {"a new current item is noticed with 32 and given to the target", 2, "", "current A", "1",
         "v:changed 32, t:changed A", "sel= dis= chk= cur=A root=-"},
        {"an equal current item changes nothing", 2, "current A", "current A", "1", "", "sel= dis= chk= cur=A root=-"},
        {"null clears the current item and leaves the selection", 2, "select A", "current -", "0",
         "v:changed 32, t:changed -", "sel=A dis= chk= cur=- root=-"},
        {"a view's selection makes the item current and selects it", 2, "", "view-selected A", "0",
         "v:sel A, t:changed A, v:changed 32", "sel=A dis= chk= cur=A root=-"},
        {"a view's selection without a selecting mode only moves the current item", 0, "", "view-selected A", "0",
         "v:changed 32", "sel= dis= chk= cur=A root=-"},
        {"a view deselecting the current item clears it", 2, "select A", "view-deselected A", "0",
         "v:changed 32", "sel=A dis= chk= cur=- root=-"},
        {"a view deselecting another item keeps the current one", 2, "select A", "view-deselected B", "0", "",
         "sel=A dis= chk= cur=A root=-"},
        {"a new root clears the current item and the selection", 0x0E, "select A; select B 4", "root R", "1",
         "v:desel A, t:changed -, v:desel B, t:changed -, v:changed 32", "sel= dis= chk= cur=- root=R"},
        {"the same root again changes nothing", 2, "root R; select A", "root R", "0", "", "sel=A dis= chk= cur=A root=R"},
        {"a null root is refused", 2, "root R", "root -", "0", "", "sel= dis= chk= cur=- root=R"},
    });
}

// Compare modes 0x06 and 0x0E to see what bit 8 does: with it, B replaces A unless state holds
// Control or Shift; without it, A stays regardless. "select A; select B" in mode 2 gives four
// notices for A and six for B, the extra two being the deselection of A. Clearing hands the target
// null, while retaining hands it the dropped item. The select command answers 1 even for a
// disabled item, so its result does not tell whether anything was selected.
TEST(FXQBrowser, SelectionNotices) {
    run_cases({
        {"single mode: B replaces A", 2, "", "select A; select B", "1 1",
         "v:changed 32, t:changed A, v:sel A, t:changed A, v:changed 32, t:changed B, v:desel A, t:changed A, v:sel B, "
         "t:changed B",
         "sel=B dis= chk= cur=B root=-"},
        {"modifier mode with Control keeps A", 0x0E, "select A", "select B 4", "1", "v:changed 32, t:changed B, v:sel B, t:changed B",
         "sel=AB dis= chk= cur=B root=-"},
        {"modifier mode with Shift keeps A", 0x0E, "select A", "select B 1", "1", "v:changed 32, t:changed B, v:sel B, t:changed B",
         "sel=AB dis= chk= cur=B root=-"},
        {"modifier mode without a modifier drops A", 0x0E, "select A", "select B 0", "1",
         "v:changed 32, t:changed B, v:desel A, t:changed A, v:sel B, t:changed B", "sel=B dis= chk= cur=B root=-"},
        {"keep mode without the modifier bit always keeps A", 0x06, "select A", "select B 0", "1",
         "v:changed 32, t:changed B, v:sel B, t:changed B", "sel=AB dis= chk= cur=B root=-"},
        {"add mode empties the selection first", 0x1, "select A", "select B", "1",
         "v:changed 32, t:changed B, v:desel A, t:changed -, v:sel B, t:changed B", "sel=B dis= chk= cur=B root=-"},
        {"no selecting bit: the item only becomes current", 0x0, "", "select A", "1", "v:changed 32, t:changed A",
         "sel= dis= chk= cur=A root=-"},
        {"selecting the selected current item again changes nothing", 2, "select A", "select A", "1", "",
         "sel=A dis= chk= cur=A root=-"},
        {"a disabled item is refused", 2, "disable A", "select A", "0", "", "sel= dis=A chk= cur=- root=-"},
        {"a null item is refused", 2, "select A", "select -", "0", "", "sel=A dis= chk= cur=A root=-"},
        {"without notify nothing is told", 2, "select A", "quiet-select B", "1", "", "sel=B dis= chk= cur=B root=-"},
        {"the select command appends and tells the views only", 2, "", "cmd-select A; cmd-select A", "1 1",
         "v:sel A, v:sel A", "sel=A dis= chk= cur=- root=-"},
        {"the select command refuses a disabled item", 2, "disable A", "cmd-select A", "1", "", "sel= dis=A chk= cur=- root=-"},
        {"the deselect command removes and tells the views only", 2, "select A", "cmd-deselect A", "1", "v:desel A",
         "sel= dis= chk= cur=A root=-"},
        {"clearing tells each entry to the views and null to the target", 0x0E, "select A; select B 4", "clear", "0",
         "v:desel A, t:changed -, v:desel B, t:changed -", "sel= dis= chk= cur=B root=-"},
        {"retaining one entry drops the others in order", 0x0E, "select A; select B 4; select C 4", "retain B", "0",
         "v:desel A, t:changed A, v:desel C, t:changed C", "sel=B dis= chk= cur=C root=-"},
        {"retaining null drops every entry", 0x0E, "select A; select B 4", "retain -", "0",
         "v:desel A, t:changed A, v:desel B, t:changed B", "sel= dis= chk= cur=B root=-"},
        {"the same mode again changes nothing", 2, "select A", "mode 2", "0", "", "sel=A dis= chk= cur=A root=-"},
        {"another mode empties silently and reselects the current item", 0x0E, "select A; select B 4", "mode 3", "0",
         "v:sel B, t:changed B", "sel=B dis= chk= cur=B root=-"},
        {"a mode without selecting bits leaves the current item unselected", 2, "select A", "mode 0x10", "0", "",
         "sel= dis= chk= cur=A root=-"},
    });
}

// The deselection is told before code 16, and the current item stays although it is now disabled.
// Code 16 comes only when the disabled list really changes, so repeating a call is silent.
TEST(FXQBrowser, DisabledNotices) {
    run_cases({
        {"disabling a selected item deselects it, then code 16", 2, "select A", "disable A", "0",
         "v:desel A, t:changed A, v:changed 16", "sel= dis=A chk= cur=A root=-"},
        {"disabling it again tells nothing", 2, "select A; disable A", "disable A", "0", "", "sel= dis=A chk= cur=A root=-"},
        {"enabling a disabled item: code 16 only", 2, "disable A", "enable A", "0", "v:changed 16",
         "sel= dis= chk= cur=- root=-"},
        {"enabling an enabled item tells nothing", 2, "", "enable A", "0", "", "sel= dis= chk= cur=- root=-"},
        {"disabling an unselected item: code 16 only", 2, "select B", "disable A", "0", "v:changed 16",
         "sel=B dis=A chk= cur=B root=-"},
        {"a null item is ignored", 2, "", "disable -; enable -", "0 0", "", "sel= dis= chk= cur=- root=-"},
    });
}

// Mode 0x12 is the check bit 0x10 together with 0x02. The checked list sends the same "sel" and
// "desel" notices as the selection, so only the chk= part of the state tells them apart. In the
// last case four calls give notices for two changes: the second check of A and the uncheck of B
// find nothing to do.
TEST(FXQBrowser, CheckedNotices) {
    run_cases({
        {"toggling in check mode checks, then code 128", 0x12, "", "toggle A", "1",
         "v:changed 32, t:changed A, v:sel A, t:changed A, v:changed 128", "sel= dis= chk=A cur=A root=-"},
        {"toggling again unchecks", 0x12, "toggle A", "toggle A", "1", "v:desel A, t:changed A, v:changed 128",
         "sel= dis= chk= cur=A root=-"},
        {"without check mode the item only becomes current", 0x02, "", "toggle A", "0", "v:changed 32, t:changed A",
         "sel= dis= chk= cur=A root=-"},
        {"a disabled item is not toggled", 0x12, "disable A", "toggle A", "0", "", "sel= dis=A chk= cur=- root=-"},
        {"checking directly tells the list's notices without a code", 2, "", "check A; check A; uncheck B; uncheck A",
         "0 0 0 0", "v:sel A, t:changed A, v:desel A, t:changed A", "sel= dis= chk= cur=- root=-"},
    });
}

// Operations handed the browser's own copies (as the notices hand them out) must not use them
// after dropping them on the way.
TEST(FXQBrowser, OwnCopiesPassedBackStayUsable) {
    // In the first case "*sel" points at the entry that add mode deletes when it empties the list,
    // yet the same letter has to be selected afterwards. Copying or comparing it too late would
    // fail the checks in Letter. No "v:changed 32" follows there, since the current item already
    // equals A.
    run_cases({
        {"add mode reselecting its own selected copy", 0x1, "select A", "select *sel", "1",
         "v:desel A, t:changed -, v:sel A, t:changed A", "sel=A dis= chk= cur=A root=-"},
        {"disabling the own selected copy", 2, "select A", "disable *sel", "0", "v:desel A, t:changed A, v:changed 16",
         "sel= dis=A chk= cur=A root=-"},
        {"enabling the own disabled copy", 2, "disable A", "enable *dis", "0", "v:changed 16", "sel= dis= chk= cur=- root=-"},
        {"unchecking through the own checked copy", 0x12, "toggle A; current B", "toggle *chk", "1",
         "v:changed 32, t:changed A, v:desel A, t:changed A, v:changed 128", "sel= dis= chk= cur=A root=-"},
        {"the deselect command with the own selected copy", 2, "select A", "cmd-deselect *sel", "1", "v:desel A",
         "sel= dis= chk= cur=A root=-"},
        {"the current copy as the new root", 2, "select A", "root *cur", "1", "v:desel A, t:changed -, v:changed 32",
         "sel= dis= chk= cur=- root=A"},
        {"a view deselecting with the current copy", 2, "select A", "view-deselected *cur", "0", "v:changed 32",
         "sel=A dis= chk= cur=- root=-"},
        {"retaining the own selected copy", 0x0E, "select A; select B 4", "retain *sel", "0", "v:desel B, t:changed B",
         "sel=A dis= chk= cur=B root=-"},
    });
}

// A view or a target may change the lists while a notice is delivered; every item it is handed
// stays valid for the whole notice.
TEST(FXQBrowser, ListenersChangingTheListsDuringNotices) {
    Scene scene;
    scene.browser.setSelectMode(0x0E);
    // The 4 keeps the earlier entries in mode 0x0E, so the list holds A, B and C when the notices
    // begin.
    scene.run("select A; select B 4; select C 4");
    scene.log.clear();
    int calls = 0;
    scene.view.action = [&] {
        // Only the first notice re-enters; calls keeps the later ones from doing so again.
        if (++calls == 1) scene.browser.getSelected().clear(TRUE); // re-entered from the first notice
    };
    scene.browser.getSelected().retainOnly(nullptr, TRUE);
    scene.view.action = nullptr;
    EXPECT_EQ(scene.state(), "sel= dis= chk= cur=C root=-");
    for (const std::string& line : scene.log) EXPECT_EQ(line.find("<dead>"), std::string::npos) << join(scene.log);
    // The target is given the letters, as retaining does, and not the null that clearing gives.
    // The nested clear therefore found no entry to tell about, and each entry was told exactly
    // once.
    EXPECT_EQ(join(scene.log), "v:desel A, t:changed A, v:desel B, t:changed B, v:desel C, t:changed C");
}

TEST(FXQBrowser, TargetDeletingTheBrowserStopsItsNotices) {
    std::vector<std::string> log;
    // The browser is on the heap because the target's action deletes it.
    auto* browser = new FXQBrowser;
    Listener view("v", log, 54), target("t", log, 7);
    browser->handle(&view, FXSEL(SEL_PAINT, 0), nullptr);
    browser->setTarget(&target, 7);
    browser->setSelectMode(0x0E);
    {
        // Both letters are gone at the end of this block, so from then on only the browser's
        // copies count as live. Selecting without notify keeps the log empty for the comparison
        // below.
        Letter a('A'), b('B');
        browser->selectItem(&a, 0, FALSE);
        browser->selectItem(&b, 4, FALSE);
    }
    // The deletion happens inside clear, between the entries A and B. Setting the captured pointer
    // to null lets the test see that the action ran.
    target.action = [&] {
        delete browser;
        browser = nullptr;
    };
    Letter c('C');
    ASSERT_NE(browser, nullptr);
    browser->getSelected().clear(TRUE);
    EXPECT_EQ(browser, nullptr);
    // The view heard of A, and the target deleted the browser on the notice that followed; nothing
    // may be told about B after that.
    EXPECT_EQ(join(log), "v:desel A, t:changed -");
    EXPECT_EQ(live_items.size(), 1u); // only c: the browser's copies went with it
    // The destructor of c runs after this and erases an entry that is already gone, which a set
    // allows.
    live_items.clear();
}

TEST(FXQBrowser, DefaultsAndTheClassRecord) {
    const FXMetaClass* record = FXMetaClass::getMetaClassFromName("FXQBrowser");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getBaseClass(), &FXQDocument::metaClass);
    EXPECT_EQ(FXQDocument::metaClass.getBaseClass(), &FXDocument::metaClass);
    // The instance is made through the class record, so the defaults below are those of a browser
    // created by class name, with no application given.
    FXObject* made = record->makeInstance();
    auto* browser = static_cast<FXQBrowser*>(made);
    EXPECT_EQ(browser->getSelectMode(), 2u);
    EXPECT_EQ(browser->getTarget(), nullptr);
    EXPECT_EQ(browser->getSelector(), 0u);
    EXPECT_EQ(browser->getApp(), nullptr);
    EXPECT_EQ(browser->getCurrentItem(), nullptr);
    EXPECT_EQ(browser->getRoot(), nullptr);
    EXPECT_EQ(browser->createIterator(nullptr), nullptr);
    EXPECT_EQ(browser->defaultFlag(), 0);
    delete made;

    // Both items hold 5, which shows that the base class compares identity and not data, unlike
    // Letter.
    FXQBrowserItem plain(5), other(5);
    EXPECT_EQ(plain.kind(), 0);
    EXPECT_EQ(plain.equals(&plain), 1);
    EXPECT_EQ(plain.equals(&other), 0); // a plain item equals only itself
    EXPECT_FALSE(plain.isContainer());
    // The copy belongs to the caller, hence the unique_ptr.
    std::unique_ptr<FXQBrowserItem> copy(plain.copy());
    EXPECT_EQ(copy->data, 5);
}

// A plain item equals only itself, so a browser over plain items matches its own copies only.
TEST(FXQBrowser, PlainItemsMatchOnlyTheBrowsersOwnCopy) {
    FXQBrowser browser;
    FXQBrowserItem a(1);
    EXPECT_EQ(browser.selectItem(&a, 0, FALSE), 1);
    // The selection worked, but the list holds a copy, and a plain item is not equal to its copy.
    // Code over plain items has to ask with the entry taken from the list, as the next line does.
    EXPECT_FALSE(browser.isSelected(&a));
    EXPECT_TRUE(browser.isSelected(browser.getSelected().entries().front().get()));
}

namespace {

struct TextBrowser : FXQBrowser {
    FXWString itemText(const FXQBrowserItem* item) const override {
        return FXWString(std::string(1, char(item->data)).c_str(), "UTF-8");
    }
};

// Plays the widget that asks the browser for its text: the browser answers an update by sending a
// message back to the sender. Data is read as an FXWString without a check, so this object can
// only receive messages that carry one.
struct TextWindow : FXObject {
    FXSelector sel = 0;
    FXWString text;
    long handle(FXObject*, FXSelector s, void* data) override {
        sel = s;
        text = *static_cast<FXWString*>(data);
        return 1;
    }
};

} // namespace

TEST(FXQBrowser, CurrentTextUpdateAnswersOnlyWithACurrentItem) {
    TextBrowser browser;
    TextWindow field;
    EXPECT_EQ(browser.handle(&field, FXSEL(SEL_UPDATE, 10004), nullptr), 0);
    // A sel still at 0 shows that no message was sent back, so the widget keeps whatever text it
    // had.
    EXPECT_EQ(field.sel, 0u);
    Letter q('Q');
    browser.setCurrentItem(&q, FALSE);
    EXPECT_EQ(browser.handle(&field, FXSEL(SEL_UPDATE, 10004), nullptr), 1);
    // The text travels as a SEL_COMMAND with id 20, sent to the asking widget before handle
    // returns 1.
    EXPECT_EQ(field.sel, FXSEL(SEL_COMMAND, 20));
    std::string shown;
    field.text.toUTF8String(shown);
    EXPECT_EQ(shown, "Q");
}

namespace {

struct CountingBrowser : FXQBrowser {
    std::vector<FXuint>* codes;
    explicit CountingBrowser(std::vector<FXuint>* c) : codes(c) {}
    // The code is recorded before the base class passes it to the views. The deletion round below
    // relies on this order: while a view is being told, its browser's list already includes the
    // code.
    void changed(FXuint code) override {
        codes->push_back(code);
        FXQBrowser::changed(code);
    }
};

} // namespace

TEST(FXQBrowser, NotifyAllBrowsersReachesEveryLiveBrowser) {
    // Counts are compared with this starting value, so browsers alive from elsewhere do not
    // disturb the test.
    const FXint before = FXQBrowser::countBrowsers();
    std::vector<FXuint> first_codes, second_codes;
    auto* first = new CountingBrowser(&first_codes);
    auto* second = new CountingBrowser(&second_codes);
    EXPECT_EQ(FXQBrowser::countBrowsers(), before + 2);
    std::vector<std::string> log;
    // One view serves both browsers, so a round over both leaves two lines in the same log.
    Listener view("v", log, 54);
    first->handle(&view, FXSEL(SEL_PAINT, 0), nullptr);
    second->handle(&view, FXSEL(SEL_PAINT, 0), nullptr);

    FXQBrowser::notifyAllBrowsers(16);
    EXPECT_EQ(first_codes, std::vector<FXuint>{16});
    EXPECT_EQ(second_codes, std::vector<FXuint>{16});
    EXPECT_EQ(join(log), "v:changed 16, v:changed 16");

    // A browser deleted by a view during the round is not reached any more.
    log.clear();
    CountingBrowser* survivor = nullptr;
    view.action = [&] {
        // The order of the round is not assumed. Each list holds one code from the first round, so
        // a size of 2 means that first is the browser being told now; the other one, not yet
        // reached, is deleted.
        const bool first_was_told = first_codes.size() == 2;
        survivor = first_was_told ? first : second;
        delete (first_was_told ? second : first);
        view.action = nullptr;
    };
    FXQBrowser::notifyAllBrowsers(1);
    // One line means that the round skipped the deleted browser; two would mean that it was still
    // called.
    EXPECT_EQ(log.size(), 1u);
    ASSERT_NE(survivor, nullptr);
    EXPECT_EQ(FXQBrowser::countBrowsers(), before + 1);
    delete survivor;
    EXPECT_EQ(FXQBrowser::countBrowsers(), before);
}
