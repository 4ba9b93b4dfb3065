/*
 * Builds and runs the editor's top-level window: menus, two tool bars, a status area and the
 * switcher that holds the current view. create() calls buildContents, which makes the children
 * once; nearly all commands go to the switcher, while closing and showing bars stay with the
 * window. The write gate is asked once, and commands that change data are left out when it is
 * shut. The first layout fills in the position and sector texts. A global count of windows, kept
 * in step by each window's counted flag, decides in onClose when the editor's event loop ends.
 */
#include "editor/fx_de_window.h"

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/engine/da.h"
#include "editor/de_dialogs.h"
#include "editor/de_encodings.h"
#include "editor/de_specimen.h"
#include "editor/de_switcher.h"
#include "editor/de_views.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXComboBox.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXMenuPane.h"
#include "toolkit/FXMenuSeparator.h"
#include "toolkit/FXMenuTitle.h"
#include "toolkit/FXMenubar.h"
#include "toolkit/FXStatusbar.h"
#include "toolkit/FXThemeXPGeometry.h"
#include "toolkit/FXToolbar.h"
#include "toolkit/FXToolbarGrip.h"
#include "toolkit/FXToolbarShell.h"
#include "toolkit/fxplacement.h"
#include "widgets/FXQuorvelApp.h"
#include "widgets/fxqtext.h"

// Windows now open, raised in buildContents and lowered in onClose or destroy. The counted flag of
// each window keeps it from being added or taken off twice.
int32_t de_window_count = 0;
// While this is above 0, closing the last window does not end the event loop.
int32_t de_open_dialog_count = 0;

namespace {

constexpr FXuint TOOL_BUTTON = 0x2002000;
constexpr FXuint KEY_ESCAPE = 0xFF1B;
constexpr FXuint KEY_F4 = 0xFFC1;

// The keys that close a top-level window: Escape alone, or Alt+F4.
bool is_close_key(const FXEvent* event) {
    if (!event) return false;
    const FXuint code = FXuint(event->code);
    // Other state bits, such as Num Lock or a held mouse button, are masked out, so Alt+F4 works
    // with Num Lock on, while Shift+Escape does not close.
    const FXuint modifiers = event->state & (SHIFTMASK | CONTROLMASK | ALTMASK);
    return (code == KEY_ESCAPE && modifiers == 0) || (code == KEY_F4 && modifiers == ALTMASK);
}

// One entry of a menu or the tool bar: catalogue text, command id, picture (none: no picture), and
// whether it changes data (offered only when the write gate is open).
struct command_entry {
    int text;
    FXuint id;
    const char* picture;
    bool changes;
};

// Each array is one run of entries between separators; buildMenus puts the runs together in order.
constexpr command_entry kFileMenu[] = {{110, de_switcher::ID_PROPERTIES, nullptr, false}};
constexpr command_entry kEditUndo[] = {{913, de_switcher::ID_UNDO, "button_undo.png", true},
                                       {914, de_switcher::ID_UNDO_ALL, "undo_all.png", true}};
constexpr command_entry kEditCopy[] = {{101, de_switcher::ID_MARK_BLOCK, nullptr, false},
                                       {83, de_switcher::ID_COPY, "copy.png", false}};
constexpr command_entry kEditChange[] = {{108, de_switcher::ID_PASTE, "paste.png", true},
                                         {94, de_switcher::ID_FILL, nullptr, true},
                                         {116, de_switcher::ID_WRITE_BACK, "save.png", true}};
constexpr command_entry kEditFiles[] = {{1546, de_switcher::ID_SAVE_TO_FILE, "write_to_file.png", true},
                                        {1201, de_switcher::ID_READ_FROM_FILE, "read_from_file.png", true}};
constexpr command_entry kEditEntry[] = {{113, de_switcher::ID_COMPLETE_ENTRY, nullptr, true}};
constexpr command_entry kSearch[] = {{118, de_switcher::ID_SEARCH, "search.png", false},
                                     {119, de_switcher::ID_SEARCH_AGAIN, "search_again.png", false}};
constexpr command_entry kGoto[] = {{96, de_switcher::ID_GOTO, "goto.png", false}};
constexpr command_entry kBack[] = {{78, de_switcher::ID_BACK, "back.png", false}};
constexpr command_entry kHelp[] = {{904, de_switcher::ID_HELP, nullptr, false}};
constexpr command_entry kAbout[] = {{902, de_switcher::ID_ABOUT, nullptr, false}};
// Each entry here needs a picture, because buildToolbar passes it on without the null test that
// add_entries makes.
constexpr command_entry kToolbar[] = {
    {1409, de_switcher::ID_UNDO, "24-undo.png", true},
    {1410, de_switcher::ID_UNDO_ALL, "24-undo_all.png", true},
    {1397, de_switcher::ID_COPY, "24-copy.png", false},
    {1403, de_switcher::ID_PASTE, "24-paste.png", true},
    {1405, de_switcher::ID_WRITE_BACK, "24-save.png", true},
    {1411, de_switcher::ID_SAVE_TO_FILE, "24-write_to_file.png", true},
    {1404, de_switcher::ID_READ_FROM_FILE, "24-read_from_file.png", true},
    {1406, de_switcher::ID_SEARCH, "24-search.png", false},
    {1407, de_switcher::ID_SEARCH_AGAIN, "24-search_again.png", false},
    {1398, de_switcher::ID_GOTO, "24-goto.png", false},
    {1396, de_switcher::ID_BACK, "24-back.png", false},
};

template <size_t N>
void add_entries(FXMenuPane* pane, const command_entry (&entries)[N], FXObject* target, bool mayChange) {
    // Entries that may not be used are left out altogether, not greyed. The choice is made when
    // the pane is filled and does not follow a later change of the gate.
    for (const command_entry& e : entries)
        if (!e.changes || mayChange)
            new FXMenuCommand(pane, fxqtext(e.text), e.picture ? de_icon(e.picture) : nullptr, target, e.id);
}

} // namespace

