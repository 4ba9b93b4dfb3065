/*
 * Builds message boxes, runs them and returns the answer. The constructor turns each known bit set
 * in the buttons word into a button whose id encodes that bit; onCmdClicked turns the id back into
 * the bit and ends the modal loop with it. show_box creates a box, runs it and deletes it, while
 * showFromAnyThread settles where show_box runs. The buttons have fixed widths, so equalizeButtons
 * has to run before the box is measured or laid out.
 */
#include "widgets/FXQMessageBox.h"

#include "files/formatting.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXVerticalFrame.h"
#include "toolkit/fxplacement.h"
#include "toolkit/fxsecret.h"
#include "widgets/FXQTextView.h"
#include "widgets/FXQuorvelApp.h"
#include "widgets/fxqguicall.h"
#include "widgets/fxqtext.h"
#include "widgets_pictures.h"

#include <algorithm>
#include <cstdint>

// The range runs from 61 + 0x01 to 61 + 0x1000, the ids button_id gives for the lowest and highest
// bits. A button bit above 0x1000 needs a wider range, or its clicks do not reach onCmdClicked.
FXDEFMAP(FXQMessageBox) FXQMessageBoxMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_CANCEL, FXQMessageBox::onCmdClicked),
    FXMAPFUNCS(SEL_COMMAND, 62, 4157, FXQMessageBox::onCmdClicked),
};
FXIMPLEMENT(FXQMessageBox, FXDialogBox, FXQMessageBoxMap, ARRAYNUMBER(FXQMessageBoxMap))

namespace {

constexpr FXuint DECOR_MENU = 0x800000;
constexpr FXuint BOX_DECORATIONS = 0x320000; // title, close box, border
constexpr FXint WRAP_WIDTH = 450;
constexpr FXint MIN_BUTTON_WIDTH = 80;

// The buttons in the order they appear; a catalogue text, or a field of the labels text.
struct ButtonKind {
    FXuint bit;
    int text;  // catalogue text; -1 for a label field
    int field; // field of the labels text
};
// The default index counts in this order too: yes, no and cancel appear like that although cancel
// has the lowest bit of the three, so mboxDefault(1) means no.
constexpr ButtonKind button_kinds[] = {
    {MBOX_OK, 106, 0},       {MBOX_YES, 128, 0},     {MBOX_YES_ALL, 111, 0},  {MBOX_RETRY, 112, 0},
    {MBOX_IGNORE, 114, 0},   {MBOX_IGNORE_ALL, 99, 0}, {MBOX_ABORT, 100, 0},  {MBOX_NO, 104, 0},
    {MBOX_CANCEL, 80, 0},    {MBOX_LABEL_0, -1, 0},  {MBOX_LABEL_1, -1, 1},   {MBOX_LABEL_2, -1, 2},
    {MBOX_LABEL_3, -1, 3},
};

// The id a button sends: 61 + its bit, so that the answer is the id less 61.
constexpr FXSelector button_id(FXuint bit) {
    return FXSelector(61 + bit);
}

struct KindDefaults {
    const unsigned char* picture;
    std::size_t size;
    int caption;
    FXuint buttons;
};

// For a kind not listed, out is left alone; createMessageBox then takes the caller's caption and
// buttons as they are and shows no picture.
bool kind_defaults(FXuint kind, KindDefaults& out) {
    switch (kind) {
    case MBOX_INFORMATION: out = {msgbox_info_png, msgbox_info_png_size, 924, MBOX_OK}; return true;
    case MBOX_WARNING: out = {msgbox_warning_png, msgbox_warning_png_size, 925, MBOX_OK}; return true;
    case MBOX_ERROR: out = {msgbox_error_png, msgbox_error_png_size, 926, MBOX_OK}; return true;
    case MBOX_QUESTION: out = {msgbox_question_png, msgbox_question_png_size, 923, MBOX_YES | MBOX_NO}; return true;
    default: return false;
    }
}

FXuint owner_decorations(FXWindow* owner, FXuint opts) {
    if (owner && owner == owner->getApp()->getRootWindow()) opts |= DECOR_MENU;
    return opts;
}

// The window the box belongs to: the given one when it is shown, else the first shown window
// along its owners, else the root window.
FXWindow* shown_owner(FXApp* app, FXWindow* window) {
    for (FXWindow* w = window; w; w = w->getOwner())
        if (w->shown()) return w;
    return app->getRootWindow();
}

// Shows the box on the GUI thread and answers its result.
FXuint show_box(FXApp* app, FXWindow* window, FXuint kind, const FXWString& text, const FXWString& caption,
                FXuint buttons, const FXWString& labels) {
    FXQMessageBox* box = createMessageBox(shown_owner(app, window), kind, text, caption, buttons, labels);
    if (app->getWaitCount() > 0) app->endWaitCursor(TRUE);
    const FXuint result = box->execute(PLACEMENT_SCREEN);
    delete box;
    return result;
}

} // namespace

