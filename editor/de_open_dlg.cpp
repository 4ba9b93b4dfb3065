/*
 * Lets the user choose a disk or an area on a map and opens an editor window over it. The map
 * shows the browser's items; the browser's change notices set the disk, first sector and sector
 * count, which the open command hands to a new window. A count of open dialogs shared with the
 * rest of the editor tells, together with the window count, whether a cancel ends the application.
 */
#include "editor/de_open_dlg.h"

#include "disks/engine/da.h"
#include "editor/de_dialogs.h"
#include "editor/de_specimen.h"
#include "editor/de_switcher_dialogs.h"
#include "editor/fx_de_window.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXVerticalFrame.h"
#include "toolkit/fxplacement.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQDaGraphView.h"
#include "widgets/fxqtext.h"

namespace {

constexpr int TEXT_TITLE = 999;
constexpr int TEXT_LABEL = 164;
constexpr int TEXT_OK = 106;
constexpr int TEXT_CANCEL = 80;
constexpr int TEXT_HELP = 97;
constexpr FXuint BUTTON_OPTIONS = 0x106000;

} // namespace

FXDEFMAP(de_open_dlg) de_open_dlgMap[] = {
    FXMAPFUNC(SEL_CLOSE, 0, de_open_dlg::onCmdCancel),
    FXMAPFUNC(SEL_COMMAND, de_open_dlg::ID_CANCEL_OPEN, de_open_dlg::onCmdCancel),
    FXMAPFUNC(SEL_COMMAND, de_open_dlg::ID_OPEN, de_open_dlg::onCmdOpen),
    FXMAPFUNC(SEL_DOUBLECLICKED, de_open_dlg::ID_MAP, de_open_dlg::onCmdOpen),
    FXMAPFUNC(SEL_COMMAND, de_open_dlg::ID_HELP_OPEN, de_open_dlg::onCmdHelp),
    FXMAPFUNC(SEL_CHANGED, de_open_dlg::ID_BROWSER, de_open_dlg::onBrowserChanged),
};

FXIMPLEMENT(de_open_dlg, FXDialogBox, de_open_dlgMap, ARRAYNUMBER(de_open_dlgMap))

de_open_dlg::de_open_dlg(FXApp* a) : FXDialogBox(a, FXWString(), 0xb20100, 0, 0, 600, 0) {
    setMiniIcon(de_icon("main16.png", 8));
    build();
}

de_open_dlg::de_open_dlg(FXWindow* owner) : FXDialogBox(owner, FXWString(), 0x320100, 0, 0, 600, 0) {
    build();
}

de_open_dlg::~de_open_dlg() {
    // Only a dialog that was not hidden before is still in the count; hide() has already taken off
    // the others.
    if (counted) --de_open_dialog_count;
    // The map is a view of the browser: it goes first.
    delete map;
    map = nullptr;
    delete browser;
}

