#include "designer/DesignerUndoStack.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

designer::DesignerUndoStack::DesignerUndoStack(qsizetype BudgetBytes, int MinSteps, int MaxSteps)
    : FBudget(BudgetBytes), FMinSteps(std::max(1, MinSteps)), FMaxSteps(std::max(FMinSteps, MaxSteps)) {
    Reset({});
}

designer::DesignerUndoStack::Delta designer::DesignerUndoStack::Diff(const QByteArray& Older,
                                                                     const QByteArray& Newer) {
    const qsizetype shorter = std::min(Older.size(), Newer.size());
    const char* a = Older.constData();
    const char* b = Newer.constData();
    // Compare in blocks first: most of a multi-megabyte report is the same.
    constexpr qsizetype kBlock = 4096;
    qsizetype prefix = 0;
    while (prefix + kBlock <= shorter && std::memcmp(a + prefix, b + prefix, kBlock) == 0)
        prefix += kBlock;
    while (prefix < shorter && a[prefix] == b[prefix])
        ++prefix;
    const qsizetype room = shorter - prefix;
    qsizetype suffix = 0;
    while (suffix + kBlock <= room &&
           std::memcmp(a + Older.size() - suffix - kBlock, b + Newer.size() - suffix - kBlock, kBlock) == 0)
        suffix += kBlock;
    while (suffix < room && a[Older.size() - suffix - 1] == b[Newer.size() - suffix - 1])
        ++suffix;
    Delta d;
    d.Prefix = prefix;
    d.Suffix = suffix;
    d.Older = Older.mid(prefix, Older.size() - prefix - suffix);
    d.Newer = Newer.mid(prefix, Newer.size() - prefix - suffix);
    // mid() may share the whole array when nothing is cut; a step must not keep a full state alive.
    d.Older.detach();
    d.Newer.detach();
    return d;
}

QByteArray designer::DesignerUndoStack::Apply(const QByteArray& From, qsizetype Prefix, qsizetype Suffix,
                                              const QByteArray& Middle) {
    QByteArray out;
    out.reserve(Prefix + Middle.size() + Suffix);
    out.append(From.constData(), Prefix);
    out.append(Middle);
    out.append(From.constData() + From.size() - Suffix, Suffix);
    return out;
}

void designer::DesignerUndoStack::Reset(QByteArray State) {
    FSteps.clear();
    FSteps.push_back({});
    FCurrent = std::move(State);
    FIndex = 0;
    FClean = 0;
    FCleanValid = true;
    FStepBytes = 0;
    FDropped = 0;
    EndMerging();
}

void designer::DesignerUndoStack::Push(QByteArray State, const QString& Text, const QString& MergeKey) {
    const auto now = std::chrono::steady_clock::now();
    const bool merge = FMergeOpen && !MergeKey.isEmpty() && FIndex > 0 && FIndex + 1 == FSteps.size() &&
                       FSteps[FIndex].MergeKey == MergeKey && now - FLastPush < FMergeWindow &&
                       !(FCleanValid && FClean == FIndex);
    while (FSteps.size() > FIndex + 1) {
        FStepBytes -= FSteps.back().FromPrevious.Bytes();
        FSteps.pop_back();
    }
    if (FCleanValid && FClean > FIndex) FCleanValid = false; // the saved state can no longer be reached
    if (merge) {
        // The step now leads from the state before the gesture to the new state.
        Step& top = FSteps[FIndex];
        const QByteArray before =
            Apply(FCurrent, top.FromPrevious.Prefix, top.FromPrevious.Suffix, top.FromPrevious.Older);
        FStepBytes -= top.FromPrevious.Bytes();
        top.FromPrevious = Diff(before, State);
        FStepBytes += top.FromPrevious.Bytes();
    } else {
        Step step;
        step.Text = Text;
        step.MergeKey = MergeKey;
        step.FromPrevious = Diff(FCurrent, State);
        FStepBytes += step.FromPrevious.Bytes();
        FSteps.push_back(std::move(step));
        ++FIndex;
    }
    FCurrent = std::move(State);
    FMergeOpen = !MergeKey.isEmpty();
    FLastPush = now;
    Trim();
}

void designer::DesignerUndoStack::Trim() {
    auto over = [this] {
        const int steps = static_cast<int>(FSteps.size()) - 1;
        if (steps <= FMinSteps) return false;
        return steps > FMaxSteps || MemoryUse() > FBudget;
    };
    // Only steps below the current state are dropped; what can be redone stays.
    while (FIndex > 0 && over()) {
        FSteps.pop_front();
        FStepBytes -= FSteps.front().FromPrevious.Bytes();
        FSteps.front().FromPrevious = {};
        --FIndex;
        ++FDropped;
        if (FCleanValid && FClean == 0)
            FCleanValid = false;
        else if (FCleanValid)
            --FClean;
    }
}

void designer::DesignerUndoStack::ReplaceCurrent(QByteArray State) {
    if (FIndex > 0) {
        Step& top = FSteps[FIndex];
        const QByteArray before =
            Apply(FCurrent, top.FromPrevious.Prefix, top.FromPrevious.Suffix, top.FromPrevious.Older);
        FStepBytes -= top.FromPrevious.Bytes();
        top.FromPrevious = Diff(before, State);
        FStepBytes += top.FromPrevious.Bytes();
    }
    if (FIndex + 1 < FSteps.size()) {
        Step& next = FSteps[FIndex + 1];
        const QByteArray after =
            Apply(FCurrent, next.FromPrevious.Prefix, next.FromPrevious.Suffix, next.FromPrevious.Newer);
        FStepBytes -= next.FromPrevious.Bytes();
        next.FromPrevious = Diff(State, after);
        FStepBytes += next.FromPrevious.Bytes();
    }
    FCurrent = std::move(State);
    EndMerging();
}

const QByteArray& designer::DesignerUndoStack::Undo() {
    if (!CanUndo()) throw std::logic_error("nothing to undo");
    const Delta& d = FSteps[FIndex].FromPrevious;
    FCurrent = Apply(FCurrent, d.Prefix, d.Suffix, d.Older);
    --FIndex;
    EndMerging();
    return FCurrent;
}

const QByteArray& designer::DesignerUndoStack::Redo() {
    if (!CanRedo()) throw std::logic_error("nothing to redo");
    ++FIndex;
    const Delta& d = FSteps[FIndex].FromPrevious;
    FCurrent = Apply(FCurrent, d.Prefix, d.Suffix, d.Newer);
    EndMerging();
    return FCurrent;
}

QString designer::DesignerUndoStack::UndoText() const {
    return CanUndo() ? FSteps.at(FIndex).Text : QString();
}

QString designer::DesignerUndoStack::RedoText() const {
    return CanRedo() ? FSteps.at(FIndex + 1).Text : QString();
}

void designer::DesignerUndoStack::SetClean() {
    FClean = FIndex;
    FCleanValid = true;
    EndMerging();
}
