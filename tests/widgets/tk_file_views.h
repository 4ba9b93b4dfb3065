// Making a window that follows a file browser of a `tk-driver run` script: the classes of the file
// views and the preview panel are all made as `new CLASS NAME PARENT browser=B [opts= x= y= w= h=]`.
#pragma once

#include "tests/toolkit/tk_classes.h"
#include "widgets/FXQFileBrowser.h"

template <typename T> FXWindow* tk_make_file_view(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    auto* browser = dynamic_cast<FXQFileBrowser*>(n.params.object("browser"));
    if (!browser) {
        n.error = "needs browser=NAME of a file browser";
        return nullptr;
    }
    const TkFrame f = tk_frame(n.params);
    return tk_make<T>(n, parent, browser, f.opts, f.x, f.y, f.w, f.h);
}
