#include "widgets/FXQDaBrowser.h"

#include "disks/engine/da_codes.h"
#include "disks/engine/schedule_text.h"
#include "files/formatting.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXRegistry.h"
#include "widgets/FXQDaApp.h"
#include "widgets/FXQDaEngine.h"
#include "widgets/FXQDaPictures.h"

#include <memory>

FXDEFMAP(FXQDaBrowser)
FXQDaBrowserMap[] = {
    FXMAPFUNC(SEL_CHANGED, 0, FXQDaBrowser::onChangedItem),
    FXMAPFUNCS(SEL_UPDATE, FXQDaBrowser::ID_DAOP_DISK_OR_FREE, FXQDaBrowser::ID_DAOP_ORIGINAL_PLACE,
               FXQDaBrowser::onUpdOperation),
    FXMAPFUNCS(SEL_COMMAND, FXQDaBrowser::ID_DAOP_DISK, FXQDaBrowser::ID_DAOP_LAST_PLAIN, FXQDaBrowser::onCmdOperation),
    FXMAPFUNCS(SEL_UPDATE, FXQDaBrowser::ID_UNDO, FXQDaBrowser::ID_REFRESH_ALL, FXQDaBrowser::onUpdUndoRedo),
    FXMAPFUNCS(SEL_COMMAND, FXQDaBrowser::ID_UNDO, FXQDaBrowser::ID_REDO_ALL, FXQDaBrowser::onCmdUndoRedo),
    FXMAPFUNC(SEL_COMMAND, FXQDaBrowser::ID_UNDO_LIST, FXQDaBrowser::onCmdOperation),
    FXMAPFUNC(SEL_COMMAND, FXQDaBrowser::ID_REFRESH_ALL, FXQDaBrowser::onCmdRefreshAll),
};

FXIMPLEMENT(FXQDaBrowser, FXQBrowser, FXQDaBrowserMap, ARRAYNUMBER(FXQDaBrowserMap))

namespace {

struct ColorSetting {
    const char16_t* key;
    FXColor fallback;
};
constexpr ColorSetting COLOR_SETTINGS[4] = {
    {u"COLOR_PRIMARY", 0xff00ccff},
    {u"COLOR_LOGICAL", 0xffcc6666},
    {u"COLOR_UNALLOC", 0xff33cc66},
    {u"COLOR_UNSUPPORTED", 0xff666666},
};

FXColor colors[4] = {0xff00ccff, 0xffcc6666, 0xff33cc66, 0xff666666};
FXIcon* icons[FXQDaBrowser::ICON_COUNT] = {};
int liveBrowsers = 0;

// Three frames stacked (normal, shaded, sunken), drawn opaque; the large computers have one frame.
constexpr FXuint ICON_OPTIONS = 0x210;
constexpr FXuint SINGLE_FRAME_OPTIONS = 0x10;
constexpr FXColor ICON_TRANSPARENT = 0xff000000;

// More holders than any disk has: a walk that goes on longer has an engine that never says "end".
constexpr int MAX_HOLDERS_WALKED = 1 << 20;

constexpr int FS_KIND_ORDER[8] = {0, 5, 6, 4, 3, 2, 1, 7};

// An opaque colour is above the largest signed number: read as a signed one it would always fall
// back to the default. The setting may be written either way ("4279383126", "0xff123456" or
// "-15584170").
FXColor colorSetting(FXRegistry* settings, const ColorSetting& setting) {
    if (!settings) return setting.fallback;
    const FXWString section(u"SETTINGS"), key(setting.key);
    const FXuint value = settings->readUnsignedEntry(section, key, setting.fallback);
    if (value != setting.fallback) return value;
    return FXColor(settings->readIntEntry(section, key, FXint(setting.fallback)));
}

const FXQDaBrowserItem* daItem(const FXQBrowserItem* item) {
    return dynamic_cast<const FXQDaBrowserItem*>(item);
}

std::pair<uint64_t, uint64_t> diskKey(const FXQDaBrowserItem* disk) {
    return {disk->getComputerId(), disk->getDiskId()};
}

bool isDisk(const FXQDaBrowserItem* item) {
    return item && item->kind() == DAITEM_DISK;
}

FXWString column(const FXQDaBrowserItem* item, int n) {
    FXWString text;
    item->getText(n, text);
    return text;
}

} // namespace

// ---- construction ----

FXQDaBrowser::FXQDaBrowser() : FXQBrowser(nullptr) {}

FXQDaBrowser::FXQDaBrowser(FXApp* application, FXObject* object, FXSelector id)
    : FXQBrowser(application), rootComputer(std::make_unique<FXQDaComputer>()), counted(true) {
    setTarget(object, id);
    selectMode = SELECT_MODIFIERS;
    rootItem = rootComputer->copy();
    if (++liveBrowsers == 1)
        for (int i = 0; i < 4; ++i) colors[i] = colorSetting(app ? app->getRegistry() : nullptr, COLOR_SETTINGS[i]);
}

