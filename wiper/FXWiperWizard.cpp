// The wipe wizard's construction and pages; the order of the pages, the check marks and the
// queueing are in FXWiperWizardSteps.cpp.
#include "wiper/FXWiperWizard.h"

#include "toolkit/FXButton.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXPNGImage.h"
#include "files/resource.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/FXQuorvelApp.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQWizardDaItems.h"
#include "widgets/FXQWizardItem.h"
#include "widgets/FXQWizardSubitem.h"
#include "widgets/fxqtext.h"
#include "wipe/w_algorithm.h"
#include "wipe/w_container.h"
#include "wiper/WiperAlgorithmEditor.h"

FXDEFMAP(FXWiperWizard) FXWiperWizardMap[] = {
    FXMAPFUNC(SEL_CHANGED, FXWiperWizard::ID_DISK_BROWSER, FXWiperWizard::onDiskBrowserChanged),
    FXMAPFUNC(SEL_CHANGED, FXWiperWizard::ID_FILE_BROWSER, FXWiperWizard::onFileBrowserChanged),
};

FXIMPLEMENT(FXWiperWizard, FXQWizardDialog, FXWiperWizardMap, ARRAYNUMBER(FXWiperWizardMap))

namespace {

constexpr FXuint TEXT_VIEW_OPTIONS = 0x300400;
constexpr FXColor BANNER_COLOR = 0xFFCC6633;
// The about box: the registered sign, "version MAJOR.MINOR" and the edition word; the version.
constexpr FXuint ABOUT_FLAGS = 35;
constexpr FXint VERSION_MAJOR = 1, VERSION_MINOR = 0, VERSION_BUILD = 8;

FXQWizardBaseItem* textViewItem(FXQWizardBaseItem* prev, int text, FXuint opts = TEXT_VIEW_OPTIONS) {
    auto* item = new FXQWizardHorizontalItem(prev, nullptr, FXWString());
    item->addSubitem(new FXQWizardTextView(fxqtext(text), opts));
    return item;
}

// A picture of the resources as an icon of the wizard's own; a missing picture gives an icon
// without pixels, so the page still lays out.
FXIcon* picture(FXApp* app, const char* name) {
    const resource_data data = load_resource_data(name);
    return new FXPNGIcon(app, data.bytes.get(), data.size, 0, 24, 1, 1);
}

} // namespace

void FXWiperWizard::onAbout() {
    if (aboutOpen) return;
    aboutOpen = TRUE;
    auto* app = dynamic_cast<FXQuorvelApp*>(getApp());
    FXIcon* icon = app ? app->createIcon("aboutico.png") : nullptr;
    FXWString product = fxqtext(1121);
    showAboutBox(this, product.getTerminatedBuffer(), ABOUT_FLAGS, VERSION_MAJOR, VERSION_MINOR, VERSION_BUILD, icon,
                 FXWString());
    aboutOpen = FALSE;
}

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
    // The frame's pictures come from the application's picture cache, which keeps them.
    : FXQWizardDialog(app, FXWString(), fxqNamedIcon(app, "banner.png"), fxqNamedIcon(app, "smallico.png"),
                      fxqNamedIcon(app, "quorvel.png"), FXWString(), FXWString(), 0, 0xE0B20000, 10, 10, 600, 440,
                      4, 4),
      algorithms(algorithmList), algorithmNotes(notes) {
    scheduleFont = new FXFont(app, FXWString("courier"), 8, 400, 1, 0, 0, 1);
    welcomeIcon = picture(app, "welcome.png");
    stopIcon = picture(app, "stop.png");
    attentionIcon = picture(app, "attention.png");
    title = fxqtext(1121);
    title += fxqtext(1467);
    title += fxqtext(403);
    setTitle(title);
    diskBrowser = new FXQDaBrowser(app, this, ID_DISK_BROWSER);
    diskBrowser->setSelectMode(FXQBrowser::SELECT_CHECKS);
    algorithmEditor = new WiperAlgorithmEditor(this, app, ID_FILE_BROWSER);
    addPages();
}

FXWiperWizard::~FXWiperWizard() {
    // The shown page's views hold the documents: the page goes first.
    if (currentPage != -1) setCurrentPage(-1);
    delete algorithmEditor;
    delete diskBrowser;
    delete scheduleFont;
    delete welcomeIcon;
    delete stopIcon;
    delete attentionIcon;
}

void FXWiperWizard::create() {
    FXQWizardDialog::create();
    scheduleFont->create();
}

void FXWiperWizard::destroy() {
    if (algorithmEditor) algorithmEditor->saveSettings();
    FXQWizardDialog::destroy();
}

void FXWiperWizard::addPages() {
    // Welcome: the picture and the greeting, the warning beside its sign, the introduction.
    auto* welcome = new FXQWizardVerticalItem(nullptr, nullptr, FXWString());
    welcome->setSpacing(8, 4);
    welcome->addSubitem(new FXQWizardStatic(FXWString(), welcomeIcon, 0));
    welcome->addSubitem(new FXQWizardTextView(fxqtext(1503), TEXT_VIEW_OPTIONS));
    auto* attention = new FXQWizardHorizontalItem(welcome, nullptr, FXWString());
    attention->setOptions(0x410);
    attention->addSubitem(new FXQWizardStatic(FXWString(), attentionIcon, 0x28C00));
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

    algorithmEditor->addPages(stopIcon);

    // The summary: the queued operations as the engine describes them.
    auto* schedule = new FXQWizardVerticalItem(nullptr, nullptr, fxqtext(802));
    schedule->addSubitem(new FXQWizardDASchedule(this, 0x3C00, 0));
    auto* note = new FXQWizardHorizontalItem(schedule, nullptr, FXWString());
    summaryNote = new FXQWizardTextView(FXWString(), TEXT_VIEW_OPTIONS);
    note->addSubitem(summaryNote);
    auto* closing = new FXQWizardHorizontalItem(note, nullptr, FXWString());
    finishNote = new FXQWizardTextView(fxqtext(799), TEXT_VIEW_OPTIONS);
    closing->addSubitem(finishNote);
    addPage(pageInfo(PAGE_SUMMARY, 0, 0, WIZARD_PAGE_BANNER, schedule));
}
