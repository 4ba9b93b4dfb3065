/*
 * Shows pictures beside a text and a disk map, and turns a click or an opening key on a map tile
 * into a sector range for a modal editor. Both inputs end in onClickedDisk, which asks
 * viewerRangeFor for the range and gives up before changing anything when there is none. Otherwise
 * it takes the engine hooks away and hides the dialog, runs the editor, and undoes the two in
 * reverse. The map draws on a document that must exist before it and outlive it.
 */
#include "wiper/DAViewer.h"

#include "disks/engine/da.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXVerticalFrame.h"
#include "toolkit/fxplacement.h"
#include "widgets/FXQBrowserView.h"
#include "widgets/FXQDaApp.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQDaBrowserItem.h"
#include "widgets/FXQDaGraphView.h"
#include "widgets/FXQTextView.h"
#include "widgets/fxqtext.h"
#include "wiper/wiper_de_window.h"

#include <memory>

FXDEFMAP(DAViewer) DAViewerMap[] = {
    FXMAPFUNC(SEL_CLICKED, DAViewer::ID_DISK_MAP, DAViewer::onClickedDisk),
    FXMAPFUNC(SEL_KEYPRESS, 0, DAViewer::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, DAViewer::onKeyRelease),
};
FXIMPLEMENT(DAViewer, FXDialogBox, DAViewerMap, ARRAYNUMBER(DAViewerMap))

namespace {

constexpr FXint EDITOR_HEIGHT = 450;
constexpr FXuint EDITOR_OPTIONS = 0xFE0000;
constexpr FXuint KEY_SPACE_CODE = 0x20;
constexpr FXuint KEY_RETURN_CODE = 0xFF0D;
constexpr FXuint KEY_KP_ENTER_CODE = 0xFF8D;

// A held Shift, Control or Alt disqualifies the key, so Alt+Space or Shift+Return goes on to the
// dialog's usual handling; a null event opens nothing.
bool is_open_key(const FXEvent* event) {
    if (!event || (event->state & (SHIFTMASK | CONTROLMASK | ALTMASK))) return false;
    const FXuint code = FXuint(event->code);
    return code == KEY_SPACE_CODE || code == KEY_RETURN_CODE || code == KEY_KP_ENTER_CODE;
}


// The disk's last sector, read with the engine's current disk put back afterwards.
bool disk_sector_count(uint32_t diskId, uint64_t& count) {
    da_execute(DA_PUSH, DA_PUSH_MARKER);
    da_execute(DA_PUSH, DA_DISK_ID);
    da_execute(DA_DISK_ID, diskId);
    // Selecting a disk can fail, which shows only by reading the current disk back; count then
    // stays as it was, and the pop below runs either way.
    const bool selected = da_query(DA_DISK_ID) == diskId;
    // Sectors are numbered from 0: a last sector of 999 means 1000 sectors. The highest 64-bit
    // value would wrap to 0, which viewerRangeFor turns down.
    if (selected) count = da_query(DA_DISK_LAST_SECTOR) + 1;
    da_execute(DA_POP, DA_PUSH_MARKER);
    return selected;
}

} // namespace

// The range is usable only after true: a null item leaves it untouched, but a later failure can
// leave it reset with the disk id filled in.
bool viewerRangeFor(const FXQDaBrowserItem* item, viewer_range& range) {
    if (!item) return false;
    const int kind = item->getKind();
    range = viewer_range{};
    range.disk_id = uint32_t(item->getDiskId());
    if (kind == DAITEM_DISK) {
        range.first = 0;
        return disk_sector_count(range.disk_id, range.count) && range.count > 0;
    }
    if (kind < DAITEM_HOLDER) return false;
    auto* holder = dynamic_cast<const FXQDaHolder*>(item);
    // Presence is tested here, not value: a holder starting at sector 0 passes, and one with a
    // size of 0 is turned down by the count check at the end.
    if (!holder || !holder->getFirstSector() || !holder->getSizeSectors()) return false;
    range.first = *holder->getFirstSector();
    range.count = *holder->getSizeSectors();
    return range.count > 0;
}

