// The document: what a window kept up to date by it is told to show.
#include "tests/toolkit/tk_text.h"
#include "toolkit/FXDocument.h"

#include <gtest/gtest.h>

namespace {

// A window stand-in that keeps the text it is told to show.
struct Shown : FXObject {
    FXWString text;
    FXSelector sel = 0;
    // Copies the text during the call, so the checks made afterwards don't depend on how long the
    // sender's string lives. Returning 1 reports the message as handled.
    long handle(FXObject*, FXSelector s, void* data) override {
        sel = s;
        text = *static_cast<FXWString*>(data);
        return 1;
    }
};

struct DocCase {
    const char* title;
    const char* filename;
    bool modified;
    FXuint id;
    const char* expected;
};

} // namespace

TEST(FXDocument, UpdatesShowTitleOrFileNameWithAStarWhileModified) {
    // The star follows the modified flag, whichever text is asked for. With an empty title the
    // star stands alone, so a modified document never shows as blank.
    const DocCase cases[] = {
        {"Report", "/tmp/r.txt", false, FXDocument::ID_UPDATE_TITLE, "Report"},
        {"Report", "/tmp/r.txt", true, FXDocument::ID_UPDATE_TITLE, "Report*"},
        {"Report", "/tmp/r.txt", true, FXDocument::ID_UPDATE_FILENAME, "/tmp/r.txt*"},
        {"Report", "/tmp/r.txt", false, FXDocument::ID_UPDATE_FILENAME, "/tmp/r.txt"},
        {"", "", true, FXDocument::ID_UPDATE_TITLE, "*"},
    };
    for (const DocCase& c : cases) {
        FXDocument document;
        document.setTitle(w(c.title));
        document.setFilename(w(c.filename));
        document.setModified(c.modified);
        Shown window;
        EXPECT_EQ(document.handle(&window, FXSEL(SEL_UPDATE, c.id), nullptr), 1);
        EXPECT_EQ(utf8(window.text), c.expected);
        // The document answers the update by sending a command back to the object that asked. The
        // number 20 is the same for title and file name requests; only the text differs.
        EXPECT_EQ(window.sel, FXSEL(SEL_COMMAND, 20));
        EXPECT_EQ(document.getTitle(), w(c.title)); // the document's own title is untouched
    }
}

TEST(FXDocument, StartsEmptyAndIsMadeByName) {
    const FXMetaClass* record = FXMetaClass::getMetaClassFromName("FXDocument");
    ASSERT_NE(record, nullptr);
    // makeInstance returns the base type, so the cast relies on the record having been looked up
    // under "FXDocument". The new object belongs to the caller, which deletes it below.
    FXObject* made = record->makeInstance();
    auto* document = static_cast<FXDocument*>(made);
    EXPECT_TRUE(document->getTitle().isEmpty());
    EXPECT_FALSE(document->isModified());
    delete made;
}
