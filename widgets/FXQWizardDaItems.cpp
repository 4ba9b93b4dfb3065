#include "widgets/FXQWizardDaItems.h"

#include "disks/engine/schedule_text.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/FXQDaColorControl.h"
#include "widgets/FXQDaGraphView.h"
#include "widgets/FXQFilePreview.h"
#include "widgets/FXQTextView.h"
#include "widgets/fxqtext.h"
#include "widgets_da_pictures.h"

namespace {

constexpr FXuint FRAME_STYLE = 0x3000;
// The legend's label of the check mark: the picture left of its words, as the colour captions lie.
constexpr FXuint MARK_ICON_OPTIONS = 0x10;
constexpr FXuint MARK_LABEL_OPTIONS = 0x8424 | ICON_BEFORE_TEXT;
constexpr int TEXT_MARK_LEGEND = 2094;

} // namespace

FXQWizardDaSubitem::FXQWizardDaSubitem(FXQDaBrowser* browser, FXuint opts)
    : FXQWizardBaseSubitem(-1, FXWString(), FXWString(), opts, nullptr), document(browser) {}

// The views get no target: their changes reach the wizard through the document.
void FXQWizardDaGraphView::createWidget(FXComposite* parent, FXObject*, FXSelector) {
    widget = new FXQDaGraphView(parent, document, options);
}

void FXQWizardDaColorPanel::createWidget(FXComposite* parent, FXObject*, FXSelector) {
    auto* row = new FXHorizontalFrame(parent, 0x10400, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
    for (int kind = 0; kind < 4; ++kind) new FXQDaColorControl(row, document, kind, LAYOUT_FILL_X);
    // The map's mark on a ticked tile is explained beside the colours.
    if (!markIcon && (markApp = parent->getApp()))
        markIcon = markApp->createIcon(map_cross_mark_png, FXuint(map_cross_mark_png_size), MARK_ICON_OPTIONS, 0);
    new FXLabel(row, fxqtext(TEXT_MARK_LEGEND), markIcon, MARK_LABEL_OPTIONS | LAYOUT_FILL_X, 0, 0, 0, 0, 2, 2, 2, 2);
    widget = row;
}

FXQWizardDaColorPanel::~FXQWizardDaColorPanel() {
    if (markApp) markApp->deleteImage(markIcon);
}

FXQWizardDABaseSubitem::FXQWizardDABaseSubitem(FXuint opts)
    : FXQWizardBaseSubitem(-1, FXWString(), FXWString(), opts, nullptr) {}

// ---- schedule text ----

FXQWizardDASchedule::FXQWizardDASchedule(void* given, FXuint opts, FXuchar builderFlag)
    : FXQWizardDABaseSubitem(opts), pointer(given), flag(builderFlag) {}

void FXQWizardDASchedule::createWidget(FXComposite* parent, FXObject* target, FXSelector id) {
    FXComposite* holder = parent;
    if (options & FRAME_STYLE) {
        holder = new FXVerticalFrame(parent, (options & 0xFBF) | FRAME_STYLE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        widget = holder;
    }
    auto* created = new FXQTextView(holder, target, id, options);
    if (holder == parent) widget = created;
}

FXQTextView* FXQWizardDASchedule::getView() const {
    if (!widget) return nullptr;
    if (auto* direct = dynamic_cast<FXQTextView*>(widget)) return direct;
    return dynamic_cast<FXQTextView*>(widget->getFirst());
}

// The engine's builder answers the lines itself; the flag asks nothing of this engine's builder,
// which always reads the journal in its schedule view and puts the view state back afterwards.
FXWString FXQWizardDASchedule::scheduleText(FXuchar) {
    FXWString joined;
    for (const FXWString& line : buildScheduleText(0, false)) {
        joined += line;
        joined.append(UChar(10));
    }
    return joined;
}

void FXQWizardDASchedule::refresh() {
    FXQTextView* shown = getView();
    FXApp* app = shown ? shown->getApp() : nullptr;
    if (app) app->beginWaitCursor();
    const FXWString text = scheduleText(flag);
    if (shown) shown->setText(text);
    if (app) app->endWaitCursor();
}

// ---- file preview ----

FXQWizardFilePreviewPanel::FXQWizardFilePreviewPanel(FXQFileBrowser* browser, FXuint opts)
    : FXQWizardBaseSubitem(-1, FXWString(), FXWString(), opts, browser) {}

void FXQWizardFilePreviewPanel::createWidget(FXComposite* parent, FXObject*, FXSelector) {
    auto* frame = new FXHorizontalFrame(parent, 0x3800, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    new FXQFilePreviewPanel(frame, getFileBrowser(), options, 0, 0, 300, 400);
    widget = frame;
}
