// The drawing scripts of `gr-driver draw`: one drawing-interface operation per line, named as in
// GrContext / GrContextI without the class prefix. Arguments: integers; colours `#RRGGBB`; a
// rectangle `x0,y0,x1,y1`; a region as rectangles joined by `+` (`-` for none); a stipple as 16 hex
// digits; points `x,y`; a bitmap `WxH:HEX` (rows of (W + 7) / 8 bytes, bit 0 leftmost); an image
// `WxH:#RRGGBB` (in the context's format), `WxH:#RRGGBB/AA` (RGBA storage with alpha AA), `WxH:ramp`
// or `WxH:ramp/AA` (a colour ramp), or `saved` (what readImage or getImage read last); text in
// double quotes (UTF-8), as in `drawText16 X Y "text" TRANSPARENT [normal|bold|fixed]`. Blank lines
// and lines starting with `#` are skipped. Operations that answer print one line on `out`.
#pragma once

#include "gr/context.h"

#include <iosfwd>
#include <string>

// Runs the script over a context of a width x height surface (the image-context operations fail on a
// screen context); on an unknown operation or a bad argument
// prints "line N: ..." on `err` and answers false.
bool run_draw_script(GrContext& context, int width, int height, std::istream& script, std::ostream& out,
                     std::ostream& err);
// One line of such a script over a context (blank and comment lines do nothing); false with the
// reason in `error`. Images read by an earlier line are not kept.
bool run_draw_line(GrContext& context, int width, int height, const std::string& line, std::ostream& out,
                   std::string& error);
