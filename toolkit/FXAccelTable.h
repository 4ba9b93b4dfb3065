// An accelerator table: key combinations mapped to messages. Top windows, dialogs and menu panes
// own one; a key press or release that nothing else took is offered to it, and it sends the
// entry's message to the entry's target. Only shift, control and alt take part in the match.
#pragma once

#include "toolkit/FXObject.h"

#include <map>

class FXAccelTable : public FXObject {
    FXDECLARE(FXAccelTable)
public:
    FXAccelTable() = default;
    ~FXAccelTable() override = default;

    // Enters the code, replacing the target and both messages of an entry already there. A
    // message of 0 sends nothing.
    void addAccel(FXHotKey code, FXObject* target = nullptr, FXSelector pressMessage = 0,
                  FXSelector releaseMessage = 0);
    void removeAccel(FXHotKey code);
    FXbool hasAccel(FXHotKey code) const;
    // Null when the code has no entry.
    FXObject* targetOfAccel(FXHotKey code) const;
    FXuint count() const { return FXuint(entries_.size()); }

    // Data: the key's FXEvent. 1 when an entry sent its message (its target's answer does not
    // matter), else 0. The sender is passed on to the target.
    long onKeyPress(FXObject* sender, FXSelector sel, void* data);
    long onKeyRelease(FXObject* sender, FXSelector sel, void* data);

    // The entries are never written to or read from a stream; the table itself is.

private:
    struct Entry {
        FXObject* target = nullptr;
        FXSelector pressMessage = 0;
        FXSelector releaseMessage = 0;
    };
    long send(FXObject* sender, void* data, FXSelector Entry::*message);

    std::map<FXHotKey, Entry> entries_;
};