FXQMessageBox::FXQMessageBox(FXWindow* owner, const FXWString& caption, const FXWString& text, FXuint buttons,
                             FXIcon* icon, FXuint opts, const FXWString& labels)
    : FXDialogBox(owner, caption, owner_decorations(owner, opts), 0, 0, 0, 0, 10, 10, 10, 10, 4, 4) {
    // Makes the first getDefaultWidth run equalizeButtons, since the buttons below are made with a
    // fixed width of 0.
    flags |= FLAG_RECALC;
    auto* column = new FXVerticalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    auto* row = new FXHorizontalFrame(column, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    new FXLabel(row, FXWString(), icon, ICON_BEFORE_TEXT | LAYOUT_CENTER_Y, 0, 0, 0, 0, 2, 2, 2, 2);
    auto* view = new FXQTextView(row, nullptr, 0, LAYOUT_CENTER_Y | LAYOUT_FILL_X | VSCROLLER_NEVER | TEXTVIEW_BASECOLOR);
    view->setText(text);
    buttonFrame = new FXHorizontalFrame(column, PACK_UNIFORM_WIDTH | PACK_UNIFORM_HEIGHT | LAYOUT_FILL_Y | LAYOUT_CENTER_X,
                                        0, 0, 0, 0, 20, 20, 0, 0, 20, 4);
    for (const ButtonKind& kind : button_kinds) {
        if (!(buttons & kind.bit)) continue;
        // The field belongs to the bit, not to the position: with the labels Keep and Replace
        // split by a tab and only MBOX_LABEL_1 set, the single button reads Replace.
        FXWString label = kind.text >= 0 ? fxqtext(kind.text) : labels.extract(kind.field, UChar('\t'));
        new FXButton(buttonFrame, label, nullptr, this, button_id(kind.bit),
                     FRAME_RAISED | FRAME_THICK | LAYOUT_FIX_WIDTH | ICON_BEFORE_TEXT, 0, 0, 0, 0, 5, 5, 2, 2);
    }
    // Counts down over the buttons made. MBOX_YES | MBOX_NO | mboxDefault(1) gives 1, so yes is
    // passed over and no becomes the default; an index past the last button leaves the box without
    // one.
    FXuint index = buttons >> 28;
    for (FXWindow* child = buttonFrame->getFirst(); child; child = child->getNext(), --index)
        if (index == 0) {
            child->setDefault(TRUE);
            break;
        }
}

// The constructor marks the default button without calling this. When no button is the default,
// the focus stays where it is.
void FXQMessageBox::focusDefaultButton() {
    for (FXWindow* child = buttonFrame->getFirst(); child; child = child->getNext())
        if (child->isDefault()) {
            child->setFocus();
            return;
        }
}

void FXQMessageBox::equalizeButtons() {
    FXint widest = MIN_BUTTON_WIDTH;
    for (FXWindow* child = buttonFrame->getFirst(); child; child = child->getNext())
        widest = std::max(widest, child->getDefaultWidth());
    for (FXWindow* child = buttonFrame->getFirst(); child; child = child->getNext())
        child->setWidth(widest);
    flags &= ~FLAG_RECALC;
}

FXint FXQMessageBox::getDefaultWidth() {
    // The widths have to be set first: for LAYOUT_FIX_WIDTH children the frame adds up their
    // current widths, not those their labels call for.
    if (flags & FLAG_RECALC) equalizeButtons();
    const FXint natural = FXTopWindow::getDefaultWidth();
    if (natural <= WRAP_WIDTH) return natural;
    // With a natural width of 700, a button row of 300 gives 450, as 300 and the padding of 10 on
    // both sides stay below it; a row of 600 gives 620.
    return std::max(WRAP_WIDTH, buttonFrame->getDefaultWidth() + getPadLeft() + getPadRight());
}

void FXQMessageBox::layout() {
    equalizeButtons();
    FXTopWindow::layout();
    flags &= ~FLAG_DIRTY;
}

long FXQMessageBox::onCmdClicked(FXObject*, FXSelector sel, void*) {
    const FXuint id = FXSELID(sel);
    // Undoes button_id: the no button sends 61 + 8 = 69 and answers 8. ID_CANCEL is not built from
    // a bit and is translated separately.
    const FXuint code = id == FXDialogBox::ID_CANCEL ? MBOX_CANCEL : id - 61;
    // A target that handles the message keeps the box open and its modal loop running. The code
    // travels as the pointer's value, so the target casts it back and must not dereference it.
    if (target && target->handle(this, FXSEL(SEL_COMMAND, message), reinterpret_cast<void*>(uintptr_t(code)))) return 1;
    getApp()->stopModal(this, FXint(code));
    hide();
    return 1;
}

FXQMessageBox* createMessageBox(FXWindow* owner, FXuint kind, const FXWString& text, const FXWString& caption,
                                FXuint buttons, const FXWString& labels) {
    FXIcon* icon = nullptr;
    FXWString title = caption;
    KindDefaults defaults{};
    // For a listed kind the owner must not be null, as its application supplies the picture.
    if (kind_defaults(kind, defaults)) {
        // The pictures are the application's, decoded once and shared by every box.
        if (auto* app = dynamic_cast<FXQuorvelApp*>(owner->getApp()))
            icon = app->createIcon(defaults.picture, FXuint(defaults.size), 0, 0xff000000);
        if (title.isEmpty()) title = fxqtext(defaults.caption);
        // Tests the whole word: mboxDefault(1) alone is not 0 and brings in no buttons, so a
        // default index has to come with the buttons it counts.
        if (buttons == 0) buttons = defaults.buttons;
    }
    return new FXQMessageBox(owner, title, text, buttons, icon, BOX_DECORATIONS, labels);
}

FXuint FXQMessageBox::showFromAnyThread(FXWindow* window, FXuint kind, const FXWString& text,
                                        const FXWString& caption, FXuint buttons, const FXWString& labels) {
    FXApp* app = window ? window->getApp() : FXApp::instance();
    auto* quorvel = dynamic_cast<FXQuorvelApp*>(app);
    if (!quorvel) return show_box(app, window, kind, text, caption, buttons, labels);
    // A worker never runs a loop of its own: the GUI thread, which owns the screen, the input and
    // every window, shows the box and the worker waits for the answer with the GUI lock free. The
    // texts go over as copies of their own.
    const FXWString ownText = fxdeepcopy(text), ownCaption = fxdeepcopy(caption), ownLabels = fxdeepcopy(labels);
    // The lambda can capture by reference because this call returns only with the box's answer.
    return FXuint(runOnGuiThread(quorvel, window, [&](FXWindow* owner) {
        return FXint(show_box(app, owner, kind, ownText, ownCaption, buttons, ownLabels));
    }));
}

void showAboutBox(FXWindow* owner, const char16_t* product, FXuint flags, FXint major, FXint minor, FXint build,
                  FXIcon* icon, const FXWString& extra) {
    FXWString caption(product ? product : u""), name = caption;
    // The sign goes into the name shown in the text, not into the caption; the edition words below
    // go into both.
    if (flags & 0x01) name += FXWString(u"\u00AE");
    const std::pair<FXuint, int> editions[] = {{0x08, 402}, {0x10, 405}, {0x20, 403}, {0x40, 406}};
    for (const auto& [flag, text] : editions)
        if (flags & flag) {
            const FXWString word = FXWString(u" ") + fxqtext(text);
            caption += word;
            name += word;
        }
    // Each part ends in a space, which separates it from what follows, and without either flag
    // nothing is left over. With 0x02, major 3 and minor 5 give text 1, a space, 3.5 and a space.
    FXWString version;
    if (flags & 0x02)
        version = fxqtext(1) + FXWString(u" ") + format_number(major) + FXWString(u".") + format_number(minor) +
                  FXWString(u" ");
    if (flags & 0x04) version += FXWString().format(L"%d", major) + FXWString(u" ");
    // The loop runs on the calling thread, unlike with showFromAnyThread, so call this on the GUI
    // thread. The 1 or 0 before extra tells text 183 whether there is an extra text.
    FXQMessageBox box(owner, fxqformat(184, {caption}),
                      fxqformat(183, {name, version, icu::Formattable(int32_t(build)),
                                      icu::Formattable(int32_t(extra.isEmpty() ? 0 : 1)), extra}),
                      MBOX_OK, icon, BOX_DECORATIONS);
    box.execute(PLACEMENT_SCREEN);
}
