#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <deque>

namespace designer {

// The designer's undo history: after every change the whole report, saved into memory as
// plain XML. Undo and Redo hand back the saved state to reload, so that a reload rebuilds
// everything derived from the report exactly as opening a file does.
//
// Only the current state is held whole; every other state is kept as the bytes in which it
// differs from its neighbour, so a step costs about what it changed. The history keeps to a
// memory budget by dropping its oldest steps, but never drops below a minimum number of
// steps.
class DesignerUndoStack {
public:
    static constexpr qsizetype kDefaultBudget = qsizetype(256) << 20;
    static constexpr int kDefaultMinSteps = 20;
    static constexpr int kDefaultMaxSteps = 1000;
    static constexpr std::chrono::milliseconds kDefaultMergeWindow{1000};

    explicit DesignerUndoStack(qsizetype BudgetBytes = kDefaultBudget, int MinSteps = kDefaultMinSteps,
                               int MaxSteps = kDefaultMaxSteps);

    // Starts over with the state of a freshly loaded report; that state is clean.
    void Reset(QByteArray State);
    // Records the state after a change; whatever could be redone is dropped. A change whose
    // MergeKey is not empty and equals that of the change just recorded, made within the
    // merge window of it, replaces that step instead of adding one (the nudges of one
    // gesture are one step). Undo, Redo, Reset and SetClean end the merging.
    void Push(QByteArray State, const QString& Text, const QString& MergeKey = {});

    bool CanUndo() const { return FIndex > 0; }
    bool CanRedo() const { return FIndex + 1 < FSteps.size(); }
    // Steps back (or forward) and returns the state to reload.
    const QByteArray& Undo();
    const QByteArray& Redo();
    const QByteArray& Current() const { return FCurrent; }

    // What the next Undo / Redo reverts or repeats, e.g. "Move".
    QString UndoText() const;
    QString RedoText() const;

    int UndoCount() const { return static_cast<int>(FIndex); }
    int RedoCount() const { return static_cast<int>(FSteps.size() - FIndex - 1); }
    // Steps dropped from the bottom to keep the budget (or the step limit) since the last Reset.
    int DroppedCount() const { return FDropped; }

    // Bytes the history holds: the current state and every step's difference.
    qsizetype MemoryUse() const { return FCurrent.size() + FStepBytes; }
    qsizetype Budget() const { return FBudget; }
    int MinSteps() const { return FMinSteps; }
    void SetMergeWindow(std::chrono::milliseconds Window) { FMergeWindow = Window; }

    // Clean: the current state is the one last saved to (or loaded from) a file.
    bool IsClean() const { return FCleanValid && FClean == FIndex; }
    void SetClean();
    // Puts State in place of the current state without a step of its own (what saving adds
    // to the report, such as its change date): undo and redo lead to and from it as before.
    void ReplaceCurrent(QByteArray State);

private:
    // How a state differs from the one before it: both share Prefix leading and Suffix
    // trailing bytes; Older and Newer are what lies between.
    struct Delta {
        qsizetype Prefix = 0;
        qsizetype Suffix = 0;
        QByteArray Older;
        QByteArray Newer;
        qsizetype Bytes() const { return Older.size() + Newer.size(); }
    };
    struct Step {
        QString Text; // the change that led to this state
        Delta FromPrevious;
        QString MergeKey;
    };
    static Delta Diff(const QByteArray& Older, const QByteArray& Newer);
    static QByteArray Apply(const QByteArray& From, qsizetype Prefix, qsizetype Suffix,
                            const QByteArray& Middle);
    void Trim();
    void EndMerging() { FMergeOpen = false; }

    std::deque<Step> FSteps; // FSteps[0] is the oldest state kept; it has no difference
    QByteArray FCurrent;
    size_t FIndex = 0;
    size_t FClean = 0;
    bool FCleanValid = false;
    qsizetype FStepBytes = 0;
    qsizetype FBudget;
    int FMinSteps;
    int FMaxSteps;
    int FDropped = 0;
    bool FMergeOpen = false;
    std::chrono::steady_clock::time_point FLastPush;
    std::chrono::milliseconds FMergeWindow = kDefaultMergeWindow;
};

} // namespace designer