DAViewer::DAViewer(FXWindow* owner)
    : FXDialogBox(owner, fxqtext(331), 0x320300, 0, 0, 0, 0, 10, 10, 10, 10, 4, 4) {
    auto* columns = new FXHorizontalFrame(this, 0x800, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    picturePanel = new FXVerticalFrame(columns, FRAME_LINE | 0x3C00, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
    for (const char* name : {"banner.png", "quorvel.png"})
        new FXLabel(picturePanel, FXWString(), fxqNamedIcon(getApp(), name), 0, 0, 0, 0, 0, 2, 2, 2, 2);
    auto* right = new FXVerticalFrame(columns, 0x900, 0, 0, 400, 0, 0, 0, 0, 0, 4, 4);
    auto* text = new FXQTextView(right, nullptr, 0, 0x100400);
    text->setText(fxqtext(330));
    auto* mapFrame = new FXVerticalFrame(right, 0x8C00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    document = new FXQDaBrowser(getApp(), this, ID_DOCUMENT);
    document->setSelectMode(1);
    diskMap = new FXQDaGraphView(mapFrame, document, 0xC00);
    diskMap->setTarget(this);
    diskMap->setSelector(ID_DISK_MAP);
    new FXButton(right, fxqtext(91), nullptr, this, ID_ACCEPT, 0x4106004, 0, 0, 0, 0, 25, 25, 2, 2);
}

DAViewer::~DAViewer() {
    // The map is a view of the document: it goes first.
    delete diskMap;
    diskMap = nullptr;
    delete document;
    document = nullptr;
}

void DAViewer::setPanelBackColor(FXColor color) {
    picturePanel->setBackColor(color);
    // A label paints its own background, so colouring the panel alone would leave the pictures in
    // boxes of the old colour.
    for (FXWindow* child = picturePanel->getFirst(); child; child = child->getNext())
        child->setBackColor(color);
}

long DAViewer::onClickedDisk(FXObject*, FXSelector, void* data) {
    auto* mapItem = static_cast<FXQBrowserViewItem*>(data);
    if (!mapItem) return 0;
    viewer_range range;
    // A map item that stands for some other kind of browser item casts to null, which
    // viewerRangeFor answers with false.
    if (!viewerRangeFor(dynamic_cast<const FXQDaBrowserItem*>(mapItem->getBrowserItem()), range)) return 0;
    // The editor's own engine work must not reach the run's progress handling.
    auto* app = dynamic_cast<FXQDaApp*>(getApp());
    if (app) app->removeEngineHooks();
    hide();
    runEditor(range);
    show();
    if (app) app->installEngineHooks();
    return 0;
}

long DAViewer::onKeyPress(FXObject* sender, FXSelector sel, void* data) {
    auto* event = static_cast<FXEvent*>(data);
    FXQBrowserViewItem* tile = diskMap ? diskMap->getCurrentItem() : nullptr;
    if (tile && diskMap->hasFocus() && is_open_key(event)) {
        // The tile travels as the message data, as in a real click. The key counts as handled even
        // when the tile has no range, so it cannot go on to press the default button.
        onClickedDisk(diskMap, FXSEL(SEL_CLICKED, ID_DISK_MAP), tile);
        return 1;
    }
    return FXDialogBox::onKeyPress(sender, sel, data);
}

long DAViewer::onKeyRelease(FXObject* sender, FXSelector sel, void* data) {
    auto* event = static_cast<FXEvent*>(data);
    // The release is swallowed under the same test as the press, so the base dialog does not get
    // half of a keystroke.
    if (diskMap && diskMap->hasFocus() && diskMap->getCurrentItem() && is_open_key(event)) return 1;
    return FXDialogBox::onKeyRelease(sender, sel, data);
}

void DAViewer::runEditor(const viewer_range& range) {
    // The editor is destroyed on return, before onClickedDisk puts the hooks back, so its teardown
    // runs without them too.
    std::unique_ptr<wiper_de_window> editor(new wiper_de_window(this, range.disk_id, range.first, range.count,
                                                                range.first, 0, EDITOR_OPTIONS, 0, 0, 0,
                                                                EDITOR_HEIGHT));
    editor->execute(PLACEMENT_SCREEN);
}
