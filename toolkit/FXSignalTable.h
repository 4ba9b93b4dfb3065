// POSIX signals as application messages. The handler installed for a signal does nothing but
// mark the signal raised (an atomic flag) and wake the event loop; the message the program asked
// for is sent by the loop afterwards, on the GUI thread, never inside the signal.
#pragma once

#include "toolkit/fxdefs.h"

class FXEventSource;
class FXObject;

class FXSignalTable {
public:
    static constexpr int SLOTS = 64;

    FXSignalTable() = default;
    ~FXSignalTable();
    FXSignalTable(const FXSignalTable&) = delete;
    FXSignalTable& operator=(const FXSignalTable&) = delete;

    // Stores target and message for the signal (0..63, checked by the caller) and installs the
    // handler when it is not installed yet, with the given sigaction flags. FALSE when the
    // system refused the handler; the slot counts as installed all the same.
    FXbool add(int sig, FXObject* target, FXuint message, int flags);
    // Puts the default action back and clears the slot; FALSE when the system refused (the slot
    // is cleared anyway). Nothing (TRUE) when the slot had no handler.
    FXbool remove(int sig);
    FXuint count() const { return count_; }
    FXbool installed(int sig) const;

    // Takes the raised mark of the lowest raised installed slot from start on: its number, or -1
    // when none is raised.
    int takeRaised(int start, FXObject*& target, FXuint& message);

    // Where the handlers send their wake-up; null stops the wake-ups (marks are still set).
    static void setWakeTarget(FXEventSource* source);
    // Marks a signal raised and wakes the loop, as the installed handler does.
    static void raise(int sig);

private:
    struct Slot {
        FXObject* target = nullptr;
        FXuint message = 0;
        FXbool installed = FALSE;
    };
    Slot slots_[SLOTS];
    FXuint count_ = 0;
};