FXIcon* de_icon(const char* name, FXuint opts) {
    // Under any other application class the cast gives null, and callers get no icon.
    auto* app = dynamic_cast<FXQuorvelApp*>(FXApp::instance());
    return app ? app->createIcon(name, opts) : nullptr;
}

// onClose serves both the window manager's close and the menu command. The bar handlers cover a
// range of ids, so a bar's id has to lie between ID_MAIN_TOOLBAR and ID_STATUS_BAR to be toggled
// and checked.
FXDEFMAP(fx_de_window) fx_de_windowMap[] = {
    FXMAPFUNC(SEL_CLOSE, 0, fx_de_window::onClose),
    FXMAPFUNC(SEL_COMMAND, fx_de_window::ID_CLOSE_WINDOW, fx_de_window::onClose),
    FXMAPFUNC(SEL_KEYPRESS, 0, fx_de_window::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, fx_de_window::onKeyRelease),
    FXMAPFUNCS(SEL_COMMAND, fx_de_window::ID_MAIN_TOOLBAR, fx_de_window::ID_STATUS_BAR, fx_de_window::onCmdShowBar),
    FXMAPFUNCS(SEL_UPDATE, fx_de_window::ID_MAIN_TOOLBAR, fx_de_window::ID_STATUS_BAR, fx_de_window::onUpdShowBar),
};

FXIMPLEMENT(fx_de_window, FXTopWindow, fx_de_windowMap, ARRAYNUMBER(fx_de_windowMap))

