/*
 * Forms the abstract base of controls that show a picture and let the mouse change three colour
 * levels. It owns the picture, which is drawn on creation and rendered again on request. A press
 * grabs the mouse and is offered to the target; the release ends the grab and sends a command if
 * the levels were marked as changed. Tip and help texts are answered on query.
 */
#include "toolkit/FXHSVFrame.h"

#include "toolkit/FXImage.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxcolormodel.h"
#include "toolkit/fxtextquery.h"

FXDEFMAP(FXHSVFrame) FXHSVFrameMap[] = {
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXHSVFrame::onLeftBtnRelease),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_TIP, FXHSVFrame::onQueryTip),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_HELP, FXHSVFrame::onQueryHelp),
};
FXIMPLEMENT_ABSTRACT(FXHSVFrame, FXFrame, FXHSVFrameMap, ARRAYNUMBER(FXHSVFrameMap))

namespace {
// Owns its pixels, keeps them after create, four channels.
constexpr FXuint PICTURE_OPTIONS = 0xcb;
} // namespace

FXHSVFrame::FXHSVFrame(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                       FXint pl, FXint pr, FXint pt, FXint pb, FXint pictureWidth, FXint pictureHeight)
    : FXFrame(p, opts, x, y, w, h, pl, pr, pt, pb) {
    flags |= FLAG_ENABLED;
    target = tgt;
    message = sel;
    // The control owns this picture: the destructor deletes it, and load() may replace it.
    picture = new FXImage(getApp(), nullptr, PICTURE_OPTIONS, pictureWidth, pictureHeight);
}

FXHSVFrame::~FXHSVFrame() {
    delete picture;
    picture = nullptr;
}

void FXHSVFrame::create() {
    FXFrame::create();
    if (!picture) return;
    // The pixels are drawn first, so that creating the picture finds them complete.
    drawPicture();
    picture->create();
}

void FXHSVFrame::detach() {
    FXFrame::detach();
    if (picture) picture->detach();
}

void FXHSVFrame::renderPicture() {
    // Without an id there is nothing to render to yet; create() draws the picture itself later.
    if (picture && picture->id()) picture->render();
}

FXbool FXHSVFrame::pressBegins(void* ptr) {
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return FALSE;
    grab();
    // TRUE tells the caller to go on with its own handling of the press. It is FALSE when the
    // control is disabled or the target has handled the message; in the latter case the grab stays
    // until the release.
    return notify(SEL_LEFTBUTTONPRESS, ptr) == 0;
}

long FXHSVFrame::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 1;
    // Read before the flags are cleared below, because the command is sent last.
    const FXbool changed = (flags & FLAG_CHANGED) != 0;
    ungrab();
    flags &= ~(FLAG_PRESSED | FLAG_CHANGED);
    flags |= FLAG_UPDATE;
    // A target that handles the release also suppresses the command that would follow.
    if (notify(SEL_LEFTBUTTONRELEASE, ptr)) return 1;
    // The target gets the control's own levels by pointer, not a copy.
    if (changed) notify(SEL_COMMAND, hsv);
    return 1;
}

long FXHSVFrame::onQueryTip(FXObject* sender, FXSelector, void*) {
    return fxanswertextquery(this, sender, tip, (flags & FLAG_TIP) != 0);
}

long FXHSVFrame::onQueryHelp(FXObject* sender, FXSelector, void*) {
    return fxanswertextquery(this, sender, help, (flags & FLAG_HELP) != 0);
}

void FXHSVFrame::save(FXStream& store) const {
    FXFrame::save(store);
    store.saveObject(picture);
    store << hsv[0] << hsv[1] << hsv[2] << tip << help;
}

void FXHSVFrame::load(FXStream& store) {
    FXFrame::load(store);
    FXImage* loaded = nullptr;
    store.loadObject(loaded);
    // A stream without a picture leaves the present one in place; otherwise the old one is deleted
    // first, as the control owns just one.
    if (loaded) {
        delete picture;
        picture = loaded;
    }
    store >> hsv[0] >> hsv[1] >> hsv[2] >> tip >> help;
    // A stream is outside input: a level out of range would put the marker outside the control.
    hsv[0] = fxclamplevel(hsv[0], 360.0f);
    hsv[1] = fxclamplevel(hsv[1], 1.0f);
    hsv[2] = fxclamplevel(hsv[2], 1.0f);
}