void de_open_dlg::build() {
    // The dialog counts from its construction, not from when it is shown, until it is first hidden
    // or destroyed.
    ++de_open_dialog_count;
    counted = true;
    setTitle(fxqformat(TEXT_TITLE, {icu::Formattable(de_caption(false))}));
    auto* frame = new FXVerticalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
    new FXLabel(frame, fxqtext(TEXT_LABEL), nullptr, 0x108400);
    mapFrame = new FXVerticalFrame(frame, 0x3c00, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    // The browser comes before the map, which takes it in its constructor.
    browser = new FXQDaBrowser(getApp(), this, ID_BROWSER);
    browser->setSelectMode(1);
    map = new FXQDaGraphView(mapFrame, browser, LAYOUT_FILL_X | LAYOUT_FILL_Y);
    map->setTarget(this);
    map->setSelector(ID_MAP);
    auto* buttons = new FXHorizontalFrame(frame, PACK_UNIFORM_WIDTH | LAYOUT_BOTTOM | LAYOUT_RIGHT, 0, 0, 0, 0, 4, 4, 4,
                                          4, 4, 4);
    okButton = new FXButton(buttons, fxqtext(TEXT_OK), nullptr, this, ID_OPEN, BUTTON_OPTIONS | BUTTON_DEFAULT, 0, 0, 0,
                            0, 30, 30, 2, 2);
    new FXButton(buttons, fxqtext(TEXT_CANCEL), nullptr, this, ID_CANCEL_OPEN, BUTTON_OPTIONS, 0, 0, 0, 0, 30, 30, 2, 2);
    new FXButton(buttons, fxqtext(TEXT_HELP), nullptr, this, ID_HELP_OPEN, BUTTON_OPTIONS, 0, 0, 0, 0, 30, 30, 2, 2);
    // Sends itself a notice without an item: the range stays empty and only the OK button is set,
    // to match the selection at the start.
    handle(this, FXSEL(SEL_CHANGED, ID_BROWSER), nullptr);
}

FXint de_open_dlg::getDefaultHeight(FXint w) {
    // The map may ask for any height, but the dialog's default stays at 350 or less.
    return std::min<FXint>(FXDialogBox::getDefaultHeight(w), 350);
}

void de_open_dlg::create() {
    getApp()->refresh();
    FXDialogBox::create();
}

void de_open_dlg::hide() {
    FXDialogBox::hide();
    // The flag makes a second hide, or the destructor after a hide, leave the count alone.
    if (counted) {
        counted = false;
        --de_open_dialog_count;
    }
}

long de_open_dlg::onCmdCancel(FXObject*, FXSelector, void*) {
    // Hiding comes first because it lowers the dialog count; otherwise the last dialog would still
    // see itself in the test below and the application would not stop.
    hide();
    destroy();
    // Nothing left of the editor: leave it.
    if (de_window_count == 0 && de_open_dialog_count == 0) {
        // An application that belongs to a host goes on running.
        if (de_owns_application()) getApp()->stop(0);
    }
    return 1;
}

long de_open_dlg::onCmdOpen(FXObject*, FXSelector, void*) {
    // A double click on the map arrives here without passing the OK button, so the range is
    // checked again. With nothing to open, the dialog stays up.
    if (!diskId || !sectorCount) return 1;
    hide();
    opened = new fx_de_window(getApp(), diskId, firstSector, sectorCount, firstSector, 0, 0xfe0000, 0, 0, 0, 400);
    opened->setRegistrySection(FXWString("MAIN"));
    opened->create();
    return 1;
}

long de_open_dlg::onCmdHelp(FXObject*, FXSelector, void*) {
    de_show_help(this, 1);
    return 1;
}

long de_open_dlg::onBrowserChanged(FXObject*, FXSelector, void* ptr) {
    const auto* item = static_cast<const FXQDaBrowserItem*>(ptr);
    // A notice about an item that is no longer selected leaves the last range as it is.
    if (item && browser->isSelected(item)) {
        if (item->getKind() == DAITEM_DISK) {
            // Every area of the disk shows as chosen with it; added without notices, so that the
            // range stays the whole disk's.
            std::unique_ptr<FXQBrowser::iterator> it(browser->createIterator(item));
            for (; it && it->isValid(); it->next()) browser->getSelected().append(it->getItem(), FALSE);
            diskId = uint32_t(item->getDiskId());
            // The disk is selected first, since the query for its last sector names no disk.
            // Sectors count from 0, so a last sector of 999 makes 1000.
            da_execute(DA_DISK_ID, diskId);
            firstSector = 0;
            sectorCount = da_query(DA_DISK_LAST_SECTOR) + 1;
        } else if (const auto* holder = dynamic_cast<const FXQDaHolder*>(item)) {
            diskId = uint32_t(holder->getDiskId());
            // An area without a known start or size gets 0, and a count of 0 makes onCmdOpen
            // refuse it. An item that is neither a disk nor a holder leaves the range unchanged.
            firstSector = holder->getFirstSector().value_or(0);
            sectorCount = holder->getSizeSectors().value_or(0);
        }
    }
    // The button does not exist yet while build() makes the browser and the map, so a notice that
    // early must not touch it.
    if (okButton) {
        if (browser && browser->getSelected().count() > 0) okButton->enable();
        else okButton->disable();
    }
    return 0;
}

de_open_dlg* de_open_disk(FXApp* app) {
    auto* dialog = new de_open_dlg(app);
    dialog->create();
    dialog->showPlaced(PLACEMENT_SCREEN);
    return dialog;
}
