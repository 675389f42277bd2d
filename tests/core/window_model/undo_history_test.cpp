/*
 * Checks that a history given the present state hands back the one to return to, moves steps
 * between its undo and redo sides, and drops the oldest beyond its limit.
 */
#include "window_model/undo_history.h"

#include <gtest/gtest.h>

#include <string>

namespace kallistor {
namespace {

TEST(UndoHistory, StepsGoBackAndForthAndANewStepDropsTheRedoSide)
{
    UndoHistory<int> history(3);
    EXPECT_FALSE(history.can_undo());
    EXPECT_FALSE(history.undo(0).has_value());
    history.record("a", 0); // 0 -> 1
    history.record("b", 1); // 1 -> 2
    EXPECT_EQ(history.undo_name(), "b");
    EXPECT_EQ(history.undo(2), 1);
    EXPECT_EQ(history.redo_name(), "b");
    EXPECT_EQ(history.undo(1), 0);
    EXPECT_FALSE(history.can_undo());
    EXPECT_EQ(history.redo(0), 1);
    history.record("c", 1); // 1 -> 5: "b" can no longer be redone
    EXPECT_FALSE(history.can_redo());
    EXPECT_EQ(history.undo_name(), "c");
}

TEST(UndoHistory, KeepsOnlyTheNewestStepsUpToItsLimit)
{
    UndoHistory<int> history(100);
    // Step k is recorded with the state before it, so 250 steps lead to state 250. With a limit of
    // 100, steps 150 to 249 remain.
    for (int k = 0; k < 250; ++k)
        history.record("step " + std::to_string(k), k);
    EXPECT_EQ(history.undo_count(), 100U);
    int last = 250;
    while (auto before = history.undo(last))
        last = *before;
    EXPECT_EQ(last, 150); // the state before the oldest step kept
    EXPECT_EQ(history.redo_count(), 100U);
}

} // namespace
} // namespace kallistor
