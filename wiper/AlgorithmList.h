// The passes of one wipe algorithm as a three-column list (number, operation, pattern), and the
// list on a wizard page bound to the wizard's variable holding the algorithm shown. The rows keep
// pointers to the algorithm's passes: whoever shows a list rebuilds it from the algorithm each time
// the algorithm may have changed (refresh), never keeping rows across a change of algorithm.
#pragma once

#include "widgets/FXQListView.h"
#include "widgets/FXQWizardSubitem.h"

#include <vector>

class WAlgorithm;
class WPass;

class AlgorithmListItem : public FXQListViewItem {
    FXDECLARE(AlgorithmListItem)
public:
    AlgorithmListItem(const FXWString& text, FXIcon* ic = nullptr, void* ptr = nullptr);
    // The pass number; "Write" or "Verify"; for a write pass its pattern (bytes, random data of n
    // bytes or the inverse) and how often it is repeated. A row without a pass is empty.
    FXbool getColumnText(FXint column, FXWString& text, FXint width) override;
    void setPass(WPass* p) { pass = p; }
    WPass* getPass() const { return pass; }

protected:
    AlgorithmListItem() = default;

private:
    WPass* pass = nullptr; // the algorithm's
};

class AlgorithmList : public FXQListView {
    FXDECLARE(AlgorithmList)
public:
    enum { COLUMN_PASS = 0, COLUMN_OPERATION = 1, COLUMN_PATTERN = 2 };
    AlgorithmList(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = 0, FXint x = 0,
                  FXint y = 0, FXint w = 0, FXint h = 0);
    FXQListViewItem* createItem(const FXWString& text, FXIcon* icon, void* ptr) override;
    FXbool describeColumn(FXQColumnDescriptor& column) override;
    void createColumns() override;
    // A row showing the pass, appended without notification.
    void addPass(WPass* pass);
    // Empties the list, then one row per pass that is not an unfilled entry, in order.
    void showAlgorithm(const WAlgorithm* algorithm);
    // The pass of the row; null for an index that names no row.
    WPass* passAt(FXint index) const;

protected:
    AlgorithmList() = default;
};

// The pass list on a wizard page; data is the address of the wizard's WAlgorithm pointer. Its widget
// is a packer holding the list.
class WizardAlgorithmList : public FXQWizardBaseSubitem {
public:
    WizardAlgorithmList(WAlgorithm** data, FXuint opts);
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    // Rebuilds every row from the algorithm the variable holds now.
    void refresh() override;
    // The list while the page is shown; null otherwise.
    AlgorithmList* getList() const;
    // The indexes of the selected rows, in list order (none while the page is not shown).
    std::vector<FXint> selectedRows() const;
};
