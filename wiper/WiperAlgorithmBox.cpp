/*
 * Fills a combo box with the algorithms of a container and two fixed entries after them, over an
 * index the caller owns. A refresh rebuilds the entries, then writes the widget, which makes the
 * indexed entry current and sets its description. The description view copies its text from the
 * box, so the box must be written first.
 */
#include "wiper/WiperAlgorithmBox.h"

#include "toolkit/FXComboBox.h"
#include "widgets/FXQTextView.h"
#include "widgets/fxqtext.h"
#include "wipe/w_container.h"

namespace {

constexpr int TEXT_DEFINE = 240;
constexpr int TEXT_DEFINE_DESCRIPTION = 241;
constexpr int TEXT_LOAD = 810;
constexpr int TEXT_LOAD_DESCRIPTION = 811;
// Must equal the number of entries appended after the algorithms in refresh().
constexpr int EXTRA_ENTRIES = 2;

} // namespace

WiperAlgorithmBox::WiperAlgorithmBox(FXint* data, const WContainer* list, FXint columns, FXuint opts)
    : FXQWizardComboBox(data, columns, 0, opts), algorithms(list) {}

FXint WiperAlgorithmBox::entryCount() const {
    return FXint(algorithms ? algorithms->count() : 0) + EXTRA_ENTRIES;
}

void WiperAlgorithmBox::refresh() {
    auto* box = dynamic_cast<FXComboBox*>(widget);
    if (!box) return;
    box->clearItems();
    if (algorithms)
        for (const auto& algorithm : algorithms->algorithms())
            box->appendItem(FXWString(algorithm->name().c_str(), algorithms->codePage().c_str()), algorithm.get());
    // writeWidget() tells these two apart by position, so "define" must stay before "load".
    box->appendItem(fxqtext(TEXT_DEFINE));
    box->appendItem(fxqtext(TEXT_LOAD));
    if (value() && *value() >= 0 && *value() < entryCount()) box->setCurrentItem(*value());
    box->setNumVisible(entryCount());
    writeWidget();
}

void WiperAlgorithmBox::writeWidget() {
    auto* box = dynamic_cast<FXComboBox*>(widget);
    if (!box || !value() || *value() < 0 || *value() >= entryCount()) return;
    const FXint chosen = *value();
    if (box->getCurrentItem() != chosen) box->setCurrentItem(chosen);
    const FXint algorithmCount = entryCount() - EXTRA_ENTRIES;
    // A null list counts as zero algorithms, so this branch never dereferences it.
    if (chosen < algorithmCount) {
        const WAlgorithm* algorithm = algorithms->algorithms()[size_t(chosen)].get();
        // A description is the file's text, never mark-up of its own.
        text = escapeMarkup(FXWString(algorithm->description().c_str(), algorithms->codePage().c_str()));
    } else {
        // With 3 algorithms there are 5 entries: index 3 defines, index 4 loads.
        text = fxqtext(chosen == entryCount() - 1 ? TEXT_LOAD_DESCRIPTION : TEXT_DEFINE_DESCRIPTION);
    }
}

WiperAlgorithmDesc::WiperAlgorithmDesc(WiperAlgorithmBox* described, FXint* data, FXuint opts)
    : FXQWizardDescription(nullptr, data, opts), box(described) {}

void WiperAlgorithmDesc::writeWidget() {
    if (FXQTextView* view = getView(); view && box) view->setText(box->getValueText());
}
