// A document that keeps a set of views and sends them its change notices.
//
// A view attaches by sending the document SEL_PAINT with id 0 and leaves with SEL_DESTROY with
// id 0, itself as the sender. The document remembers each view together with its object serial,
// so a view that dies without leaving is never sent anything again (not even when a new object
// happens to get its address), and a view that keeps its document through FXQDocumentLink reads
// null once the document is gone: neither side can reach the other after it was deleted.
#pragma once

#include "toolkit/FXDocument.h"

#include <map>
#include <vector>

class FXQDocument : public FXDocument {
    FXDECLARE(FXQDocument)
public:
    FXQDocument() = default;
    // Forgets the views without telling them; their links read null from now on.
    ~FXQDocument() override;

    // Sends every attached live view, in address order, the message of that type with id
    // ID_CHANGES (54) and the data, this document as sender. A view may leave, die, or delete
    // the document while it is told: views that left or died are skipped, and a deleted document
    // stops the round. Answers 0.
    long notifyViews(FXuint type, void* data);

    // The attached live views in address order (views that died without leaving are dropped).
    std::vector<FXObject*> getViews() const;
    FXbool hasView(const FXObject* view) const;

    long onAttach(FXObject* sender, FXSelector sel, void* data);
    long onDetach(FXObject* sender, FXSelector sel, void* data);

    enum { ID_CHANGES = 54 };

protected:
    // Attached views by address, each with the serial it had when it attached.
    std::map<FXObject*, FXulong> views;
};

// The view side of the attachment: a view keeps its document through a link, which attaches and
// detaches it and answers null once the document has been deleted.
class FXQDocumentLink {
public:
    explicit FXQDocumentLink(FXObject* view) : view_(view) {}
    ~FXQDocumentLink() { detach(); }
    FXQDocumentLink(const FXQDocumentLink&) = delete;
    FXQDocumentLink& operator=(const FXQDocumentLink&) = delete;

    // Leaves the current document (if still alive) and joins the new one (none for null).
    void attach(FXQDocument* document);
    void detach();
    FXQDocument* get() const { return document_.get(); }

private:
    FXObject* view_;
    FXLiveRef<FXQDocument> document_;
};
