// The application's window side: the visuals, the references to windows that input routing keeps,
// and the listing of the window tree.
#include "toolkit/FXApp.h"

#include "toolkit/FXRootWindow.h"
#include "toolkit/FXVisual.h"
#include "toolkit/fxutils.h"

#include <cstdio>

void FXApp::setDefaultVisual(FXVisual* visual) {
    if (!visual) fxerror("%s::setDefaultVisual: NULL visual.\n", getClassName());
    defaultVisual_ = visual;
}

void FXApp::setNormalFont(FXFont* font) {
    if (!font) fxerror("%s::setNormalFont: NULL font.\n", getClassName());
    normalFont_ = font;
}

// As the index is unsigned, a negative argument becomes a huge value and also falls in the
// out-of-range case, which answers null.
FXCursor* FXApp::getDefaultCursor(FXuint which) const {
    return which < DEF_NUM_CURSORS ? stockCursors_[which] : nullptr;
}

void FXApp::setDefaultCursor(FXuint which, FXCursor* cursor) {
    if (!cursor) fxerror("%s::setDefaultCursor: NULL default cursor.\n", getClassName());
    if (which < DEF_NUM_CURSORS) stockCursors_[which] = cursor;
}

// Drops the references to a window that is going away, so that input routing does not reach it
// afterwards. The members listed in the first loop simply become null.
void FXApp::forgetWindow(FXWindow* window, FXWindow* parent) {
    for (FXWindow** member : {&activeWindow_, &mouseGrabWindow_, &keyboardGrabWindow_, &keyWindow_,
                              &pointerWindow_, &keyFallbackWindow_, &rootMDIClient_, &windowMenu_})
        if (*member == window) *member = nullptr;
    // The cursor window and the refresher pass to the parent instead of becoming null; with a null
    // parent they are cleared as well.
    if (cursorWindow_ == window) cursorWindow_ = parent;
    if (refresher_ == window) refresher_ = parent;
    // A loop run for the window (a popup's, a dialog's) ends: its window is gone.
    for (FXInvocation* inv = invocation_; inv; inv = inv->upper)
        if (inv->window == window) {
            // The walk does not stop at the first match, since nested loops may have been run for
            // the same window. The entry stays linked; only its window is cleared and its done
            // flag set.
            inv->window = nullptr;
            inv->done = TRUE;
        }
    exchange_.forget(window);
}

// Walks the tree depth first without recursion, parents before children, using the first-child,
// next-sibling and parent links.
void FXApp::dumpWidgets() const {
    const FXWindow* w = rootWindow_;
    FXint depth = 0;
    while (w) {
        const FXObject* target = w->getTarget();
        // The mark is printed right-aligned in a field of depth * 2 characters, which makes the
        // indent: at depth 3 it follows five spaces.
        char mark = w->shown() ? '+' : '-';
        if (target)
            std::fprintf(stderr, "%*c%s (%p): wk=%u id=%p target=%s (%p) sel=%u x=%d y=%d w=%d h=%d\n",
                         depth * 2, mark, w->getClassName(), static_cast<const void*>(w), w->getKey(),
                         w->id(), target->getClassName(), static_cast<const void*>(target),
                         FXuint(w->getSelector()), w->getX(), w->getY(), w->getWidth(), w->getHeight());
        else
            std::fprintf(stderr, "%*c%s (%p): wk=%u id=%p x=%d y=%d w=%d h=%d\n", depth * 2, mark,
                         w->getClassName(), static_cast<const void*>(w), w->getKey(), w->id(), w->getX(),
                         w->getY(), w->getWidth(), w->getHeight());
        if (w->getFirst()) {
            w = w->getFirst();
            ++depth;
            continue;
        }
        // Climbs from a last sibling until some ancestor has a next one. At the root there is
        // neither sibling nor parent, so the climb stops and the null next ends the outer loop.
        while (!w->getNext() && w->getParent()) {
            w = w->getParent();
            --depth;
            // Depth 1 is a child of the root, so an empty line closes the listing of a child that
            // has children of its own.
            if (depth == 1) std::fprintf(stderr, "\n");
        }
        w = w->getNext();
    }
}
