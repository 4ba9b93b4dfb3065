// The wipe wizard's construction and pages; the order of the pages, the check marks and the
// queueing are in FXWiperWizardSteps.cpp.
#include "wiper/FXWiperWizard.h"

#include "toolkit/FXButton.h"
#include "toolkit/FXFont.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQWizardDaItems.h"
#include "widgets/FXQWizardItem.h"
#include "widgets/FXQWizardSubitem.h"
#include "widgets/fxqtext.h"
#include "wipe/w_algorithm.h"
#include "wipe/w_container.h"

FXDEFMAP(FXWiperWizard) FXWiperWizardMap[] = {
    FXMAPFUNC(SEL_CHANGED, FXWiperWizard::ID_DISK_BROWSER, FXWiperWizard::onDiskBrowserChanged),
};

FXIMPLEMENT(FXWiperWizard, FXQWizardDialog, FXWiperWizardMap, ARRAYNUMBER(FXWiperWizardMap))

namespace {

constexpr FXuint TEXT_VIEW_OPTIONS = 0x300400;
constexpr FXColor BANNER_COLOR = 0xFFCC6633;

FXQWizardBaseItem* textViewItem(FXQWizardBaseItem* prev, int text, FXuint opts = TEXT_VIEW_OPTIONS) {
    auto* item = new FXQWizardHorizontalItem(prev, nullptr, FXWString());
    item->addSubitem(new FXQWizardTextView(fxqtext(text), opts));
    return item;
}

} // namespace

FXQWizardPageInfo FXWiperWizard::pageInfo(FXint id, int titleText, int descriptionText, FXuint flags, FXQWizardBaseItem* items) {
    FXQWizardPageInfo info;
    info.id = id;
    if (titleText) info.title = fxqtext(titleText);
    if (descriptionText) info.description = fxqtext(descriptionText);
    info.flags = flags;
    if (flags & WIZARD_PAGE_BANNER) info.backColor = BANNER_COLOR;
    info.items = items;
    return info;
}

FXWiperWizard::FXWiperWizard(FXApp* app, WContainer* algorithmList, const FXWString& notes)
    : FXQWizardDialog(app, FXWString(), nullptr, nullptr, nullptr, FXWString(), FXWString(), 0, 0xE0B20000, 10,
                      10, 600, 440, 4, 4),
      algorithms(algorithmList), algorithmNotes(notes) {
    scheduleFont = new FXFont(app, FXWString("courier"), 8, 400, 1, 0, 0, 1);
    title = fxqtext(1121);
    title += fxqtext(1467);
    title += fxqtext(403);
    setTitle(title);
    diskBrowser = new FXQDaBrowser(app, this, ID_DISK_BROWSER);
    diskBrowser->setSelectMode(FXQBrowser::SELECT_CHECKS);
    addPages();
}

FXWiperWizard::~FXWiperWizard() {
    delete diskBrowser;
    delete scheduleFont;
}

void FXWiperWizard::create() {
    FXQWizardDialog::create();
    scheduleFont->create();
}

void FXWiperWizard::addPages() {
    // Welcome. STAND-IN: the welcome and attention pictures are drawn by the picture generator
    // once it makes them; until then the texts stand alone.
    auto* welcome = new FXQWizardVerticalItem(nullptr, nullptr, FXWString());
    welcome->setSpacing(8, 4);
    welcome->addSubitem(new FXQWizardStatic(FXWString(), nullptr, 0));
    welcome->addSubitem(new FXQWizardTextView(fxqtext(1503), TEXT_VIEW_OPTIONS));
    auto* attention = new FXQWizardHorizontalItem(welcome, nullptr, FXWString());
    attention->setOptions(0x410);
    attention->addSubitem(new FXQWizardTextView(fxqtext(1502), TEXT_VIEW_OPTIONS));
    auto* intro = textViewItem(attention, 1501, 0x300410);
    intro->setOptions(0x410);
    addPage(pageInfo(PAGE_WELCOME, 0, 0, WIZARD_PAGE_BANNER, welcome));

    // The disks: the map and its colour legend over the disk browser.
    auto* map = new FXQWizardHorizontalItem(nullptr, nullptr, fxqtext(1313));
    map->setOptions(0x3C00);
    map->setSpacing(0, 0);
    map->addSubitem(new FXQWizardDaGraphView(diskBrowser, 0x80003400));
    auto* legend = new FXQWizardHorizontalItem(map, nullptr, FXWString());
    legend->setOptions(0x10400);
    legend->addSubitem(new FXQWizardDaColorPanel(diskBrowser, 0x400));
    addPage(pageInfo(PAGE_DISKS, 1314, 1312, 0, map));

    addAlgorithmPage();

    // What happens to partitions wiped one by one.
    auto* after = new FXQWizardChooseItem(nullptr, &afterWipeAction, fxqtext(1523));
    const int captions[3][2] = {{1519, 1520}, {1516, 1517}, {1521, 1522}};
    for (FXint id = 0; id < 3; ++id)
        after->addSubitem(new FXQWizardRadio(id, fxqtext(captions[id][0]), fxqtext(captions[id][1]), 0x108000,
                                             &afterWipeAction));
    auto* described = new FXQWizardVerticalItem(after, nullptr, FXWString());
    described->addSubitem(new FXQWizardDescription(after, &afterWipeAction, 0x3C03));
    addPage(pageInfo(PAGE_AFTER_WIPE, 1524, 1518, 0, after));

    // The summary: the queued operations as the engine describes them.
    auto* schedule = new FXQWizardVerticalItem(nullptr, nullptr, fxqtext(802));
    schedule->addSubitem(new FXQWizardDASchedule(this, 0x3C00, 0));
    textViewItem(schedule, 799);
    addPage(pageInfo(PAGE_SUMMARY, 0, 0, WIZARD_PAGE_BANNER, schedule));
}
