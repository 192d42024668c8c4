#include "designer/DesignerUndoStack.h"

#include <gtest/gtest.h>

namespace {

QByteArray S(int n) {
    return QByteArray::number(n);
}

TEST(DesignerUndoStack, UndoRedoWalkTheStatesAndANewChangeDropsTheRedoBranch) {
    designer::DesignerUndoStack undo;
    undo.reset(S(0));
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(undo.isClean());
    undo.push(S(1), "Move");
    undo.push(S(2), "Size");
    EXPECT_FALSE(undo.isClean());
    EXPECT_EQ(undo.undoText(), "Size");
    EXPECT_EQ(undo.undo(), S(1));
    EXPECT_EQ(undo.redoText(), "Size");
    EXPECT_EQ(undo.undo(), S(0));
    EXPECT_TRUE(undo.isClean());
    EXPECT_EQ(undo.redo(), S(1));
    undo.push(S(3), "Delete");
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.undo(), S(1));
    EXPECT_EQ(undo.undo(), S(0));
    EXPECT_FALSE(undo.canUndo());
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
    undo.reset(Big(0));
    for (int i = 1; i <= 200; ++i)
        undo.push(Big(i), "Edit");
    EXPECT_EQ(undo.undoCount(), 200);
    // One whole state and two hundred small differences.
    EXPECT_LT(undo.memoryUse(), Big(0).size() + 200 * 64);
    for (int i = 199; i >= 0; --i)
        ASSERT_EQ(undo.undo(), Big(i)) << i;
    for (int i = 1; i <= 200; ++i)
        ASSERT_EQ(undo.redo(), Big(i)) << i;
    // States of different lengths, changed at the ends.
    undo.reset("abc");
    undo.push("xabcy", "wrap");
    undo.push("", "clear");
    undo.push("abc", "again");
    EXPECT_EQ(undo.undo(), QByteArray());
    EXPECT_EQ(undo.undo(), QByteArray("xabcy"));
    EXPECT_EQ(undo.undo(), QByteArray("abc"));
    EXPECT_EQ(undo.redo(), QByteArray("xabcy"));
}

TEST(DesignerUndoStack, KeepsToItsBudgetButNeverBelowTheMinimumAndForgetsAStateItDropped) {
    // Unrelated states of 1000 bytes: each step costs about 2000 bytes.
    auto state = [](int n) { return QByteArray(1000, char('a' + n % 26)); };
    designer::DesignerUndoStack undo(30000, 5);
    undo.reset(state(0));
    for (int i = 1; i <= 40; ++i)
        undo.push(state(i), "Edit");
    EXPECT_LE(undo.memoryUse(), 30000);
    EXPECT_GE(undo.undoCount(), 5);
    EXPECT_EQ(undo.droppedCount(), 40 - undo.undoCount());
    const int kept = undo.undoCount();
    while (undo.canUndo())
        undo.undo();
    EXPECT_EQ(undo.current(), state(40 - kept));
    // The saved (clean) state fell off the bottom: no state is clean any more.
    EXPECT_FALSE(undo.isClean());

    // A budget smaller than the minimum number of steps: the minimum wins.
    designer::DesignerUndoStack tight(100, 5);
    tight.reset(state(0));
    for (int i = 1; i <= 12; ++i)
        tight.push(state(i), "Edit");
    EXPECT_EQ(tight.undoCount(), 5);
    EXPECT_EQ(tight.droppedCount(), 7);
}

TEST(DesignerUndoStack, StepsOfOneGestureMerge) {
    designer::DesignerUndoStack undo;
    undo.reset(S(0));
    undo.push(S(1), "Colour");
    for (int i = 2; i <= 101; ++i)
        undo.push(S(i), "Move", "Move:1");
    EXPECT_EQ(undo.undoCount(), 2);
    EXPECT_EQ(undo.undoText(), "Move");
    EXPECT_EQ(undo.undo(), S(1));
    EXPECT_EQ(undo.redo(), S(101));

    // Not across an undo, a save, another key, a change without a key, or a pause.
    undo.push(S(102), "Move", "Move:1"); // after the redo: a step of its own
    EXPECT_EQ(undo.undoCount(), 3);
    undo.setClean();
    undo.push(S(103), "Move", "Move:1");
    undo.push(S(104), "Move", "Move:2");
    undo.push(S(105), "Text");
    undo.push(S(106), "Move", "Move:2");
    EXPECT_EQ(undo.undoCount(), 7);
    undo.setMergeWindow(std::chrono::milliseconds(0));
    undo.push(S(107), "Move", "Move:2");
    EXPECT_EQ(undo.undoCount(), 8);
    EXPECT_EQ(undo.undo(), S(106));
}

TEST(DesignerUndoStack, CleanStateFollowsSavesAndIsLostWhenItsBranchIsDropped) {
    designer::DesignerUndoStack undo;
    undo.reset(S(0));
    undo.push(S(1), "a");
    undo.push(S(2), "b");
    undo.setClean(); // saved at 2
    undo.undo();
    EXPECT_FALSE(undo.isClean());
    undo.redo();
    EXPECT_TRUE(undo.isClean());
    undo.undo();
    undo.push(S(3), "c"); // 2 can no longer be reached
    undo.undo();
    EXPECT_FALSE(undo.isClean());
    undo.redo();
    EXPECT_FALSE(undo.isClean());
}

// What saving adds to the report (its dates) takes the current state's place: undo and
// redo lead to it and away from it, and no step is added.
TEST(DesignerUndoStack, ReplacingTheCurrentStateKeepsTheWayBackAndForth) {
    designer::DesignerUndoStack undo;
    undo.reset("<r a=\"1\" date=\"0\"/>");
    undo.push("<r a=\"2\" date=\"0\"/>", "A");
    undo.push("<r a=\"3\" date=\"0\"/>", "A again");
    undo.undo();
    undo.replaceCurrent("<r a=\"2\" date=\"9\"/>");
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.redoCount(), 1);
    EXPECT_EQ(undo.current(), QByteArray("<r a=\"2\" date=\"9\"/>"));
    EXPECT_EQ(undo.redo(), QByteArray("<r a=\"3\" date=\"0\"/>"));
    EXPECT_EQ(undo.undo(), QByteArray("<r a=\"2\" date=\"9\"/>"));
    EXPECT_EQ(undo.undo(), QByteArray("<r a=\"1\" date=\"0\"/>"));
    EXPECT_EQ(undo.redo(), QByteArray("<r a=\"2\" date=\"9\"/>"));
}

} // namespace
