/*
 * Shows the passes of a wipe algorithm as list rows and puts that list on a wizard page. refresh
 * reads the algorithm through the page's variable and hands it to showAlgorithm, which drops the
 * old rows and adds one for each filled pass. A row stores only a pointer to its pass, and
 * getColumnText builds the text from that pass whenever it is asked.
 */
#include "wiper/AlgorithmList.h"

#include "toolkit/FXPacker.h"
#include "widgets/fxqtext.h"
#include "wipe/w_algorithm.h"
#include "wiper/AlgorithmPatternField.h"

#include <string>

namespace {

constexpr int TEXT_INVERSE = 8;
constexpr int TEXT_REPEATED = 9; // {0} times
constexpr int TEXT_RANDOM = 10;  // {0} bytes
constexpr int TEXT_VERIFY = 11;
constexpr int TEXT_WRITE = 12;

struct ColumnSetUp {
    FXint id;
    int title;
    FXuint flags;
};
constexpr ColumnSetUp columns[] = {
    {AlgorithmList::COLUMN_PASS, 6, COLUMN_TEXT_CENTER},
    {AlgorithmList::COLUMN_OPERATION, 7, COLUMN_TEXT_CENTER | COLUMN_STRETCH},
    {AlgorithmList::COLUMN_PATTERN, 13, COLUMN_STRETCH | COLUMN_SORTABLE},
};

// A pass without a pattern yields only the repetition text, if it has one. The repetition text has
// to come last, because bytesToHex empties the string before it writes.
FXWString patternText(WPass* pass) {
    FXWString text;
    WPattern* pattern = pass->pattern();
    if (pattern) {
        if (pattern->kind() == WPATTERN_RANDOM) {
            text = fxqformat(TEXT_RANDOM, {icu::Formattable(int32_t(pattern->size()))});
        } else if (pattern->kind() == WPATTERN_INVERSE) {
            text = fxqtext(TEXT_INVERSE);
        } else {
            bytesToHex(text, pattern->bytes(), pattern->size());
        }
    }
    if (pass->repetitions() >= 2) text += fxqformat(TEXT_REPEATED, {icu::Formattable(int32_t(pass->repetitions()))});
    return text;
}

} // namespace

FXIMPLEMENT(AlgorithmListItem, FXQListViewItem, nullptr, 0)

AlgorithmListItem::AlgorithmListItem(const FXWString& text, FXIcon* ic, void* ptr) : FXQListViewItem(text, ic, ptr) {}

FXbool AlgorithmListItem::getColumnText(FXint column, FXWString& text, FXint) {
    text.remove();
    if (!pass) return FALSE;
    switch (column) {
    case AlgorithmList::COLUMN_PASS:
        text = FXWString(std::to_string(pass->number()).c_str());
        break;
    case AlgorithmList::COLUMN_OPERATION:
        text = fxqtext(pass->kind() == WPASS_WRITE ? TEXT_WRITE : TEXT_VERIFY);
        break;
    case AlgorithmList::COLUMN_PATTERN:
        // A verify pass leaves this column blank, even if it carries a pattern.
        if (pass->kind() != WPASS_VERIFY) text = patternText(pass);
        break;
    default:
        break;
    }
    // FALSE also covers a pass with nothing to show here, such as a write pass without a pattern
    // that runs once.
    return !text.isEmpty();
}

FXIMPLEMENT(AlgorithmList, FXQListView, nullptr, 0)

AlgorithmList::AlgorithmList(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w,
                             FXint h)
    : FXQListView(p, tgt, sel, opts, x, y, w, h) {}

// addPass casts the result to AlgorithmListItem unchecked, so an override has to return that type
// or one derived from it.
FXQListViewItem* AlgorithmList::createItem(const FXWString& text, FXIcon* icon, void* ptr) {
    return new AlgorithmListItem(text, icon, ptr);
}

// The caller sets column.id first; an id that is not in the table leaves the descriptor as it
// came, and the answer is still TRUE.
FXbool AlgorithmList::describeColumn(FXQColumnDescriptor& column) {
    for (const ColumnSetUp& c : columns) {
        if (c.id != column.id) continue;
        column.title = fxqtext(c.title);
        // As wide as the title and the rows need: a column of no width would hide the pass
        // numbers and operations.
        column.width = -1;
        column.flags = c.flags;
    }
    return TRUE;
}

void AlgorithmList::createColumns() {
    for (const ColumnSetUp& c : columns)
        appendColumn(c.id);
}

void AlgorithmList::addPass(WPass* pass) {
    auto* row = static_cast<AlgorithmListItem*>(createItem(FXWString(), nullptr, nullptr));
    row->setPass(pass);
    appendItem(row);
}

void AlgorithmList::showAlgorithm(const WAlgorithm* algorithm) {
    // Clearing comes before the null check, so showing no algorithm leaves an empty list.
    if (list) list->clearItems(FALSE);
    if (!algorithm) return;
    // Skipped entries shift the rows: with entries filled, empty, filled, row 1 holds the third
    // entry. Go from a row to its pass with passAt, not by indexing passes().
    for (const auto& pass : algorithm->passes())
        if (pass->kind() != WPASS_EMPTY) addPass(pass.get());
    recalc();
}

WPass* AlgorithmList::passAt(FXint index) const {
    auto* row = dynamic_cast<AlgorithmListItem*>(retrieveItem(index));
    return row ? row->getPass() : nullptr;
}

WizardAlgorithmList::WizardAlgorithmList(WAlgorithm** data, FXuint opts)
    : FXQWizardBaseSubitem(-1, FXWString(), FXWString(), opts, data) {}

void WizardAlgorithmList::createWidget(FXComposite* parent, FXObject* target, FXSelector sel) {
    auto* packer = new FXPacker(parent, 0x1C00, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    // The list has to stay the packer's first child, since getList finds it by that place.
    new AlgorithmList(packer, target, sel, options);
    widget = packer;
}

AlgorithmList* WizardAlgorithmList::getList() const {
    return widget ? dynamic_cast<AlgorithmList*>(static_cast<FXComposite*>(widget)->getFirst()) : nullptr;
}

void WizardAlgorithmList::refresh() {
    AlgorithmList* list = getList();
    if (!list) return;
    auto* variable = static_cast<WAlgorithm**>(data);
    list->showAlgorithm(variable ? *variable : nullptr);
}

std::vector<FXint> WizardAlgorithmList::selectedRows() const {
    std::vector<FXint> rows;
    if (AlgorithmList* list = getList())
        for (FXint i = list->getNextSelected(-1); i >= 0; i = list->getNextSelected(i))
            rows.push_back(i);
    return rows;
}
