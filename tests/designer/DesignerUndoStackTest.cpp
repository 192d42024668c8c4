#include "designer/DesignerUndoStack.h"

#include <gtest/gtest.h>

namespace {

QByteArray S(int n) {
    return QByteArray::number(n);
}

TEST(DesignerUndoStack, UndoRedoWalkTheStatesAndANewChangeDropsTheRedoBranch) {
    TDesignerUndoStack undo(10);
    undo.Reset(S(0));
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_TRUE(undo.IsClean());
    undo.Push(S(1), "Move");
    undo.Push(S(2), "Size");
    EXPECT_FALSE(undo.IsClean());
    EXPECT_EQ(undo.UndoText(), "Size");
    EXPECT_EQ(undo.Undo(), S(1));
    EXPECT_EQ(undo.RedoText(), "Size");
    EXPECT_EQ(undo.Undo(), S(0));
    EXPECT_TRUE(undo.IsClean());
    EXPECT_EQ(undo.Redo(), S(1));
    undo.Push(S(3), "Delete");
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_EQ(undo.Undo(), S(1));
    EXPECT_EQ(undo.Undo(), S(0));
    EXPECT_FALSE(undo.CanUndo());
}

TEST(DesignerUndoStack, KeepsItsDepthAndForgetsAStateItDropped) {
    TDesignerUndoStack undo(50);
    undo.Reset(S(0));
    for (int i = 1; i <= 80; ++i)
        undo.Push(S(i), "Edit");
    EXPECT_EQ(undo.UndoCount(), 50);
    int steps = 0;
    while (undo.CanUndo()) {
        undo.Undo();
        ++steps;
    }
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(undo.Current(), S(30));
    // The saved (clean) state fell off the bottom: no state is clean any more.
    EXPECT_FALSE(undo.IsClean());
}

TEST(DesignerUndoStack, CleanStateFollowsSavesAndIsLostWhenItsBranchIsDropped) {
    TDesignerUndoStack undo(10);
    undo.Reset(S(0));
    undo.Push(S(1), "a");
    undo.Push(S(2), "b");
    undo.SetClean(); // saved at 2
    undo.Undo();
    EXPECT_FALSE(undo.IsClean());
    undo.Redo();
    EXPECT_TRUE(undo.IsClean());
    undo.Undo();
    undo.Push(S(3), "c"); // 2 can no longer be reached
    undo.Undo();
    EXPECT_FALSE(undo.IsClean());
    undo.Redo();
    EXPECT_FALSE(undo.IsClean());
}

} // namespace
