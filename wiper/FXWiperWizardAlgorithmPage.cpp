// The wipe wizard's algorithm page. STAND-IN for the algorithm box and its description (the
// algorithm editor's pages replace this file): one choice per algorithm of the algorithm list, in
// the list's order (entry i is the algorithm numbered i + 1), and below them what loading the
// list found wrong.
#include "wiper/FXWiperWizard.h"

#include "widgets/FXQTextView.h"
#include "widgets/FXQWizardItem.h"
#include "widgets/FXQWizardSubitem.h"
#include "widgets/fxqtext.h"
#include "wipe/w_container.h"

void FXWiperWizard::addAlgorithmPage() {
    auto* choice = new FXQWizardChooseItem(nullptr, &selectedAlgorithm, fxqtext(1310));
    choice->setSpacing(20, 0);
    if (algorithms)
        for (size_t i = 0; i < algorithms->count(); ++i) {
            const WAlgorithm& algorithm = *algorithms->algorithms()[i];
            const std::string& cp = algorithm.codePage();
            choice->addSubitem(new FXQWizardRadio(FXint(i), FXWString(algorithm.name().c_str(), cp.empty() ? nullptr : cp.c_str()),
                                                  FXWString(), 0x108000, &selectedAlgorithm));
        }
    if (!algorithmNotes.isEmpty()) {
        auto* notes = new FXQWizardVerticalItem(choice, nullptr, FXWString());
        notes->addSubitem(new FXQWizardTextView(escapeMarkup(algorithmNotes), 0x300400));
    }
    addPage(pageInfo(PAGE_ALGORITHM, 1311, 1309, WIZARD_PAGE_VERTICAL, choice));
}
