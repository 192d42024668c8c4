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

    explicit DesignerUndoStack(qsizetype BudgetBytes = kDefaultBudget, int minSteps = kDefaultMinSteps,
                               int MaxSteps = kDefaultMaxSteps);

    // Starts over with the state of a freshly loaded report; that state is clean.
    void reset(QByteArray State);
    // Records the state after a change; whatever could be redone is dropped. A change whose
    // MergeKey is not empty and equals that of the change just recorded, made within the
    // merge window of it, replaces that step instead of adding one (the nudges of one
    // gesture are one step). Undo, Redo, Reset and setClean end the merging.
    void push(QByteArray State, const QString& Text, const QString& MergeKey = {});

    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index + 1 < m_steps.size(); }
    // Steps back (or forward) and returns the state to reload.
    const QByteArray& undo();
    const QByteArray& redo();
    const QByteArray& current() const { return m_current; }

    // What the next Undo / Redo reverts or repeats, e.g. "Move".
    QString undoText() const;
    QString redoText() const;

    int undoCount() const { return static_cast<int>(m_index); }
    int redoCount() const { return static_cast<int>(m_steps.size() - m_index - 1); }
    // Steps dropped from the bottom to keep the budget (or the step limit) since the last Reset.
    int droppedCount() const { return m_dropped; }

    // Bytes the history holds: the current state and every step's difference.
    qsizetype memoryUse() const { return m_current.size() + m_stepBytes; }
    qsizetype budget() const { return m_budget; }
    int minSteps() const { return m_minSteps; }
    void setMergeWindow(std::chrono::milliseconds Window) { m_mergeWindow = Window; }

    // Clean: the current state is the one last saved to (or loaded from) a file.
    bool isClean() const { return m_cleanValid && m_clean == m_index; }
    void setClean();
    // Puts State in place of the current state without a step of its own (what saving adds
    // to the report, such as its change date): undo and redo lead to and from it as before.
    void replaceCurrent(QByteArray State);

private:
    // How a state differs from the one before it: both share Prefix leading and Suffix
    // trailing bytes; Older and Newer are what lies between.
    struct Delta {
        qsizetype prefix = 0;
        qsizetype suffix = 0;
        QByteArray older;
        QByteArray newer;
        qsizetype bytes() const { return older.size() + newer.size(); }
    };
    struct Step {
        QString text; // the change that led to this state
        Delta fromPrevious;
        QString mergeKey;
    };
    static Delta diff(const QByteArray& Older, const QByteArray& Newer);
    static QByteArray apply(const QByteArray& From, qsizetype Prefix, qsizetype Suffix,
                            const QByteArray& Middle);
    void trim();
    void endMerging() { m_mergeOpen = false; }

    std::deque<Step> m_steps; // m_steps[0] is the oldest state kept; it has no difference
    QByteArray m_current;
    size_t m_index = 0;
    size_t m_clean = 0;
    bool m_cleanValid = false;
    qsizetype m_stepBytes = 0;
    qsizetype m_budget;
    int m_minSteps;
    int m_maxSteps;
    int m_dropped = 0;
    bool m_mergeOpen = false;
    std::chrono::steady_clock::time_point m_lastPush;
    std::chrono::milliseconds m_mergeWindow = kDefaultMergeWindow;
};

} // namespace designer
