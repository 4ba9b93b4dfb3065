// The answer of a widget to the status line's and the tooltip's SEL_UPDATE queries (ID_QUERY_HELP,
// ID_QUERY_TIP): when the text is not empty and the widget's flag for it is set, the asker gets
// SEL_COMMAND ID_SETSTRINGVALUE with the text, and the answer is 1; else 0.
#pragma once

#include "toolkit/FXWindow.h"

inline long fxanswertextquery(FXObject* self, FXObject* sender, const FXWString& text, FXbool wanted) {
    if (text.isEmpty() || !wanted || !sender) return 0;
    sender->handle(self, FXSEL(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE), const_cast<FXWString*>(&text));
    return 1;
}
