/*
 * Looks up a key event in an ordered map and sends the matching entry's message to its target.
 * Both key handlers go through send(), differing only in the Entry member they pass. Keys are
 * matched on code and modifiers together, so addAccel() must be given codes packed the way send()
 * packs them.
 */
#include "toolkit/FXAccelTable.h"

#include "toolkit/FXEvent.h"

FXDEFMAP(FXAccelTable)
FXAccelTableMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, 0, FXAccelTable::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXAccelTable::onKeyRelease),
};

FXIMPLEMENT(FXAccelTable, FXObject, FXAccelTableMap, ARRAYNUMBER(FXAccelTableMap))

void FXAccelTable::addAccel(FXHotKey code, FXObject* target, FXSelector pressMessage,
                            FXSelector releaseMessage) {
    entries_[code] = Entry{target, pressMessage, releaseMessage};
}

void FXAccelTable::removeAccel(FXHotKey code) {
    entries_.erase(code);
}

FXbool FXAccelTable::hasAccel(FXHotKey code) const {
    return entries_.count(code) != 0;
}

FXObject* FXAccelTable::targetOfAccel(FXHotKey code) const {
    auto found = entries_.find(code);
    return found == entries_.end() ? nullptr : found->second.target;
}

long FXAccelTable::send(FXObject* sender, void* data, FXSelector Entry::*message) {
    const FXEvent* event = static_cast<const FXEvent*>(data);
    if (!event) return 0;
    // The key code fills the low 16 bits and the modifiers the high 16, so key 0x61 with control
    // held becomes 0x61 | (CONTROLMASK << 16). Other state bits are masked off and cannot spoil a
    // match.
    FXHotKey code =
        (FXuint(event->code) & 0xFFFF) | ((event->state & (SHIFTMASK | CONTROLMASK | ALTMASK)) << 16);
    auto found = entries_.find(code);
    if (found == entries_.end()) return 0;
    // Copied out first: the target's handler may change or delete this table.
    Entry entry = found->second;
    // An entry without a target, or with 0 for this message, counts as unhandled.
    if (!entry.target || !(entry.*message)) return 0;
    entry.target->handle(sender, entry.*message, data);
    return 1;
}

long FXAccelTable::onKeyPress(FXObject* sender, FXSelector, void* data) {
    return send(sender, data, &Entry::pressMessage);
}

long FXAccelTable::onKeyRelease(FXObject* sender, FXSelector, void* data) {
    return send(sender, data, &Entry::releaseMessage);
}
