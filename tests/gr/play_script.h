// The window scripts of `gr-driver play`: the display WIPER_DISPLAY chooses, windows made, shaped,
// shown, moved, stacked and drawn into, and the events they cause.
//
//   open                                      open the display
//   window ID X0 Y0 X1 Y1 [parent ID] [shadow]  a window (absolute rectangle; parent 0 = the root)
//   shape ID REGION                           the window's shape, window coordinates (x0,y0,x1,y1+...)
//   show ID | hide ID | raise ID | lower ID | destroy ID (its children first)
//   move ID X Y                               the top left corner, absolute
//   resize ID W H                             the shape becomes the rectangle 0,0,W,H
//   draw ID OPERATION ...                     any `gr-driver draw` line, through the window's context;
//                                             the window keeps its lines and paints them again on
//                                             every exposure (window 0 is the root)
//   wait                                      every pending event, until none is pending
//   screenshot                                the screen as PNG to WIPER_SCREENSHOT
//   close                                     close the display
//   layout N                                  the keyboard's layout N (needs WIPER_INPUT)
//   pointer on|off                            an arrow pointer, or none
//   console                                   (before open) the machine's console keyboard and gpm
//                                             mouse: only in the boot image, never on a test machine
//   until CODE [KEYSYM]                       events as they come until one of CODE (and KEYSYM) is
//                                             handled; fails after ten minutes without it
//   mark NAME                                 prints {"mark":"NAME"} and flushes the output
//
// Every event prints one JSON line when it happens: {"code":C,"window":ID,"rect":[x0,y0,x1,y1]}
// (window events from the window calls, exposures from `wait` and from shadow composition). With
// WIPER_INPUT naming an input script the display reads keys and mouse packets from it; `wait` first
// lets the script's lines all be taken in, then prints key and pointer events as
// tests/gr/input_json.h writes them. Without it the display runs without input devices.
// Blank lines and lines starting with `#` are skipped.
#pragma once

#include <iosfwd>

// False after printing "line N: ..." on `err` for a line that failed.
bool run_play_script(std::istream& script, std::ostream& out, std::ostream& err);
