// What the display's own files share: the console state, the drawing lock's set-up and the wake-up
// pipe. Not for use outside the display.
#pragma once

// The console shows this program (set when the display opens, cleared while another console shows).
void GrSetDisplayActive(bool active);
// The GUI thread's half of a console switch: after the console came back, the keyboard LEDs and a
// repaint of the whole screen. Cheap when nothing happened.
void GrSettleConsoleSwitch();
// The display closes: a drawing lock still kept for another console is given back, and a switch
// that was never settled is forgotten.
void GrResetConsoleSwitch();
// The read end of the wake-up pipe (made once, kept for the life of the process; -1 when it could
// not be made), and emptying it: whether a byte was read.
int GrWakeDescriptor();
bool GrDrainWakePipe();
// The GUI lock, released for the wait and taken again.
void GrReleaseGuiLockForWait();
void GrTakeGuiLockAfterWait();
