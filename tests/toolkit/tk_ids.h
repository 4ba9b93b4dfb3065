// Message-id names of `tk-driver run`'s `selector=` parameter. A file of classes registers the
// ids its classes add, as it registers their option names:
//
//     const TkMessageIdNames dialog_ids{{"ID_CANCEL", FXDialogBox::ID_CANCEL}, {"ID_ACCEPT", ...}};
//
// The window ids every widget shares (ID_HIDE ... ID_LAST) are registered by the driver.
#pragma once

#include "tests/toolkit/tk_classes.h"

#include <initializer_list>
#include <string>
#include <utility>

class TkMessageIdNames {
public:
    // Aliases are welcome; one name with two values is a programming error.
    TkMessageIdNames(std::initializer_list<std::pair<const char*, FXuint>> names);
};

// The value of a message-id name; false when the name is unknown.
bool tk_message_id(const std::string& name, FXuint& value);

// The `selector=` parameter: a number or a registered id name, into value (left alone when the
// parameter is left out). Answers why not when the word is neither, else an empty text.
std::string tk_selector(TkParams& params, const char* name, FXSelector& value);
