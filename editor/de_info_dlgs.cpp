// The help dialog on a topic and the disk properties dialog: read-only dialogs with an OK button.
#include <string>

#include "disks/engine/da.h"
#include "disks/engine/da_codes.h"
#include "editor/de_specimen.h"
#include "editor/de_switcher_dialogs.h"
#include "editor/de_widgets.h"
#include "files/formatting.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXDialogBox.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXMatrix.h"
#include "toolkit/FXText.h"
#include "toolkit/FXVerticalFrame.h"
#include "toolkit/fxframedraw.h"
#include "toolkit/fxplacement.h"
#include "widgets/fxqtext.h"

namespace {

constexpr int TEXT_HELP_TITLE = 753;
constexpr int TEXT_PROPERTIES_TITLE = 751;
constexpr int TEXT_OK = 996;
constexpr FXuint BUTTON_OPTIONS = 0x106000;
constexpr FXuint HELP_DECORATIONS = FXDialogBox::DIALOG_DECORATIONS | 0x80000 | 0x400000;

// The help text of each topic, by topic number.
constexpr int HELP_TEXTS[] = {897, 998, 493, 1202, 1548, 1300, 526};
// The editor's own topic where the policy allows no change: it says what such an editor does.
constexpr int TEXT_HELP_READ_ONLY = 1556;

FXButton* ok_button(FXComposite* parent, FXObject* target) {
    return new FXButton(parent, fxqtext(TEXT_OK), nullptr, target, FXDialogBox::ID_ACCEPT,
                        BUTTON_OPTIONS | BUTTON_DEFAULT | BUTTON_INITIAL | LAYOUT_CENTER_X, 0, 0, 0, 0, 30, 30, 2, 2);
}

FXWString decimal(uint64_t value) {
    return FXWString(std::to_string(value).c_str());
}

// Never narrower than its title in the application's normal font.
class disk_prop_dlg : public FXDialogBox {
public:
    disk_prop_dlg(FXWindow* owner) : FXDialogBox(owner, fxqtext(TEXT_PROPERTIES_TITLE)) {}
    FXint getDefaultWidth() override {
        const FXint w = FXDialogBox::getDefaultWidth();
        FXFont* font = getApp()->getNormalFont();
        const FXint title = font ? font->getTextWidth(getTitle()) : 0;
        return w > title ? w : title;
    }
};

FXWString bus_kind_text(uint64_t kind) {
    static const int texts[] = {0, 1147, 1133, 1132, 1130, 1151, 1139, 1155, 1146};
    return kind < sizeof texts / sizeof texts[0] && texts[kind] ? fxqtext(texts[kind]) : FXWString();
}

} // namespace

void de_show_help(FXWindow* owner, int topic) {
    if (!owner || topic < 0 || topic >= int(sizeof HELP_TEXTS / sizeof HELP_TEXTS[0])) return;
    FXDialogBox dialog(owner, fxqtext(TEXT_HELP_TITLE), HELP_DECORATIONS | LAYOUT_FIX_WIDTH | LAYOUT_FIX_HEIGHT, 0, 0,
                       600, 350);
    ok_button(&dialog, &dialog)->setLayoutHints(LAYOUT_CENTER_X | LAYOUT_SIDE_BOTTOM);
    auto* frame = new FXVerticalFrame(&dialog, LAYOUT_FILL_X | LAYOUT_FILL_Y | FRAME_SUNKEN | FRAME_THICK, 0, 0, 0, 0,
                                      0, 0, 0, 0);
    auto* text = new FXText(frame, nullptr, 0, TEXT_READONLY | TEXT_WORDWRAP | LAYOUT_FILL_X | LAYOUT_FILL_Y);
    text->setText(fxqtext(topic == 0 && !de_may_modify() ? TEXT_HELP_READ_ONLY : HELP_TEXTS[topic]));
    dialog.execute(PLACEMENT_SCREEN);
}

void de_show_disk_properties(FXWindow* owner, uint32_t diskId) {
    if (!owner) return;
    da_execute(DA_DISK_ID, diskId);
    disk_prop_dlg dialog(owner);
    // One row per property, label and value side by side: a row is as high as its higher cell,
    // so an empty value (an image disk's model) keeps its row and the values below stay level
    // with their labels.
    FXMatrix* rows = de_make_matrix(&dialog, 2);
    auto row = [&](int label, const FXWString& value) {
        new FXLabel(rows, fxqtext(label));
        new FXLabel(rows, value);
    };
    if (const auto* name = reinterpret_cast<const char32_t*>(uintptr_t(da_query(DA_DISK_NAME)))) {
        FXWString text;
        for (const char32_t* p = name; *p; ++p) text += UChar(*p);
        row(1153, text);
    }
    if (const auto* model = reinterpret_cast<const char*>(uintptr_t(da_query(DA_DISK_MODEL)))) row(1144, FXWString(model));
    row(1149, decimal(da_query(DA_DISK_SECTORS_PER_TRACK)));
    row(1140, decimal(da_query(DA_DISK_MAX_HEAD) + 1));
    row(1137, decimal(da_query(DA_DISK_CYLINDERS) + 1));
    const double size = double(da_query(DA_DISK_LAST_SECTOR) + 1) * double(da_query(DA_DISK_SECTOR_SIZE));
    const int unit = size_unit_for(size, 0);
    row(1154, format_size(size, unit, size_fraction_digits(size, unit, 1000)));
    const uint64_t kind = da_query(DA_DISK_BUS_KIND);
    if (kind != 0) {
        row(1141, bus_kind_text(kind));
        if (kind == 2 || kind == 3) {
            row(1136, decimal(da_query(DA_DISK_HOST)));
            row(1135, fxqtext(da_query(DA_DISK_BUS) ? 1148 : 1145));
            row(1142, fxqtext(da_query(DA_DISK_TARGET) ? 1150 : 1143));
        } else {
            row(1131, decimal(da_query(DA_DISK_HOST)));
            row(1134, decimal(da_query(DA_DISK_BUS)));
            row(1138, decimal(da_query(DA_DISK_TARGET)));
        }
    }
    ok_button(&dialog, &dialog);
    dialog.execute(PLACEMENT_SCREEN);
}
