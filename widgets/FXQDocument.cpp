/*
 * Maps each view's address to its serial and sends change notices from that map. Links join and
 * leave by sending messages, which the message table routes to the attach and detach handlers. A
 * dead view's entry can linger until a notice round meets it.
 */
#include "widgets/FXQDocument.h"

FXDEFMAP(FXQDocument)
FXQDocumentMap[] = {
    FXMAPFUNC(SEL_PAINT, 0, FXQDocument::onAttach),
    FXMAPFUNC(SEL_DESTROY, 0, FXQDocument::onDetach),
};

FXIMPLEMENT(FXQDocument, FXDocument, FXQDocumentMap, ARRAYNUMBER(FXQDocumentMap))

FXQDocument::~FXQDocument() {
    views.clear();
}

long FXQDocument::onAttach(FXObject* sender, FXSelector, void*) {
    // Attaching again overwrites the serial, so a new object at a dead view's address replaces the
    // stale entry.
    if (sender) views[sender] = sender->getSerial();
    return 0;
}

long FXQDocument::onDetach(FXObject* sender, FXSelector, void*) {
    views.erase(sender);
    return 0;
}

std::vector<FXObject*> FXQDocument::getViews() const {
    std::vector<FXObject*> live;
    for (const auto& [view, serial] : views)
        if (FXObject::isAlive(view, serial)) live.push_back(view);
    return live;
}

FXbool FXQDocument::hasView(const FXObject* view) const {
    auto found = views.find(const_cast<FXObject*>(view));
    return found != views.end() && FXObject::isAlive(found->first, found->second);
}

long FXQDocument::notifyViews(FXuint type, void* data) {
    // Views may change the set while they are told, so the round walks a snapshot and checks
    // each entry again right before it is sent.
    const std::vector<std::pair<FXObject*, FXulong>> round(views.begin(), views.end());
    FXLiveRef<FXQDocument> self(this);
    for (const auto& [view, serial] : round) {
        // Must come before the lookup, since views is a member and is gone once a handler deletes
        // the document.
        if (!self.get()) break;
        auto found = views.find(view);
        // With serial 7 in the snapshot and 9 in the map, the address was attached anew during
        // this round, so it is skipped.
        if (found == views.end() || found->second != serial) continue;
        if (!FXObject::isAlive(view, serial)) {
            views.erase(found);
            continue;
        }
        view->handle(this, FXSEL(type, ID_CHANGES), data);
    }
    return 0;
}

void FXQDocumentLink::attach(FXQDocument* document) {
    detach();
    document_ = FXLiveRef<FXQDocument>(document);
    if (document) document->handle(view_, FXSEL(SEL_PAINT, 0), nullptr);
}

void FXQDocumentLink::detach() {
    if (FXQDocument* document = document_.get()) document->handle(view_, FXSEL(SEL_DESTROY, 0), nullptr);
    // Emptying the reference makes a second detach send nothing.
    document_ = FXLiveRef<FXQDocument>();
}
