// The editor's list container: ownership on clear, and removal locked while iterators live.
#include <gtest/gtest.h>

#include <vector>

#include "editor/de_list.h"

namespace {

// Counts its deletions, so a test sees who deleted what.
struct counted : list_element {
    explicit counted(int& deaths, int v = 0) : deaths_(deaths), value(v) {}
    ~counted() override { ++deaths_; }
    int& deaths_;
    int value;
};

std::vector<int> values(de_list& list) {
    std::vector<int> out;
    for (de_list_iterator it(list); it.valid(); it.next()) out.push_back(static_cast<counted*>(it.current())->value);
    return out;
}

TEST(EditorList, ClearingDeletesTheElementsOnlyWhenTheListOwnsThem) {
    for (bool owning : {true, false}) {
        int deaths = 0;
        std::vector<counted*> made;
        {
            de_list list(owning);
            for (int i = 0; i < 3; ++i) list.append(made.emplace_back(new counted(deaths, i)));
            EXPECT_EQ(list.size(), 3u);
            list.clear();
            EXPECT_TRUE(list.empty());
            EXPECT_EQ(deaths, owning ? 3 : 0) << "owning " << owning;
        }
        if (!owning)
            for (counted* c : made) delete c;
    }
}

TEST(EditorList, RemovingByValueIsRefusedWhileAnIteratorLives) {
    int deaths = 0;
    de_list list(true);
    auto* a = new counted(deaths, 1);
    auto* b = new counted(deaths, 2);
    list.append(a);
    list.append(b);
    {
        de_list_iterator it(list);
        EXPECT_EQ(list.remove(a), nullptr);
        EXPECT_EQ(list.size(), 2u);
    }
    EXPECT_EQ(list.remove(a), a);
    delete a;
    EXPECT_EQ(values(list), std::vector<int>{2});
    EXPECT_EQ(list.remove(a), nullptr) << "no longer in the list";
}

TEST(EditorList, RemovingThroughTheOnlyIteratorGoesOnWithTheSuccessor) {
    // Remove each position in turn from a list of four; the walk must see every other element once.
    for (int victim = 0; victim < 4; ++victim) {
        int deaths = 0;
        de_list list(true);
        for (int i = 0; i < 4; ++i) list.append(new counted(deaths, i));
        std::vector<int> seen;
        for (de_list_iterator it(list); it.valid(); it.next()) {
            int v = static_cast<counted*>(it.current())->value;
            seen.push_back(v);
            if (v == victim) delete it.removeCurrent();
        }
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3})) << "victim " << victim;
        std::vector<int> left;
        for (int i = 0; i < 4; ++i)
            if (i != victim) left.push_back(i);
        EXPECT_EQ(values(list), left);
        // The tail moved back when the last element went: appending still lands at the end.
        list.append(new counted(deaths, 9));
        left.push_back(9);
        EXPECT_EQ(values(list), left);
    }
}

TEST(EditorList, RemovingThroughOneOfTwoIteratorsIsRefused) {
    int deaths = 0;
    de_list list(true);
    list.append(new counted(deaths, 1));
    de_list_iterator first(list);
    de_list_iterator second(list);
    EXPECT_EQ(first.removeCurrent(), nullptr);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.locks(), 2);
}

} // namespace
