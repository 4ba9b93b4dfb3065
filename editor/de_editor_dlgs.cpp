/*
 * Builds the editor's small modal dialogs and checks their input while the user types, so that OK
 * follows whether the text can be used. The constructors lay out the widgets, create() sets focus
 * and, where a number is offered, selects it. The go-to and fill dialogs keep the value in their
 * fields until the caller asks for it after the run. The file dialog instead writes each edit
 * straight into the caller's request and rechecks OK on update messages. The save dialog ends its
 * modal loop itself and keeps the answer for the caller.
 */
#include "editor/de_editor_dlgs.h"

#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

#include "disks/chs.h"
#include "disks/computer.h"
#include "disks/disk.h"
#include "editor/de_dialogs.h"
#include "editor/de_sector.h"
#include "editor/de_widgets.h"
#include "editor/sector_cache.h"
#include "files/regular_input.h"
#include "files/wide_number.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXMatrix.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/FXQuorvelApp.h"
#include "widgets/fxqtext.h"

namespace {

// Catalogue numbers, turned into text when a dialog is built. The arguments a text receives are
// set by the fxqformat calls below: TEXT_GOTO_SECTOR gets the first and last sector,
// TEXT_GOTO_HEAD a single number. Changing a number here means checking those arguments too.
constexpr int TEXT_GOTO_TITLE = 527;
constexpr int TEXT_GOTO_SECTOR = 2;
constexpr int TEXT_GOTO_CYLINDER = 261;
constexpr int TEXT_GOTO_HEAD = 752;
constexpr int TEXT_GOTO_TRACK_SECTOR = 1306;
constexpr int TEXT_FILL_TITLE = 494;
constexpr int TEXT_FILL_LABEL = 414;
constexpr int TEXT_WRITE_TITLE = 1549;
constexpr int TEXT_READ_TITLE = 1203;
constexpr int TEXT_FILE_NAME = 475;
constexpr int TEXT_FILE_OFFSET = 995;
constexpr int TEXT_BYTE_COUNT = 1324;
constexpr int TEXT_BROWSE = 79;
constexpr int TEXT_CHOOSE_FILE = 46;
constexpr int TEXT_SAVE_TITLE = 926;
constexpr int TEXT_SAVE_ONE = 1290;
constexpr int TEXT_SAVE_HEADING = 1302;
constexpr int TEXT_SAVE_ENTRY = 341;
constexpr int TEXT_SAVE_QUESTION = 1291;
constexpr int TEXT_YES = 128;
constexpr int TEXT_NO = 104;
constexpr int TEXT_CANCEL = 1529;
constexpr FXuint TITLED = FXDialogBox::DIALOG_DECORATIONS;
constexpr FXuint FIELD_OPTIONS = TEXTFIELD_NORMAL;

// Copies the field's UTF-16 units by length, so the result does not depend on the temporary t. The
// cast relies on UChar and char16_t both being 16-bit units.
std::u16string text_of(const FXTextField* field) {
    const FXWString t = field->getText();
    return std::u16string(reinterpret_cast<const char16_t*>(t.getBuffer()), size_t(t.length()));
}

FXWString wide(const std::u16string& text) {
    return FXWString(reinterpret_cast<const UChar*>(text.data()), FXint(text.size()));
}

FXWString decimal(uint64_t value) {
    // The largest 64-bit value has 20 digits, so 24 bytes hold it with its terminator.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
    return FXWString(digits);
}

FXVerticalFrame* dialog_frame(FXDialogBox* dialog) {
    return new FXVerticalFrame(dialog, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
}

void set_enabled(FXWindow* window, bool on) {
    // A null window is passed over; this covers a sender in onUpdOk that is no FXWindow.
    if (!window) return;
    if (on) window->enable();
    else window->disable();
}

// A number field of the file dialog: below 2^32.
bool parse_32(const std::u16string& text, uint64_t& value) {
    return de_parse_number(text, 0xFFFFFFFFull, value);
}

} // namespace

// 0 means no disk, or a disk that belongs to no computer; it cannot be mistaken for a real number,
// as those start at 1.
uint32_t de_disk_number(const stddisk* disk) {
    if (!disk || !disk->computer()) return 0;
    return disk->computer()->positionOf(disk);
}

// ---------------------------------------------------------------------------------------------
// Go to

FXDEFMAP(de_goto_dlg) de_goto_dlgMap[] = {
    FXMAPFUNC(SEL_CHANGED, de_goto_dlg::ID_SECTOR, de_goto_dlg::onSectorChanged),
    FXMAPFUNCS(SEL_CHANGED, de_goto_dlg::ID_CYLINDER, de_goto_dlg::ID_TRACK_SECTOR, de_goto_dlg::onChsChanged),
    FXMAPFUNC(SEL_COMMAND, de_goto_dlg::ID_HELP_GOTO, de_goto_dlg::onCmdHelp),
};

FXIMPLEMENT(de_goto_dlg, FXDialogBox, de_goto_dlgMap, ARRAYNUMBER(de_goto_dlgMap))

de_goto_dlg::de_goto_dlg(FXWindow* owner, const de_cursor& cursor, uint64_t firstSector, uint64_t lastSector)
    : FXDialogBox(owner, fxqtext(TEXT_GOTO_TITLE), TITLED, 0, 0, 0, 0, 10, 10, 10, 10, 4, 4), disk_(cursor.disk),
      model_(cursor.disk ? cursor.disk->geometry() : disk_geometry{}, cursor.disk ? cursor.disk->lastSector() : 0,
             firstSector, lastSector) {
    const disk_geometry g = disk_ ? disk_->geometry() : disk_geometry{};
    // Converting a sector number to a cylinder divides by the sectors per track, so the empty
    // geometry of a missing disk skips the conversion and shows cylinders 0 to 0.
    const uint64_t firstCylinder = g.sectors_per_track ? lba_to_chs(firstSector, g).cylinder : 0;
    const uint64_t lastCylinder = g.sectors_per_track ? lba_to_chs(lastSector, g).cylinder : 0;
    FXVerticalFrame* frame = dialog_frame(this);
    FXMatrix* grid = de_make_matrix(frame, 2);
    // The matrix fills row by row: each label is followed by its own field.
    const FXWString labels[4] = {
        fxqformat(TEXT_GOTO_SECTOR, {icu::Formattable(int64_t(firstSector)), icu::Formattable(int64_t(lastSector))}),
        fxqformat(TEXT_GOTO_CYLINDER,
                  {icu::Formattable(int64_t(firstCylinder)), icu::Formattable(int64_t(lastCylinder))}),
        fxqformat(TEXT_GOTO_HEAD, {icu::Formattable(int64_t(g.max_head))}),
        fxqformat(TEXT_GOTO_TRACK_SECTOR, {icu::Formattable(int64_t(g.sectors_per_track))}),
    };
    for (int i = 0; i < 4; ++i) {
        new FXLabel(grid, labels[i]);
        // The ids run on from ID_SECTOR in field order: 61 sector, 62 cylinder, 63 head, 64 sector
        // in the track. The message map sends the range 62 to 64 to onChsChanged, so the order of
        // the enum, the labels and fields_ must stay the same.
        fields_[i] = de_make_text_field(grid, 10, this, ID_SECTOR + FXuint(i), FIELD_OPTIONS);
    }
    ok_ = de_make_ok_cancel_help(frame, this, 4, ID_HELP_GOTO, 0);
    fields_[0]->setText(decimal(cursor.sector));
    // Called by hand to fill the other three fields and set OK from the starting sector. It must
    // come after fields_ and ok_ are assigned, because it uses both.
    onSectorChanged(this, FXSEL(SEL_CHANGED, ID_SECTOR), nullptr);
}

void de_goto_dlg::create() {
    FXDialogBox::create();
    // The sector shown is selected, so a number typed replaces it instead of joining it.
    fields_[0]->selectAll();
    fields_[0]->setFocus();
}

void de_goto_dlg::enableOk(bool on) {
    set_enabled(ok_, on);
}

// The typed sector leads: the model supplies the three other texts and says whether the sector is
// acceptable. The sector field itself is not rewritten, so typing there is undisturbed. FOX's
// setText sends no SEL_CHANGED unless asked, so this handler and onChsChanged do not set each
// other off.
long de_goto_dlg::onSectorChanged(FXObject*, FXSelector, void*) {
    const auto chs = model_.fromSector(text_of(fields_[0]));
    fields_[1]->setText(wide(chs.cylinder));
    fields_[2]->setText(wide(chs.head));
    fields_[3]->setText(wide(chs.sector));
    enableOk(chs.accept);
    return 1;
}

// The opposite direction: the three fields lead and the sector field receives the model's text.
// That keeps the sector field current whichever way the user typed, which getResult depends on.
long de_goto_dlg::onChsChanged(FXObject*, FXSelector, void*) {
    bool accept = false;
    fields_[0]->setText(wide(model_.fromChs(text_of(fields_[1]), text_of(fields_[2]), text_of(fields_[3]), accept)));
    enableOk(accept);
    return 1;
}

long de_goto_dlg::onCmdHelp(FXObject*, FXSelector, void*) {
    de_show_help(this, 6);
    return 1;
}

// Reads the sector field alone, since onChsChanged has already carried any cylinder, head and
// sector into it. When the model refuses the text, the caller's cursor is left unchanged.
bool de_goto_dlg::getResult(de_cursor& result) const {
    uint64_t sector = 0;
    if (!model_.result(text_of(fields_[0]), sector)) return false;
    result = de_cursor(disk_, sector, 0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Fill

FXDEFMAP(de_fill_dlg) de_fill_dlgMap[] = {
    FXMAPFUNC(SEL_CHANGED, de_fill_dlg::ID_VALUE, de_fill_dlg::onValueChanged),
    FXMAPFUNC(SEL_COMMAND, de_fill_dlg::ID_HELP_FILL, de_fill_dlg::onCmdHelp),
};

FXIMPLEMENT(de_fill_dlg, FXDialogBox, de_fill_dlgMap, ARRAYNUMBER(de_fill_dlgMap))

de_fill_dlg::de_fill_dlg(FXWindow* owner)
    : FXDialogBox(owner, fxqtext(TEXT_FILL_TITLE), TITLED, 0, 0, 0, 0, 10, 10, 10, 10, 4, 4) {
    FXVerticalFrame* frame = dialog_frame(this);
    FXHorizontalFrame* row = de_make_row(frame);
    de_make_label(row, TEXT_FILL_LABEL);
    value_ = de_make_text_field(row, 4, this, ID_VALUE, FIELD_OPTIONS);
    ok_ = de_make_ok_cancel_help(frame, this, 4, ID_HELP_FILL, 0);
}

void de_fill_dlg::create() {
    FXDialogBox::create();
    value_->setText(FXWString("0"));
    // Setting the text does not run the handler, so the check of the initial 0 is started here;
    // otherwise OK would not reflect the field until the first edit.
    onValueChanged(this, FXSEL(SEL_CHANGED, ID_VALUE), nullptr);
    value_->selectAll();
    value_->setFocus();
}

bool de_fill_dlg::getFillValue(uint8_t& value) const {
    uint64_t v = 0;
    // The limit is tested before the value is narrowed: 255 becomes 0xFF, while 256 is refused
    // instead of wrapping to 0. On refusal the caller's value is unchanged.
    if (!de_parse_number(text_of(value_), 255, v)) return false;
    value = uint8_t(v);
    return true;
}

long de_fill_dlg::onValueChanged(FXObject*, FXSelector, void*) {
    uint8_t v = 0;
    // OK uses the same parse that the caller's getFillValue runs later, so the two cannot disagree
    // about a text.
    set_enabled(ok_, getFillValue(v));
    return 1;
}

long de_fill_dlg::onCmdHelp(FXObject*, FXSelector, void*) {
    de_show_help(this, 2);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Write to file, read from file

FXDEFMAP(fx_file_dlg) fx_file_dlgMap[] = {
    FXMAPFUNC(SEL_CHANGED, fx_file_dlg::ID_NAME, fx_file_dlg::onNameChanged),
    FXMAPFUNC(SEL_CHANGED, fx_file_dlg::ID_OFFSET, fx_file_dlg::onOffsetChanged),
    FXMAPFUNC(SEL_CHANGED, fx_file_dlg::ID_COUNT, fx_file_dlg::onCountChanged),
    FXMAPFUNC(SEL_UPDATE, fx_file_dlg::ID_COUNT, fx_file_dlg::onUpdCount),
    FXMAPFUNC(SEL_UPDATE, FXDialogBox::ID_ACCEPT, fx_file_dlg::onUpdOk),
    FXMAPFUNC(SEL_COMMAND, fx_file_dlg::ID_BROWSE, fx_file_dlg::onCmdBrowse),
    FXMAPFUNC(SEL_COMMAND, fx_file_dlg::ID_HELP_FILE, fx_file_dlg::onCmdHelp),
};

FXIMPLEMENT(fx_file_dlg, FXDialogBox, fx_file_dlgMap, ARRAYNUMBER(fx_file_dlgMap))

namespace {

// The named file opened for reading, or -1: only a regular file, and the open never waits (a FIFO
// named here would hold the whole program until something wrote to it).
int open_for_reading(const std::u16string& name) {
    if (name.empty()) return -1;
    std::string utf8;
    wide(name).toUTF8String(utf8);
    return open_regular_input(utf8, UINT64_MAX);
}

// The size of the named file; 0 when it does not open for reading.
uint64_t file_size_of(const std::u16string& name) {
    const int fd = open_for_reading(name);
    if (fd < 0) return 0;
    struct stat status {};
    // A failed fstat or a size that is not positive gives 0. The test comes before the cast
    // because a negative size would turn into a huge unsigned one.
    const uint64_t size = ::fstat(fd, &status) == 0 && status.st_size > 0 ? uint64_t(status.st_size) : 0;
    ::close(fd);
    return size;
}

// Opening is the test itself, so access rights and the kind of file are both covered; the
// descriptor is closed again at once.
bool opens_for_reading(const std::u16string& name) {
    const int fd = open_for_reading(name);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

} // namespace

// The dialog for writing sectors to a file. It keeps a pointer to the caller's request, which must
// outlive the dialog.
fx_file_dlg::fx_file_dlg(FXWindow* owner, de_file_request& request, uint64_t selectionLength)
    : FXDialogBox(owner, fxqtext(TEXT_WRITE_TITLE), TITLED, 0, 0, 0, 0, 10, 10, 10, 10, 4, 4), request_(&request) {
    build(selectionLength);
}

// The dialog for reading a file. reading_ is set before build runs, because build and the update
// handlers branch on it.
fx_file_dlg::fx_file_dlg(FXWindow* owner, de_file_request& request)
    : FXDialogBox(owner, fxqtext(TEXT_READ_TITLE), TITLED, 0, 0, 0, 0, 10, 10, 10, 10, 4, 4), reading_(true),
      request_(&request) {
    build(0);
}

void fx_file_dlg::build(uint64_t selectionLength) {
    FXVerticalFrame* frame = dialog_frame(this);
    FXMatrix* grid = de_make_matrix(frame, 3);
    de_make_label(grid, TEXT_FILE_NAME);
    de_make_label(grid, TEXT_FILE_OFFSET);
    de_make_label(grid, TEXT_BYTE_COUNT);
    fields_[0] = de_make_text_field(grid, 20, this, ID_NAME, FIELD_OPTIONS);
    fields_[1] = de_make_text_field(grid, 10, this, ID_OFFSET, FIELD_OPTIONS);
    fields_[2] = de_make_text_field(grid, 10, this, ID_COUNT, FIELD_OPTIONS);
    de_make_button(grid, TEXT_BROWSE, this, ID_BROWSE, 0);
    // Two empty labels complete the third row, under the offset and the count; the browse button
    // stands under the name.
    new FXLabel(grid, FXWString());
    new FXLabel(grid, FXWString());
    ok_ = de_make_ok_cancel_help(frame, this, 4, ID_HELP_FILE, 0);
    fields_[0]->setText(wide(request_->fileName));
    fields_[1]->setText(decimal(request_->fileOffset));
    if (!reading_) {
        // The request is set directly because setText does not run onCountChanged. When reading,
        // the count is left to onUpdCount.
        request_->byteCount = selectionLength;
        fields_[2]->setText(decimal(selectionLength));
    }
}

void fx_file_dlg::create() {
    FXDialogBox::create();
    fields_[0]->setFocus();
}

long fx_file_dlg::onNameChanged(FXObject*, FXSelector, void*) {
    request_->fileName = text_of(fields_[0]);
    return 1;
}

long fx_file_dlg::onOffsetChanged(FXObject*, FXSelector, void*) {
    uint64_t v = 0;
    offsetValid_ = parse_32(text_of(fields_[1]), v);
    // Stored whether or not the text parsed; offsetValid_ is what keeps OK disabled after a bad
    // offset.
    request_->fileOffset = v;
    return 1;
}

long fx_file_dlg::onCountChanged(FXObject*, FXSelector, void*) {
    uint64_t v = 0;
    // Matters when writing. When reading, the next update replaces both the typed count and this
    // flag.
    countValid_ = parse_32(text_of(fields_[2]), v);
    request_->byteCount = v;
    return 1;
}

// FOX sends SEL_UPDATE repeatedly while idle, so when reading the count follows the named file
// without an event of its own. A name that does not open shows 0, which also disables OK. When
// writing, 0 is returned to leave the message unhandled.
long fx_file_dlg::onUpdCount(FXObject*, FXSelector, void*) {
    if (!reading_) return 0;
    request_->byteCount = file_size_of(request_->fileName);
    // A bad count typed earlier may have cleared the flag; the file's size takes its place.
    countValid_ = true;
    const FXWString shown = decimal(request_->byteCount);
    // Written only on a difference, so the repeated updates do not keep resetting the field.
    if (fields_[2]->getText() != shown) fields_[2]->setText(shown);
    return 1;
}

long fx_file_dlg::onUpdOk(FXObject* sender, FXSelector, void*) {
    bool on = request_->byteCount != 0 && !request_->fileName.empty() && offsetValid_ && countValid_;
    // The file is opened only after the cheap tests pass, as this runs on every update. Writing
    // skips the test because the target need not exist yet.
    if (on && reading_) on = opens_for_reading(request_->fileName);
    set_enabled(dynamic_cast<FXWindow*>(sender), on);
    return 1;
}

long fx_file_dlg::onCmdBrowse(FXObject*, FXSelector, void*) {
    FXWString chosen;
    // A chooser that reports a cancelled choice leaves the name as it was.
    if (!fxchoosefilename(this, chosen, fxqtext(TEXT_CHOOSE_FILE), reading_ ? 0 : 1)) return 1;
    fields_[0]->setText(chosen);
    // setText does not run onNameChanged, so the request is updated here.
    request_->fileName = text_of(fields_[0]);
    return 1;
}

long fx_file_dlg::onCmdHelp(FXObject*, FXSelector, void*) {
    de_show_help(this, reading_ ? 3 : 4);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Save questions

FXDEFMAP(de_save_dlg) de_save_dlgMap[] = {
    FXMAPFUNC(SEL_COMMAND, de_save_dlg::ID_STAY, de_save_dlg::onCmdAnswer),
    FXMAPFUNC(SEL_COMMAND, de_save_dlg::ID_WRITE, de_save_dlg::onCmdAnswer),
    FXMAPFUNC(SEL_COMMAND, de_save_dlg::ID_DISCARD, de_save_dlg::onCmdAnswer),
};

FXIMPLEMENT(de_save_dlg, FXDialogBox, de_save_dlgMap, ARRAYNUMBER(de_save_dlgMap))

de_save_dlg::de_save_dlg(FXWindow* owner, de_sector* sector)
    : FXDialogBox(owner, fxqtext(TEXT_SAVE_TITLE), TITLED, 0, 0, 0, 0, 10, 10, 10, 10, 4, 4) {
    FXVerticalFrame* frame = dialog_frame(this);
    if (sector) {
        new FXLabel(frame, fxqformat(TEXT_SAVE_ONE, {icu::Formattable(int64_t(sector->sector()))}));
    } else {
        de_make_label(frame, TEXT_SAVE_HEADING);
        // Without a cache the heading and the question appear with no entries between them.
        if (sector_cache* cache = de_cache())
            for (de_list::node* n = cache->list().first(); n; n = n->next) {
                // The downcast relies on the elements of the editor's cache being de_sector
                // objects.
                auto* s = static_cast<de_sector*>(n->element);
                if (!s->hasChanges()) continue;
                new FXLabel(frame, fxqformat(TEXT_SAVE_ENTRY, {icu::Formattable(int64_t(de_disk_number(s->disk()))),
                                                               icu::Formattable(int64_t(s->sector()))}));
            }
        de_make_label(frame, TEXT_SAVE_QUESTION);
    }
    const de_row_button buttons[3] = {{ID_WRITE, TEXT_YES}, {ID_DISCARD, TEXT_NO}, {ID_STAY, TEXT_CANCEL}};
    de_make_button_row(frame, this, 1, 20, buttons, 0);
}

long de_save_dlg::onCmdAnswer(FXObject*, FXSelector sel, void*) {
    const FXuint id = FXSELID(sel);
    // Anything other than write or discard counts as stay, which is also the value result_ starts
    // with.
    result_ = id == ID_WRITE ? 0 : id == ID_DISCARD ? 1 : 2;
    // The modal loop returns 0 for stay and 1 for both other answers, so the caller needs result()
    // to tell writing from discarding.
    getApp()->stopModal(this, result_ == 2 ? 0 : 1);
    hide();
    return 1;
}
