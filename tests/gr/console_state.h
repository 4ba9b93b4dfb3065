// `gr-driver console`: the state of the machine's console as the display leaves it, read without
// changing anything.
#pragma once

#include <string>

// One JSON object for the console device (/dev/tty0): {"mode":"text"|"graphics","keyboard":
// "raw"|"xlate"|"mediumraw"|"unicode"|"off","switching":"auto"|"process"}; an empty text (with the
// reason in `error`) when the device does not open or answer.
std::string describe_console(std::string& error);