// The icons belong to the application's picture cache; once no browser is left they are handed
// back and forgotten, so a later browser (perhaps of another application) asks its own.
FXQDaBrowser::~FXQDaBrowser() {
    if (!counted || --liveBrowsers > 0) return;
    for (FXIcon*& icon : icons) {
        if (icon && app) app->deleteImage(icon);
        icon = nullptr;
    }
}

const int* FXQDaBrowser::fsKindOrder() {
    return FS_KIND_ORDER;
}

// ---- document operations ----

FXQBrowser::iterator* FXQDaBrowser::createIterator(const FXQBrowserItem* folder) {
    const FXQDaBrowserItem* start = folder ? daItem(folder) : rootComputer.get();
    if (!start) return nullptr;
    return new FXQDaBrowserIterator(this, start);
}

FXbool FXQDaBrowser::isEnabled(const FXQBrowserItem* item) const {
    if (!FXQBrowser::isEnabled(item)) return FALSE;
    return item && disabledKinds.count(item->kind()) == 0;
}

void FXQDaBrowser::changed(FXuint code) {
    pendingParameters.reset();
    if (code & CHANGED_DISK_DATA) {
        // Every copy the browser keeps reads the engine again when next shown.
        auto drop = [](const FXQBrowserItem* item) {
            if (const FXQDaBrowserItem* da = daItem(item)) da->invalidate();
        };
        drop(currentItem);
        drop(rootItem);
        for (ItemList* list : {&selected, &disabled, &checked})
            for (auto& entry : list->entries()) drop(entry.get());
    }
    FXQBrowser::changed(code);
}

int FXQDaBrowser::toggleCheck(const FXQBrowserItem* item, FXuint state, FXbool notify) {
    std::unique_ptr<FXQBrowserItem> hold;
    item = stable(item, hold);
    const FXQDaBrowserItem* disk = isDisk(daItem(item)) ? daItem(item) : nullptr;
    // The mark is in place before the notices go out, so a listener already reads the whole disk.
    if (disk && !isChecked(item)) wholeDisks.insert(diskKey(disk));
    FXLiveRef<FXQBrowser> alive(this);
    const int acted = FXQBrowser::toggleCheck(item, state, notify);
    if (alive.get() && disk && !isChecked(item)) wholeDisks.erase(diskKey(disk));
    return acted;
}

void FXQDaBrowser::checkItem(const FXQBrowserItem* item, DiskCheck how) {
    if (!item) return;
    std::unique_ptr<FXQBrowserItem> hold;
    item = stable(item, hold);
    const bool added = checked.append(item, FALSE);
    const FXQDaBrowserItem* disk = isDisk(daItem(item)) ? daItem(item) : nullptr;
    // A disk checked whole stays whole when its holders, all checked now, check it again.
    if (disk && how == DISK_CHECKED_WHOLE) wholeDisks.insert(diskKey(disk));
    if (disk && added && how != DISK_CHECKED_WHOLE) wholeDisks.erase(diskKey(disk));
    changed(CHANGED_CHECKED);
}

void FXQDaBrowser::uncheckItem(const FXQBrowserItem* item) {
    if (!item) return;
    std::unique_ptr<FXQBrowserItem> hold;
    item = stable(item, hold);
    checked.remove(item, FALSE);
    if (const FXQDaBrowserItem* da = daItem(item); isDisk(da)) wholeDisks.erase(diskKey(da));
    changed(CHANGED_CHECKED);
}

FXQDaBrowser::DiskCheck FXQDaBrowser::diskCheckKind(const FXQBrowserItem* item) const {
    const FXQDaBrowserItem* disk = daItem(item);
    if (!isDisk(disk) || !isChecked(disk)) return DISK_NOT_CHECKED;
    return wholeDisks.count(diskKey(disk)) ? DISK_CHECKED_WHOLE : DISK_CHECKED_BY_HOLDERS;
}

void FXQDaBrowser::setKindEnabled(int kind, FXbool disabled, FXbool notify) {
    const int last = kind == DAITEM_HOLDER ? DAITEM_LOGICAL : kind;
    for (int k = kind; k <= last; ++k) {
        if (disabled)
            disabledKinds.insert(k);
        else
            disabledKinds.erase(k);
    }
    if (notify) changed(CHANGED_ENABLED);
}

void FXQDaBrowser::setAllKindsEnabled(FXbool disabled, FXbool notify) {
    this->disabled.clear(FALSE);
    for (int kind : {DAITEM_COMPUTER, DAITEM_DISK, DAITEM_EXTENDED, DAITEM_HOLDER})
        setKindEnabled(kind, disabled, notify);
}

