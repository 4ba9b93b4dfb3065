// The wizard's file subitems: each puts its view over the wizard's file browser in the frame the
// page lays out, with the options given and no target (the browser, not the page, tells the
// wizard), binds no variable, and leaves the browser's views when its page goes.
#include "widgets/FXQWizardFileItems.h"

#include "tests/widgets/file_views_fixture.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXTextField.h"
#include "widgets/FXQDirTreeList.h"
#include "widgets/FXQFileList.h"
#include "widgets/FXQFileNameField.h"

#include <functional>

namespace {

class WizardFileItems : public FileViews {};

TEST_F(WizardFileItems, EachSubitemPutsItsViewOverTheBrowserWithoutATarget) {
    struct Case {
        const char* what;
        std::function<FXQWizardFileSubitem*(FXQFileBrowser*)> make;
        FXuint opts;
        bool framed;                                          // the view sits in a horizontal frame
        std::function<FXWindow*(FXQWizardFileSubitem*)> view; // the view the subitem made
    };
    const Case cases[] = {
        {"directory tree", [](FXQFileBrowser* b) { return new FXQWizardDirTreeList(b, 0xA300C00); },
         0xA300C00, true,
         [](FXQWizardFileSubitem* s) -> FXWindow* {
             return static_cast<FXQWizardDirTreeList*>(s)->getTree();
         }},
        {"file list", [](FXQFileBrowser* b) { return new FXQWizardFileList(b, 0xC00); }, 0xC00, true,
         [](FXQWizardFileSubitem* s) -> FXWindow* { return static_cast<FXQWizardFileList*>(s)->getList(); }},
        {"file name field", [](FXQFileBrowser* b) { return new FXQWizardFileNameField(b, 0x80001401); },
         0x80001401, false,
         [](FXQWizardFileSubitem* s) -> FXWindow* {
             return static_cast<FXQWizardFileNameField*>(s)->getField();
         }},
        {"file type filter", [](FXQFileBrowser* b) { return new FXQWizardFileNameFilter(b, 0x101401); },
         0x101401, false,
         [](FXQWizardFileSubitem* s) -> FXWindow* {
             return static_cast<FXQWizardFileNameFilter*>(s)->getFilter();
         }},
    };
    shell->create();
    shell->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<FXQWizardFileSubitem> subitem(c.make(browser.get()));
        EXPECT_EQ(subitem->getFileBrowser(), browser.get());
        EXPECT_EQ(subitem->getId(), -1);
        EXPECT_TRUE(subitem->getCaption().isEmpty());
        EXPECT_FALSE(subitem->readWidget(nullptr)) << "no variable to read";
        EXPECT_EQ(c.view(subitem.get()), nullptr) << "no view before the page is shown";
        subitem->createWidget(shell, shell, 10002);
        FXWindow* widget = subitem->getWidget();
        ASSERT_NE(widget, nullptr);
        FXWindow* view = c.view(subitem.get());
        ASSERT_NE(view, nullptr);
        if (c.framed) {
            auto* frame = dynamic_cast<FXHorizontalFrame*>(widget);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->getFirst(), view);
            EXPECT_EQ(frame->getLayoutHints() & 0xC00, 0xC00u) << "fills the page both ways";
            EXPECT_EQ(frame->getPadLeft(), 0);
            EXPECT_EQ(frame->getHSpacing(), 4);
        } else {
            EXPECT_EQ(widget, view);
        }
        EXPECT_EQ(view->getTarget(), nullptr);
        widget->create();
        settle();
        EXPECT_TRUE(browser->hasView(view));
        subitem->writeWidget(); // nothing to write; the view keeps following the browser
        subitem->refresh();
        // The page goes: its widgets are destroyed and deleted, and the view leaves the browser.
        widget->destroy();
        EXPECT_FALSE(browser->hasView(view));
        delete widget;
        subitem->setWidget(nullptr);
    }
}

TEST_F(WizardFileItems, TheNameFieldAndTheFilterHaveTheirPaddingsAndOptions) {
    shell->create();
    FXQWizardFileNameField name(browser.get(), 0x80001401);
    name.createWidget(shell, nullptr, 0);
    FXQFileNameField* field = name.getField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->getLayoutHints() & 0x400);
    EXPECT_EQ(field->getField()->getPadLeft(), 2);
    EXPECT_EQ(field->getField()->getPadTop(), 2);
    FXQWizardFileNameFilter filter(browser.get(), 0x101401);
    filter.createWidget(shell, nullptr, 0);
    ASSERT_NE(filter.getFilter(), nullptr);
    EXPECT_EQ(filter.getFilter()->getComboStyle() & COMBOBOX_STATIC, FXuint(COMBOBOX_STATIC));
}

// A view deleted without being destroyed (a window deleted with its tree) leaves the browser, which
// must not tell it anything afterwards.
TEST_F(WizardFileItems, AViewDeletedWithoutBeingDestroyedLeavesTheBrowser) {
    const std::function<FXWindow*()> makers[] = {
        [this] { return new FXQDirTreeList(shell, browser.get(), 0); },
        [this] { return new FXQFileList(shell, browser.get(), 0); },
        [this] { return new FXQFileNameField(shell, browser.get(), 0); },
        [this] { return new FXQFileNameFilter(shell, browser.get(), 0); },
    };
    shell->create();
    shell->show();
    for (const auto& make : makers) {
        FXWindow* view = make();
        view->create();
        settle();
        SCOPED_TRACE(view->getClassName());
        ASSERT_TRUE(browser->hasView(view));
        delete view;
        EXPECT_FALSE(browser->hasView(view));
        browser->refresh(); // tells every view; a deleted one would be reached here
        settle();
    }
}

} // namespace
