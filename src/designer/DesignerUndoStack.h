#pragma once

#include <QByteArray>
#include <QString>
#include <deque>

// The designer's undo history: after every change the whole report, saved into memory.
// Undo and Redo hand back the saved state to reload, so that a reload rebuilds everything
// derived from the report (the table registry among it) exactly as opening a file does.
class TDesignerUndoStack {
public:
    // Depth: how many changes can be undone.
    explicit TDesignerUndoStack(int Depth = 100);

    // Starts over with the state of a freshly loaded report; that state is clean.
    void Reset(QByteArray State);
    // Records the state after a change; whatever could be redone is dropped.
    void Push(QByteArray State, const QString& Text);

    bool CanUndo() const { return FIndex > 0; }
    bool CanRedo() const { return FIndex + 1 < FStates.size(); }
    // Steps back (or forward) and returns the state to reload.
    const QByteArray& Undo();
    const QByteArray& Redo();
    const QByteArray& Current() const { return FStates.at(FIndex).State; }

    // What the next Undo / Redo reverts or repeats, e.g. "Move".
    QString UndoText() const;
    QString RedoText() const;

    int Depth() const { return FDepth; }
    int UndoCount() const { return static_cast<int>(FIndex); }
    int RedoCount() const { return static_cast<int>(FStates.size() - FIndex - 1); }

    // Clean: the current state is the one last saved to (or loaded from) a file.
    bool IsClean() const { return FCleanValid && FClean == FIndex; }
    void SetClean();

private:
    struct TEntry {
        QByteArray State;
        QString Text; // the change that led to this state
    };
    std::deque<TEntry> FStates;
    size_t FIndex = 0;
    size_t FClean = 0;
    bool FCleanValid = false;
    int FDepth;
};