void FXQDaBrowser::selectEngineCurrent() {
    std::unique_ptr<FXQDaBrowserItem> item(FXQDaBrowserItem::createForCurrent());
    if (item) selectItem(item.get(), 0, FALSE);
}

long FXQDaBrowser::onChangedItem(FXObject*, FXSelector, void* data) {
    const auto* item = static_cast<const FXQBrowserItem*>(data);
    if (currentItem && item && item->equals(currentItem) == 1) return 1;
    std::unique_ptr<FXQBrowserItem> hold;
    item = stable(item, hold);
    FXLiveRef<FXQBrowser> alive(this);
    setCurrentItem(item, TRUE);
    if (alive.get() && item && (selectMode & (SELECT_SINGLE | SELECT_MODIFIERS))) selected.append(item, TRUE);
    return 1;
}

// ---- shared look ----

void FXQDaBrowser::setColor(int index, FXColor color) {
    if (index < 0 || index > 3 || colors[index] == color) return;
    colors[index] = color;
    notifyAllBrowsers(CHANGED_COLORS);
}

FXColor FXQDaBrowser::getColor(int index) {
    return index >= 0 && index <= 3 ? colors[index] : 0;
}

FXIcon* FXQDaBrowser::getIcon(int index) const {
    if (index < 0 || index >= ICON_COUNT) return nullptr;
    if (icons[index] || !app) return icons[index];
    // A missing picture gives no icon, so the views draw none (rather than an empty one).
    const FXQPicture picture = daBrowserIconPicture(index);
    if (!picture.bytes) return nullptr;
    const bool single = index == 1 || index == 2; // the large computers have one frame
    icons[index] = app->createIcon(picture.bytes, FXuint(picture.size), single ? SINGLE_FRAME_OPTIONS : ICON_OPTIONS,
                                   ICON_TRANSPARENT);
    return icons[index];
}

FXIcon* FXQDaBrowser::getItemIcon(const FXQBrowserItem* item, int variant) const {
    const FXQDaBrowserItem* da = daItem(item);
    if (!da || variant < 0 || variant > 2) return nullptr;
    da->load();
    const FXuint flags = da->getFlags();
    int base;
    switch (da->kind()) {
    case DAITEM_COMPUTER: base = 0; break;
    case DAITEM_DISK: base = 3; break;
    case DAITEM_EXTENDED: base = 24; break;
    case DAITEM_FREE: base = 21; break;
    case DAITEM_PRIMARY: base = (flags & DAFLAG_HIDDEN) ? 12 : (flags & DAFLAG_ACTIVE) ? 9 : 6; break;
    default: base = (flags & DAFLAG_HIDDEN) ? 18 : 15; break;
    }
    return getIcon(base + variant);
}

FXColor FXQDaBrowser::getItemColor(const FXQBrowserItem* item) const {
    switch (item ? item->kind() : 0) {
    case DAITEM_PRIMARY: return colors[DACOLOR_PRIMARY];
    case DAITEM_LOGICAL: return colors[DACOLOR_LOGICAL];
    case DAITEM_FREE: return colors[DACOLOR_UNALLOC];
    default: return colors[DACOLOR_UNSUPPORTED];
    }
}

FXWindow* FXQDaBrowser::getDialogOwner() const {
    auto* application = dynamic_cast<FXQDaApp*>(app);
    return application ? application->getDialogOwner() : nullptr;
}

// ---- names and descriptions ----

FXWString FXQDaBrowser::getItemName(const FXQBrowserItem* item) const {
    const FXQDaBrowserItem* da = daItem(item);
    if (!da) return FXWString();
    switch (da->kind()) {
    case DAITEM_COMPUTER:
        return catalogueText(938);
    case DAITEM_DISK: {
        icu::Formattable argument(column(da, DACOL_DISK_NUMBER));
        return format_message(catalogueText(328), &argument, 1);
    }
    case DAITEM_PRIMARY:
    case DAITEM_LOGICAL: {
        const auto* holder = static_cast<const FXQDaHolder*>(da);
        holder->load();
        FXWString name = holder->getLabel();
        if (name.isEmpty()) name = column(da, DACOL_FS_NAME);
        auto* application = dynamic_cast<FXQDaApp*>(app);
        if (application && !(holder->getFlags() & DAFLAG_GONE) && holder->getPartitionId()) {
            const FXWString letter = application->describePartition(uint32_t(holder->getPartitionId()), true);
            if (!letter.isEmpty()) name += FXWString(u" (") + letter + FXWString(u")");
        }
        return name;
    }
    default:
        if (const auto* holder = dynamic_cast<const FXQDaHolder*>(da))
            return holder->shownName((getSelectMode() & SELECT_CHECKS) != 0);
        return column(da, DACOL_NAME);
    }
}

