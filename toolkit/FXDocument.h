// A document: a title, a file name and a modified flag. Windows whose target is a document and
// whose message id is ID_UPDATE_TITLE or ID_UPDATE_FILENAME show the title or the file name,
// with a trailing "*" while the document is modified, through the GUI-update pass.
#pragma once

#include "toolkit/FXObject.h"
#include "toolkit/FXWString.h"

class FXDocument : public FXObject {
    FXDECLARE(FXDocument)
public:
    enum {
        ID_UPDATE_TITLE = 10000,
        ID_UPDATE_FILENAME = 10001,
    };

    FXDocument() = default;
    ~FXDocument() override = default;

    void setTitle(const FXWString& text) { title_ = text; }
    const FXWString& getTitle() const { return title_; }
    void setFilename(const FXWString& name) { filename_ = name; }
    const FXWString& getFilename() const { return filename_; }
    void setModified(FXbool modified) { modified_ = modified ? 1 : 0; }
    FXbool isModified() const { return modified_ != 0; }

    // Send the sender SEL_COMMAND ID_SETSTRINGVALUE with the text to show; answer 1.
    long onUpdTitle(FXObject* sender, FXSelector sel, void* data);
    long onUpdFilename(FXObject* sender, FXSelector sel, void* data);

    // Nothing of the document is written to or read from a stream.

protected:
    FXWString title_;
    FXWString filename_;
    FXint modified_ = 0;

private:
    long show(FXObject* sender, const FXWString& text);
};
