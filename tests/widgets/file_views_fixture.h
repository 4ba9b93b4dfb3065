// A file browser over a temporary directory with the file-selection views on the memory display:
// a fake clock (timers fire only when a test moves it) and a helper that runs the GUI update pass
// and the idle chores until nothing is left, as the event loop would between two events.
#pragma once

#include "files/posix_dir.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/fake_display.h"
#include "tests/widgets/app_fixture.h"
#include "toolkit/FXTopWindow.h"
#include "widgets/FXQFileBrowser.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

class FileViews : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        app->setClock(&clock);
        app->create();
        root = std::make_unique<posix_dir>(tmp.path());
        browser = std::make_unique<FXQFileBrowser>(root.get(), app.get());
        shell = new FXTopWindow(app.get(), w("files"), nullptr, nullptr, 0, 0, 0, 400, 300);
    }
    void TearDown() override {
        delete shell;
        shell = nullptr;
        browser.reset();
        root.reset();
        WidgetApp::TearDown();
    }
    // Creates and shows the shell with the views the test has put in it, then settles.
    void show() {
        shell->create();
        shell->show();
        settle();
    }
    // The update pass and the idle chores (and timers due on the fake clock) until nothing is left.
    // Moves the fake clock on and lets what became due run.
    void wait(FXint ms) {
        clock.advance(FXTime(ms) * 1000);
        settle();
    }
    void mkdir(const std::string& path) { ASSERT_EQ(run_command("mkdir -p " + shell_quote(tmp / path)), 0); }
    void touch(const std::string& path) { write_file(tmp / path, "x"); }
    // A file-browser item for a path below the temporary directory ("" is the directory itself).
    std::unique_ptr<FXQFileBrowserItem> itemAt(const std::string& path, FXbool missing = FALSE) {
        const size_t slash = path.rfind('/');
        const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        holders.push_back(std::make_unique<posix_dir>(dir.empty() ? tmp.path() : tmp / dir));
        if (name.empty()) return std::make_unique<FXQFileBrowserItem>(holders.back().get());
        return std::make_unique<FXQFileBrowserItem>(holders.back().get(), w(name), missing);
    }
    // The name of an item, or "" for none.
    static std::string nameOf(FXQFileBrowserItem* item) {
        return item ? utf8(item->getName()) : std::string();
    }

    temp_dir tmp;
    FakeClock clock;
    std::unique_ptr<posix_dir> root;
    std::unique_ptr<FXQFileBrowser> browser;
    FXTopWindow* shell = nullptr;
    std::vector<std::unique_ptr<posix_dir>> holders;
};
