// The algorithm page's choice: a combo box listing the algorithms of the algorithm file, then
// "define a new algorithm" and "load an algorithm file", over the wizard's index of the choice; and
// the framed text beside it that describes the entry chosen.
#pragma once

#include "widgets/FXQWizardSubitem.h"

class WContainer;

class WiperAlgorithmBox : public FXQWizardComboBox {
public:
    // The algorithms are read when the page is entered (not owned).
    WiperAlgorithmBox(FXint* data, const WContainer* algorithms, FXint columns, FXuint opts);
    // One entry per algorithm, in the container's order, then the two extra entries; every entry
    // shown at once.
    void refresh() override;
    // The chosen entry becomes current and its description the subitem's text.
    void writeWidget() override;
    // The number of entries: the algorithms and the two extra ones.
    FXint entryCount() const;

private:
    const WContainer* algorithms;
};

class WiperAlgorithmDesc : public FXQWizardDescription {
public:
    WiperAlgorithmDesc(WiperAlgorithmBox* box, FXint* data, FXuint opts);
    // Shows the box's description of the chosen entry.
    void writeWidget() override;

private:
    WiperAlgorithmBox* box;
};
