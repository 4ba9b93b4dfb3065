// The wipe wizard's algorithm page: the algorithm box (the algorithms of the list, then "define a
// new algorithm" and "load an algorithm file") with the description of the entry chosen, and below
// them what loading the list found wrong.
#include "wiper/FXWiperWizard.h"

#include "widgets/FXQTextView.h"
#include "widgets/FXQWizardItem.h"
#include "widgets/FXQWizardSubitem.h"
#include "widgets/fxqtext.h"
#include "wiper/WiperAlgorithmEditor.h"

void FXWiperWizard::addAlgorithmPage() {
    FXQWizardBaseItem* choice = algorithmEditor->algorithmChoice(&selectedAlgorithm, algorithms);
    if (!algorithmNotes.isEmpty()) {
        auto* notes = new FXQWizardVerticalItem(choice, nullptr, FXWString());
        notes->addSubitem(new FXQWizardTextView(escapeMarkup(algorithmNotes), 0x300400));
    }
    addPage(pageInfo(PAGE_ALGORITHM, 1311, 1309, WIZARD_PAGE_VERTICAL, choice));
}
