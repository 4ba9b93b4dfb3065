// What the passes page must show of its pass list however it was reached: the first pass chosen
// and in view, the rows and the view that scrolls them under their header both at their top.
// Shared by the page's own tests and the wizard's screen tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "toolkit/FXList.h"
#include "wiper/AlgorithmList.h"

inline void expect_first_pass_in_view(WizardAlgorithmList* passes) {
    AlgorithmList* list = passes->getList();
    ASSERT_TRUE(list);
    FXList* rows = list->getList();
    EXPECT_EQ(passes->selectedRows(), std::vector<FXint>{0});
    EXPECT_TRUE(rows->isItemVisible(0)) << "the chosen pass is in view";
    FXint x = -1, y = -1;
    rows->getPosition(x, y);
    EXPECT_EQ(y, 0) << "the list starts at its first row";
    list->getPosition(x, y);
    EXPECT_EQ(y, 0) << "the view of the rows under the header starts at its first row";
}
