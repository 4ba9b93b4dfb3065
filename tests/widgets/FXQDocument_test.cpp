// The document with views: attaching and leaving, the notice round, and that neither side reaches
// the other after it was deleted, whichever goes first.
#include "widgets/FXQDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

struct View : FXObject {
    explicit View(std::vector<View*>* told = nullptr) : told(told), link(this) {}
    long handle(FXObject* sender, FXSelector sel, void* data) override {
        last_sender = sender;
        last_sel = sel;
        last_data = data;
        ++count;
        if (told) told->push_back(this);
        if (action) action();
        return 1;
    }
    std::vector<View*>* told;
    FXQDocumentLink link;
    FXObject* last_sender = nullptr;
    FXSelector last_sel = 0;
    void* last_data = nullptr;
    int count = 0;
    std::function<void()> action;
};

} // namespace

TEST(FXQDocument, ViewsAttachOnceAndLeave) {
    FXQDocument document;
    View a, b;
    EXPECT_EQ(document.handle(&a, FXSEL(SEL_PAINT, 0), nullptr), 0);
    EXPECT_EQ(document.handle(&a, FXSEL(SEL_PAINT, 0), nullptr), 0);
    EXPECT_EQ(document.handle(&b, FXSEL(SEL_PAINT, 0), nullptr), 0);
    EXPECT_EQ(document.getViews().size(), 2u);
    int payload = 0;
    EXPECT_EQ(document.notifyViews(SEL_CHANGED, &payload), 0);
    EXPECT_EQ(a.count, 1); // once, though it attached twice
    EXPECT_EQ(a.last_sel, FXSEL(SEL_CHANGED, 54));
    EXPECT_EQ(a.last_sender, &document);
    EXPECT_EQ(a.last_data, &payload);
    EXPECT_EQ(document.handle(&a, FXSEL(SEL_DESTROY, 0), nullptr), 0);
    EXPECT_EQ(document.handle(&a, FXSEL(SEL_DESTROY, 0), nullptr), 0); // leaving twice is harmless
    document.notifyViews(SEL_SELECTED, nullptr);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(b.last_sel, FXSEL(SEL_SELECTED, 54));
    EXPECT_FALSE(document.hasView(&a));
    EXPECT_TRUE(document.hasView(&b));
}

TEST(FXQDocument, ViewsAreToldInAddressOrder) {
    FXQDocument document;
    std::vector<View*> told;
    std::vector<std::unique_ptr<View>> views;
    for (int i = 0; i < 5; ++i) {
        views.push_back(std::make_unique<View>(&told));
        document.handle(views.back().get(), FXSEL(SEL_PAINT, 0), nullptr);
    }
    document.notifyViews(SEL_CHANGED, nullptr);
    ASSERT_EQ(told.size(), 5u);
    for (size_t i = 1; i < told.size(); ++i) EXPECT_LT(told[i - 1], told[i]);
}

TEST(FXQDocument, AViewDeletedWithoutLeavingIsNeverToldAgain) {
    FXQDocument document;
    auto* careless = new View;
    document.handle(careless, FXSEL(SEL_PAINT, 0), nullptr); // attached by hand, never leaves
    delete careless;
    // A new object often takes the freed address; not being attached, it must not be told.
    std::vector<std::unique_ptr<View>> newcomers;
    for (int i = 0; i < 4; ++i) newcomers.push_back(std::make_unique<View>());
    document.notifyViews(SEL_CHANGED, nullptr);
    for (auto& v : newcomers) EXPECT_EQ(v->count, 0);
    EXPECT_TRUE(document.getViews().empty());
}

TEST(FXQDocument, DeletingEitherSideFirstLeavesNothingDangling) {
    // The view goes first: its link leaves the document.
    FXQDocument document;
    auto view = std::make_unique<View>();
    view->link.attach(&document);
    EXPECT_EQ(view->link.get(), &document);
    EXPECT_TRUE(document.hasView(view.get()));
    view.reset();
    EXPECT_TRUE(document.getViews().empty());

    // The document goes first: the view's link reads null and its destruction touches nothing.
    auto doomed = std::make_unique<FXQDocument>();
    View survivor;
    survivor.link.attach(doomed.get());
    doomed.reset();
    EXPECT_EQ(survivor.link.get(), nullptr);
    survivor.link.detach();

    // Moving to another document leaves the first one.
    FXQDocument first, second;
    View mover;
    mover.link.attach(&first);
    mover.link.attach(&second);
    EXPECT_FALSE(first.hasView(&mover));
    EXPECT_TRUE(second.hasView(&mover));
    mover.link.attach(nullptr);
    EXPECT_FALSE(second.hasView(&mover));
}

// What a view may do while it is told: leave, delete another view, or delete the document.
TEST(FXQDocument, ViewsChangingTheSetDuringARound) {
    enum Action { LEAVE_SELF, DELETE_OTHERS, DELETE_DOCUMENT };
    for (Action act : {LEAVE_SELF, DELETE_OTHERS, DELETE_DOCUMENT}) {
        SCOPED_TRACE(int(act));
        auto* document = new FXQDocument;
        std::vector<View*> told;
        std::vector<View*> views;
        for (int i = 0; i < 4; ++i) {
            views.push_back(new View(&told));
            views.back()->link.attach(document);
        }
        std::vector<View*> ordered; // in the order they are told
        for (FXObject* v : document->getViews()) ordered.push_back(static_cast<View*>(v));
        View* first = ordered.front();
        first->action = [&] {
            if (act == LEAVE_SELF) {
                first->link.detach();
            } else if (act == DELETE_OTHERS) {
                for (size_t i = 1; i < ordered.size(); ++i) delete ordered[i];
                ordered.resize(1);
            } else {
                delete document;
                document = nullptr;
            }
        };
        document->notifyViews(SEL_CHANGED, nullptr);
        const size_t expected = act == LEAVE_SELF ? 4 : 1;
        EXPECT_EQ(told.size(), expected);
        if (document) {
            document->notifyViews(SEL_CHANGED, nullptr);
            EXPECT_EQ(told.size(), expected + (act == LEAVE_SELF ? 3 : 1));
        }
        for (View* v : ordered) EXPECT_EQ(v->link.get(), act == LEAVE_SELF && v == first ? nullptr : document);
        for (View* v : ordered) delete v;
        delete document;
    }
}

TEST(FXQDocument, IsMadeByNameOverTheToolkitDocument) {
    const FXMetaClass* record = FXMetaClass::getMetaClassFromName("FXQDocument");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getBaseClass(), &FXDocument::metaClass);
    std::unique_ptr<FXObject> made(record->makeInstance());
    EXPECT_TRUE(static_cast<FXQDocument*>(made.get())->getViews().empty());
}