// "on" and "in use as" are followed by a blank: the catalogue's words carry none of their own.
FXWString FXQDaBrowser::getItemDescription(const FXQBrowserItem* item) const {
    const FXQDaBrowserItem* da = daItem(item);
    if (!da) return FXWString();
    const FXWString blank(u" ");
    switch (da->kind()) {
    case DAITEM_DISK:
        return column(da, DACOL_MODEL) + blank + catalogueText(307) + blank + column(da, DACOL_DISK_SIZE);
    case DAITEM_FREE:
        da->load();
        return column(da, DACOL_NAME) + blank + catalogueText(307) + blank + column(da, DACOL_SIZE);
    case DAITEM_PRIMARY:
    case DAITEM_LOGICAL: {
        da->load();
        FXWString text = column(da, DACOL_NAME);
        if (da->getFlags() & DAFLAG_FS_IN_USE) text += blank + catalogueText(308) + blank + column(da, DACOL_USED);
        return text + blank + catalogueText(307) + blank + column(da, DACOL_SIZE);
    }
    default:
        return getItemName(item);
    }
}

// ---- iterator ----

FXQDaBrowserIterator::FXQDaBrowserIterator(FXQDaBrowser* owner, const FXQDaBrowserItem* folder)
    : browser(owner), folderItem(static_cast<FXQDaBrowserItem*>(folder->copy())) {
    next();
}

FXQDaBrowserIterator::~FXQDaBrowserIterator() = default;

void FXQDaBrowserIterator::next() {
    if (ended) return;
    std::unique_ptr<FXQDaBrowserItem> previous = std::move(currentChild);
    switch (folderItem->kind()) {
    case DAITEM_COMPUTER:
        stepOverDisks();
        break;
    case DAITEM_DISK:
    case DAITEM_EXTENDED:
        stepOverHolders(previous.get());
        break;
    default:
        cursor = 0;
        break;
    }
    // Once past the end the walk stays there (the engine's "first" would start it again).
    if (!currentChild) {
        cursor = 0;
        ended = true;
    }
    FXQDaBrowser* owner = browser.get();
    if (isValid() && owner && owner->getTarget())
        owner->getTarget()->handle(owner, FXSEL(SEL_VERIFY, owner->getSelector()), currentChild.get());
}

void FXQDaBrowserIterator::stepOverDisks() {
    // The holder is saved too: selecting another disk drops it, and restoring the disk alone would
    // not bring it back.
    FXQDaEngineBracket bracket{DA_COMPUTER_ID, DA_DISK_ID, DA_ORDER_DISK_ID, DA_HOLDER};
    daExecute(DA_COMPUTER_ID, folderItem->getComputerId());
    daExecute(DA_DISK_ID, cursor);
    // A disk that went away since the last step cannot say where the walk stood.
    if (cursor != 0 && daQueryChecked(DA_DISK_ID) != cursor) return;
    daExecute(DA_NEXT_DISK, 0);
    const std::optional<uint64_t> disk = daQueryChecked(DA_DISK_ID);
    if (!disk || *disk == 0 || *disk == cursor) return;
    currentChild = std::make_unique<FXQDaDisk>(folderItem.get());
    cursor = *disk;
}

void FXQDaBrowserIterator::stepOverHolders(const FXQDaBrowserItem* previous) {
    const uint64_t diskId = folderItem->getDiskId();
    if (diskId == 0) return;
    FXQDaEngineBracket bracket{DA_COMPUTER_ID, DA_DISK_ID, DA_ORDER_DISK_ID, DA_HOLDER};
    if (previous) {
        // The walk goes on from the previous child; when the engine cannot find it by its ids (they
        // could not be read), from the holder object it stood on, which the engine takes only while
        // it is still in its model. Otherwise the walk ends rather than start again from the first.
        previous->selectInEngine();
        if (daQuery(DA_HOLDER) == 0) daExecute(DA_HOLDER, cursor);
        if (daQuery(DA_HOLDER) == 0 || daQueryChecked(DA_DISK_ID) != diskId) return;
        daExecute(DA_ORDER_DISK_ID, diskId);
    } else {
        daExecute(DA_COMPUTER_ID, folderItem->getComputerId());
        daExecute(DA_DISK_ID, diskId);
        if (daQueryChecked(DA_DISK_ID) != diskId) return;
        daExecute(DA_ORDER_DISK_ID, diskId);
        daExecute(DA_HOLDER, 0);
    }
    for (int n = 0; n < MAX_HOLDERS_WALKED; ++n) {
        daExecute(DA_NEXT_IN_ORDER, 0);
        const uint64_t holder = daQuery(DA_HOLDER);
        if (holder == 0 || holder == cursor) return;
        if (daQueryFlag(DA_IS_TABLE)) continue;
        currentChild = std::make_unique<FXQDaHolder>(folderItem.get());
        cursor = holder;
        return;
    }
}
