/*
 * Answers the update requests of windows that show a document's title or file name. The message id
 * picks the text, and show sends it back to the asking window as a command.
 */
#include "toolkit/FXDocument.h"

namespace {

// The windows' command that sets the text they show (data: the FXWString).
constexpr FXuint ID_SETSTRINGVALUE = 20;

} // namespace

FXDEFMAP(FXDocument)
FXDocumentMap[] = {
    FXMAPFUNC(SEL_UPDATE, FXDocument::ID_UPDATE_TITLE, FXDocument::onUpdTitle),
    FXMAPFUNC(SEL_UPDATE, FXDocument::ID_UPDATE_FILENAME, FXDocument::onUpdFilename),
};

FXIMPLEMENT(FXDocument, FXObject, FXDocumentMap, ARRAYNUMBER(FXDocumentMap))

long FXDocument::show(FXObject* sender, const FXWString& text) {
    // The star goes on a copy, so the stored title or file name never collects one.
    FXWString shown(text);
    if (modified_) shown.append(u'*');
    if (sender) sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &shown);
    return 1;
}

long FXDocument::onUpdTitle(FXObject* sender, FXSelector, void*) {
    return show(sender, title_);
}

long FXDocument::onUpdFilename(FXObject* sender, FXSelector, void*) {
    return show(sender, filename_);
}
