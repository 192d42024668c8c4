#include "designer/DesignerUndoStack.h"

#include <gtest/gtest.h>

namespace {

QByteArray S(int n) {
    return QByteArray::number(n);
}

TEST(DesignerUndoStack, UndoRedoWalkTheStatesAndANewChangeDropsTheRedoBranch) {
    designer::DesignerUndoStack undo;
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

// A large state with one changed spot, as a one-object edit of a big report leaves it.
QByteArray Big(int n) {
    QByteArray s(1 << 20, 'x');
    const QByteArray mark = QByteArray::number(n);
    s.replace(500000, mark.size(), mark);
    return s;
}

TEST(DesignerUndoStack, AStepCostsWhatItChangedAndEveryStateComesBack) {
    designer::DesignerUndoStack undo;
    undo.Reset(Big(0));
    for (int i = 1; i <= 200; ++i)
        undo.Push(Big(i), "Edit");
    EXPECT_EQ(undo.UndoCount(), 200);
    // One whole state and two hundred small differences.
    EXPECT_LT(undo.MemoryUse(), Big(0).size() + 200 * 64);
    for (int i = 199; i >= 0; --i)
        ASSERT_EQ(undo.Undo(), Big(i)) << i;
    for (int i = 1; i <= 200; ++i)
        ASSERT_EQ(undo.Redo(), Big(i)) << i;
    // States of different lengths, changed at the ends.
    undo.Reset("abc");
    undo.Push("xabcy", "wrap");
    undo.Push("", "clear");
    undo.Push("abc", "again");
    EXPECT_EQ(undo.Undo(), QByteArray());
    EXPECT_EQ(undo.Undo(), QByteArray("xabcy"));
    EXPECT_EQ(undo.Undo(), QByteArray("abc"));
    EXPECT_EQ(undo.Redo(), QByteArray("xabcy"));
}

TEST(DesignerUndoStack, KeepsToItsBudgetButNeverBelowTheMinimumAndForgetsAStateItDropped) {
    // Unrelated states of 1000 bytes: each step costs about 2000 bytes.
    auto state = [](int n) { return QByteArray(1000, char('a' + n % 26)); };
    designer::DesignerUndoStack undo(30000, 5);
    undo.Reset(state(0));
    for (int i = 1; i <= 40; ++i)
        undo.Push(state(i), "Edit");
    EXPECT_LE(undo.MemoryUse(), 30000);
    EXPECT_GE(undo.UndoCount(), 5);
    EXPECT_EQ(undo.DroppedCount(), 40 - undo.UndoCount());
    const int kept = undo.UndoCount();
    while (undo.CanUndo())
        undo.Undo();
    EXPECT_EQ(undo.Current(), state(40 - kept));
    // The saved (clean) state fell off the bottom: no state is clean any more.
    EXPECT_FALSE(undo.IsClean());

    // A budget smaller than the minimum number of steps: the minimum wins.
    designer::DesignerUndoStack tight(100, 5);
    tight.Reset(state(0));
    for (int i = 1; i <= 12; ++i)
        tight.Push(state(i), "Edit");
    EXPECT_EQ(tight.UndoCount(), 5);
    EXPECT_EQ(tight.DroppedCount(), 7);
}

TEST(DesignerUndoStack, StepsOfOneGestureMerge) {
    designer::DesignerUndoStack undo;
    undo.Reset(S(0));
    undo.Push(S(1), "Colour");
    for (int i = 2; i <= 101; ++i)
        undo.Push(S(i), "Move", "Move:1");
    EXPECT_EQ(undo.UndoCount(), 2);
    EXPECT_EQ(undo.UndoText(), "Move");
    EXPECT_EQ(undo.Undo(), S(1));
    EXPECT_EQ(undo.Redo(), S(101));

    // Not across an undo, a save, another key, a change without a key, or a pause.
    undo.Push(S(102), "Move", "Move:1"); // after the redo: a step of its own
    EXPECT_EQ(undo.UndoCount(), 3);
    undo.SetClean();
    undo.Push(S(103), "Move", "Move:1");
    undo.Push(S(104), "Move", "Move:2");
    undo.Push(S(105), "Text");
    undo.Push(S(106), "Move", "Move:2");
    EXPECT_EQ(undo.UndoCount(), 7);
    undo.SetMergeWindow(std::chrono::milliseconds(0));
    undo.Push(S(107), "Move", "Move:2");
    EXPECT_EQ(undo.UndoCount(), 8);
    EXPECT_EQ(undo.Undo(), S(106));
}

TEST(DesignerUndoStack, CleanStateFollowsSavesAndIsLostWhenItsBranchIsDropped) {
    designer::DesignerUndoStack undo;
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

// What saving adds to the report (its dates) takes the current state's place: undo and
// redo lead to it and away from it, and no step is added.
TEST(DesignerUndoStack, ReplacingTheCurrentStateKeepsTheWayBackAndForth) {
    designer::DesignerUndoStack undo;
    undo.Reset("<r a=\"1\" date=\"0\"/>");
    undo.Push("<r a=\"2\" date=\"0\"/>", "A");
    undo.Push("<r a=\"3\" date=\"0\"/>", "A again");
    undo.Undo();
    undo.ReplaceCurrent("<r a=\"2\" date=\"9\"/>");
    EXPECT_EQ(undo.UndoCount(), 1);
    EXPECT_EQ(undo.RedoCount(), 1);
    EXPECT_EQ(undo.Current(), QByteArray("<r a=\"2\" date=\"9\"/>"));
    EXPECT_EQ(undo.Redo(), QByteArray("<r a=\"3\" date=\"0\"/>"));
    EXPECT_EQ(undo.Undo(), QByteArray("<r a=\"2\" date=\"9\"/>"));
    EXPECT_EQ(undo.Undo(), QByteArray("<r a=\"1\" date=\"0\"/>"));
    EXPECT_EQ(undo.Redo(), QByteArray("<r a=\"2\" date=\"9\"/>"));
}

} // namespace
