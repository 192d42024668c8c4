#include "designer/DesignerUndoStack.h"

#include <stdexcept>

TDesignerUndoStack::TDesignerUndoStack(int Depth) : FDepth(Depth < 1 ? 1 : Depth) {
    Reset({});
}

void TDesignerUndoStack::Reset(QByteArray State) {
    FStates.clear();
    FStates.push_back({std::move(State), {}});
    FIndex = 0;
    FClean = 0;
    FCleanValid = true;
}

void TDesignerUndoStack::Push(QByteArray State, const QString& Text) {
    FStates.erase(FStates.begin() + static_cast<std::ptrdiff_t>(FIndex) + 1, FStates.end());
    if (FCleanValid && FClean > FIndex) FCleanValid = false; // the saved state can no longer be reached
    FStates.push_back({std::move(State), Text});
    ++FIndex;
    while (FStates.size() > static_cast<size_t>(FDepth) + 1) {
        FStates.pop_front();
        --FIndex;
        if (FCleanValid && FClean == 0)
            FCleanValid = false;
        else if (FCleanValid)
            --FClean;
    }
}

const QByteArray& TDesignerUndoStack::Undo() {
    if (!CanUndo()) throw std::logic_error("nothing to undo");
    --FIndex;
    return Current();
}

const QByteArray& TDesignerUndoStack::Redo() {
    if (!CanRedo()) throw std::logic_error("nothing to redo");
    ++FIndex;
    return Current();
}

QString TDesignerUndoStack::UndoText() const {
    return CanUndo() ? FStates.at(FIndex).Text : QString();
}

QString TDesignerUndoStack::RedoText() const {
    return CanRedo() ? FStates.at(FIndex + 1).Text : QString();
}

void TDesignerUndoStack::SetClean() {
    FClean = FIndex;
    FCleanValid = true;
}