fx_de_window::fx_de_window(FXWindow* owner, uint32_t disk, uint64_t first, uint64_t count, uint64_t start,
                           uint32_t offset, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXTopWindow(owner, FXWString(), de_icon("main16.png", 8), nullptr, opts, x, y, w, h, 0, 0, 0, 0, 0, 0),
      diskId(disk), firstSector(first), sectorCount(count), startSector(start), startOffset(offset) {
    icon = getIcon();
}

// The same window tied to the application instead of an owner window. Neither constructor makes
// any child; that waits for create().
fx_de_window::fx_de_window(FXApp* a, uint32_t disk, uint64_t first, uint64_t count, uint64_t start, uint32_t offset,
                           FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXTopWindow(a, FXWString(), de_icon("main16.png", 8), nullptr, opts, x, y, w, h, 0, 0, 0, 0, 0, 0),
      diskId(disk), firstSector(first), sectorCount(count), startSector(start), startOffset(offset) {
    icon = getIcon();
}

fx_de_window::~fx_de_window() {
    // The window icon is the application's cached picture; the panes and shells are ours.
    for (FXMenuPane*& pane : menus) {
        delete pane;
        pane = nullptr;
    }
    delete menubarShell;
    delete mainToolbarShell;
    delete encodingToolbarShell;
}

void fx_de_window::buildContents() {
    // Counting is kept apart from building: destroy() clears counted but not built, so a window
    // that is created again is counted again while its children are kept.
    if (!counted) {
        counted = true;
        ++de_window_count;
    }
    if (built) return;
    built = true;
    stddisk* disk = find_disk_by_id(diskId);
    // One answer serves the menus and the tool bar, so both offer the same changing commands.
    const bool mayChange = de_write_gate(disk);

    // Each bar comes as a pair: the bar itself, and a shell that carries it while it floats.
    // barWindow later picks which of the two to show or hide.
    menubarShell = new FXToolbarShell(this, fxqtext(903), DECOR_BORDER | FRAME_RAISED, 0, 0, 0, 0, 4, 4);
    auto* menubar = new FXMenubar(this, menubarShell, FRAME_RAISED | LAYOUT_FILL_X, 0, 0, 0, 0, 3, 3, 2, 2, 4, 4);
    new FXToolbarGrip(menubar, menubar, FXToolbar::ID_TOOLBAR_GRIP, 0x8000);
    // The tool bar shells have a close button and the menu bar's has none, as the View menu can
    // bring back a tool bar but has no entry for the menu bar.
    mainToolbarShell = new FXToolbarShell(this, fxqtext(1408), DECOR_BORDER | DECOR_CLOSE | FRAME_RAISED, 0, 0, 0, 0, 4, 4);
    mainToolbar = new FXToolbar(this, mainToolbarShell, PACK_UNIFORM_HEIGHT | FRAME_RAISED | LAYOUT_FILL_X, 0, 0, 0, 0, 3,
                                3, 2, 2, 4, 4);
    new FXToolbarGrip(mainToolbar, mainToolbar, FXToolbar::ID_TOOLBAR_GRIP, 0x8000);
    encodingToolbarShell = new FXToolbarShell(this, fxqtext(410), DECOR_BORDER | DECOR_CLOSE | FRAME_RAISED, 0, 0, 0, 0, 4, 4);
    encodingToolbar = new FXToolbar(this, encodingToolbarShell, FRAME_RAISED | LAYOUT_FILL_X, 0, 0, 0, 0, 3, 3, 2, 2, 4, 4);
    new FXToolbarGrip(encodingToolbar, encodingToolbar, FXToolbar::ID_TOOLBAR_GRIP, 0x8000);
    // Children on the bottom side are packed from the edge inwards in the order they are made, so
    // the status bar has to come before the details row to end up below it.
    statusBar = new FXStatusbar(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X | 0x20000, 0, 0, 0, 0, 3, 3, 2, 2, 4, 0);
    // The position and the view's words stand on a row of their own above the status bar: beside
    // them the status line kept too little room on a 640x480 screen, and cut its help texts off.
    auto* details = new FXHorizontalFrame(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X, 0, 0, 0, 0, 3, 3, 0, 0, 4, 0);

    // Must exist before the menus, the tool bar and the encoding chooser are built, since they
    // take this pointer as their target.
    switcher = new de_switcher(DE_VIEW_AUTO, this, diskId, firstSector, sectorCount, startSector, startOffset, this);
    switcher->setRegistrySection(FXWString("SWITCHER"));
    buildMenus(mayChange);
    // The menus live on the menu bar: one title per pane.
    static constexpr int kTitles[5] = {85, 88, 915, 117, 907};
    // Titles and panes are matched by index, so kTitles has to keep the order that buildMenus
    // gives the panes: file, edit, view, search, help. The panes must already be made here.
    for (int i = 0; i < 5; ++i) new FXMenuTitle(menubar, fxqtext(kTitles[i]), nullptr, menus[i]);
    buildToolbar(mayChange);
    buildEncodingChooser();

    auto* position = new FXLabel(details, FXWString(), nullptr, 0x9020, 0, 0, 400, 0, 2, 2, 2, 2);
    auto* viewText = new FXLabel(details, FXWString(), nullptr, 0x9020, 0, 0, 400, 0, 2, 2, 2, 2);
    // Both labels start out empty; the switcher is given them here, and layout() asks it for the
    // first texts.
    switcher->setStatusWindows(statusBar->getStatusLine(), position, viewText);

    // A disk that was not found is captioned like one that cannot be written.
    FXWString caption = de_caption(!disk || !disk->writable());
    // The query for the number names no disk, so the disk has to be set by this call first.
    da_execute(DA_DISK_ID, diskId);
    const int64_t diskNumber = int64_t(da_query(DA_DISK_NUMBER));
    // A single sector is titled by its number alone. A range shows its first and last sector, the
    // last one included: first 100 with count 50 gives 100 and 149.
    if (sectorCount == 1)
        setTitle(fxqformat(318, {icu::Formattable(caption), icu::Formattable(diskNumber),
                                 icu::Formattable(int64_t(firstSector))}));
    else
        setTitle(fxqformat(319, {icu::Formattable(caption), icu::Formattable(diskNumber),
                                 icu::Formattable(int64_t(firstSector)),
                                 icu::Formattable(int64_t(firstSector + sectorCount - 1))}));
}

void fx_de_window::buildMenus(bool mayChange) {
    for (FXMenuPane*& pane : menus) pane = new FXMenuPane(this);
    FXMenuPane* file = menus[0];
    add_entries(file, kFileMenu, switcher, mayChange);
    new FXMenuSeparator(file);
    // Opening another disk and closing all windows are offered only when the editor owns the
    // application; as a guest in another program it leaves both out.
    if (de_owns_application()) new FXMenuCommand(file, fxqtext(107), nullptr, switcher, de_switcher::ID_OPEN_DISK);
    new FXMenuCommand(file, fxqtext(82), nullptr, this, ID_CLOSE_WINDOW);
    if (de_owns_application()) {
        new FXMenuSeparator(file);
        new FXMenuCommand(file, fxqtext(905), nullptr, switcher, de_switcher::ID_CLOSE_ALL);
    }
    FXMenuPane* edit = menus[1];
    // add_entries would drop the changing entries anyway; this test also keeps the separators
    // between them out of a menu that has only the copy group.
    if (mayChange) {
        add_entries(edit, kEditUndo, switcher, mayChange);
        new FXMenuSeparator(edit);
    }
    add_entries(edit, kEditCopy, switcher, mayChange);
    if (mayChange) {
        add_entries(edit, kEditChange, switcher, mayChange);
        new FXMenuSeparator(edit);
        add_entries(edit, kEditFiles, switcher, mayChange);
        new FXMenuSeparator(edit);
        add_entries(edit, kEditEntry, switcher, mayChange);
    }
    FXMenuPane* view = menus[2];
    // The command id carries the view's index, so view 2 sends ID_VIEW_FIRST + 2. The ids from
    // ID_VIEW_FIRST on must stay free for DE_VIEW_COUNT views.
    for (int32_t i = 0; i < DE_VIEW_COUNT; ++i)
        new FXMenuCommand(view, fxqtext(de_view_info_of(i)->menuText), nullptr, switcher, de_switcher::ID_VIEW_FIRST + i);
    new FXMenuSeparator(view);
    // These three go to the window itself, where onCmdShowBar toggles the bar and onUpdShowBar
    // sets the check mark.
    new FXMenuCommand(view, fxqtext(125), nullptr, this, ID_MAIN_TOOLBAR);
    new FXMenuCommand(view, fxqtext(89), nullptr, this, ID_ENCODING_TOOLBAR);
    new FXMenuCommand(view, fxqtext(122), nullptr, this, ID_STATUS_BAR);
    FXMenuPane* search = menus[3];
    add_entries(search, kSearch, switcher, mayChange);
    new FXMenuSeparator(search);
    add_entries(search, kGoto, switcher, mayChange);
    new FXMenuSeparator(search);
    add_entries(search, kBack, switcher, mayChange);
    FXMenuPane* help = menus[4];
    add_entries(help, kHelp, switcher, mayChange);
    new FXMenuSeparator(help);
    add_entries(help, kAbout, switcher, mayChange);
}

void fx_de_window::buildToolbar(bool mayChange) {
    for (const command_entry& e : kToolbar)
        if (!e.changes || mayChange)
            new FXButton(mainToolbar, fxqtext(e.text), de_icon(e.picture), switcher, e.id, TOOL_BUTTON, 0, 0, 0, 0, 2, 2,
                         2, 2);
    // The link button changes no data, so it is added whatever the write gate says.
    new FXButton(mainToolbar, FXWString(), de_icon("quorvel_link_old.png"), switcher, de_switcher::ID_LINK, 0x2000004, 0,
                 0, 0, 0, 2, 2, 2, 2);
}

void fx_de_window::buildEncodingChooser() {
    encodingChooser = new FXComboBox(encodingToolbar, 0, 8, switcher, de_switcher::ID_ENCODING, 0x391000, 0, 0, 0, 0, 2,
                                     2, 2, 2);
    switcher->setEncodingChooser(encodingChooser);
    // Only the encodings whose converter opened and is single-byte are offered.
    for (int32_t i = 0; i < de_encoding_count(); ++i)
        if (UConverter* c = de_converter(i); c && ucnv_getMaxCharSize(c) == 1)
            encodingChooser->appendItem(FXWString(de_encoding_display(i).c_str()));
    // When the default encoding is not known, the chooser is left without a selection and the
    // switcher is sent no encoding.
    const int32_t index = de_encoding_by_name(de_default_encoding());
    if (index < 0) return;
    const std::u16string display = de_encoding_display(index);
    encodingChooser->setText(FXWString(display.c_str()));
    // Setting the text only changes what the chooser shows, so the switcher is sent the same
    // command that a choice by the user would send. The cast is there because message data is a
    // plain void pointer.
    switcher->handle(this, FXSEL(SEL_COMMAND, de_switcher::ID_ENCODING), const_cast<char16_t*>(display.c_str()));
    // A row is not the same as an encoding's index, because skipped encodings have no row: with
    // encoding 2 left out, encoding 3 stands in row 2. A row past the end is not selected.
    if (de_encoding_position(index) < encodingChooser->getNumItems())
        encodingChooser->setCurrentItem(de_encoding_position(index));
}

void fx_de_window::create() {
    // Comes before the base create(), which creates the children that exist by then.
    buildContents();
    FXTopWindow::create();
    // The shells are windows of their own beside this one and are created separately, after the
    // window they belong to.
    for (FXToolbarShell* shell : {menubarShell, mainToolbarShell, encodingToolbarShell})
        if (shell) shell->create();
    setFocus();
    // With keepSize the window appears with the size and place it already has, and the width
    // computed below is skipped.
    if (keepSize) {
        show();
        return;
    }
    // Wide enough for the hex view's 16 bytes a row in the editor's fixed font (72 of its cells)
    // inside the switcher's sunken frame.
    const FXint extra = switcher && switcher->view() ? switcher->view()->extraWidth() : 0;
    // The frame counts both borders and both side pads. With 8-pixel cells, an extra of 20, a
    // border of 2 and no padding, the width is 20 + 576 + 4 = 600.
    const FXint frame = switcher ? 2 * switcher->getBorderWidth() + switcher->getPadLeft() + switcher->getPadRight() : 2;
    setWidth(extra + 72 * de_char_width() + frame);
    showPlaced(PLACEMENT_SCREEN);
}

// The base class goes first, so a key that it or a child handles does not close the window. The
// hex view's base reports Escape as unhandled on the press, because it yields no byte of 32 or
// more, and so Escape can get this far.
long fx_de_window::onKeyPress(FXObject* sender, FXSelector sel, void* data) {
    if (FXTopWindow::onKeyPress(sender, sel, data)) return 1;
    if (!is_close_key(static_cast<FXEvent*>(data))) return 0;
    // Sent as a close message, so the switcher is asked in onClose just as with the title bar's
    // button.
    handle(this, FXSEL(SEL_CLOSE, 0), nullptr);
    return 1;
}

// Takes the release of the same keys whose press closes the window, so that it is not handed on as
// unhandled.
long fx_de_window::onKeyRelease(FXObject* sender, FXSelector sel, void* data) {
    if (FXTopWindow::onKeyRelease(sender, sel, data)) return 1;
    return is_close_key(static_cast<FXEvent*>(data)) ? 1 : 0;
}

void fx_de_window::destroy() {
    // A window destroyed without closing (the application ending) no longer counts either.
    if (counted) {
        counted = false;
        --de_window_count;
    }
    for (FXMenuPane* pane : menus)
        if (pane) pane->destroy();
    for (FXToolbarShell* shell : {menubarShell, mainToolbarShell, encodingToolbarShell})
        if (shell) shell->destroy();
    FXTopWindow::destroy();
}

void fx_de_window::layout() {
    FXTopWindow::layout();
    if (laidOut || !switcher) return;
    // Set before the updates, since changing the label texts may lead to another layout.
    laidOut = true;
    switcher->updatePositionText();
    switcher->updateSectorText();
}

FXint fx_de_window::execute(FXuint placement) {
    create();
    showPlaced(placement);
    // The result is held while the window's resources are destroyed. When the last window closes
    // inside another program, onClose ends this loop with 1.
    const FXint result = getApp()->runModalFor(this);
    destroy();
    return result;
}

long fx_de_window::onClose(FXObject* sender, FXSelector sel, void* ptr) {
    // Returning 1 marks the message as handled, so a refused close leaves the window open and
    // counted.
    if (switcher && !switcher->mayClose()) return 1;
    // The selector is rebuilt because the menu's Close arrives as SEL_COMMAND, while the base
    // handler is to see a close.
    const long result = FXTopWindow::onClose(sender, FXSEL(SEL_CLOSE, 0), ptr);
    // The count goes down first and is then tested: from 2 to 1 the loop runs on, from 1 to 0 it
    // ends unless a dialog is open. An uncounted window skips the decrement.
    if (counted && --de_window_count == 0 && de_open_dialog_count == 0) {
        // Leaving the editor: the whole application when the editor owns it, else this loop only.
        if (de_owns_application()) getApp()->stop(0);
        else getApp()->stopModal(this, 1);
    }
    counted = false;
    return result;
}

// A docked bar is shown or hidden itself; a floating one through its shell, since hiding only the
// bar would leave an empty frame on the screen. Any id other than the two tool bars gives the
// status bar, and the result is null before the contents are built.
FXWindow* fx_de_window::barWindow(FXuint id) const {
    switch (id) {
    case ID_MAIN_TOOLBAR:
        return mainToolbar && !mainToolbar->isDocked() ? static_cast<FXWindow*>(mainToolbarShell) : mainToolbar;
    case ID_ENCODING_TOOLBAR:
        return encodingToolbar && !encodingToolbar->isDocked() ? static_cast<FXWindow*>(encodingToolbarShell)
                                                                 : encodingToolbar;
    default: return statusBar;
    }
}

long fx_de_window::onCmdShowBar(FXObject*, FXSelector sel, void*) {
    FXWindow* bar = barWindow(FXSELID(sel));
    if (!bar) return 1;
    if (bar->shown()) bar->hide();
    else bar->show();
    // Lays the window out again, so the view takes the space of a hidden bar or gives it back.
    recalc();
    return 1;
}

long fx_de_window::onUpdShowBar(FXObject* sender, FXSelector sel, void*) {
    FXWindow* bar = barWindow(FXSELID(sel));
    // The answer goes back to the menu entry that asked; a bar that does not exist counts as
    // hidden.
    sender->handle(this, FXSEL(SEL_COMMAND, bar && bar->shown() ? FXWindow::ID_CHECK : FXWindow::ID_UNCHECK), nullptr);
    return 1;
}
