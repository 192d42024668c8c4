/*
 * Keeps one full current state plus a delta per step. Step 0 is an empty base, and step i holds
 * the common prefix and suffix lengths and the differing middles of states i-1 and i. undo applies
 * the current step's older middle to m_current, and redo applies the next step's newer middle.
 * push drops redo steps and merges keyed pushes within the merge window; trim drops the oldest
 * steps by count and memory budget. m_clean marks the saved index and is invalidated once that
 * state cannot be reached.
 */
#include "designer/DesignerUndoStack.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

designer::DesignerUndoStack::DesignerUndoStack(qsizetype BudgetBytes, int minSteps, int MaxSteps)
    : m_budget(BudgetBytes), m_minSteps(std::max(1, minSteps)), m_maxSteps(std::max(m_minSteps, MaxSteps)) {
    reset({});
}

designer::DesignerUndoStack::Delta designer::DesignerUndoStack::diff(const QByteArray& Older,
                                                                     const QByteArray& Newer) {
    const qsizetype shorter = std::min(Older.size(), Newer.size());
    const char* a = Older.constData();
    const char* b = Newer.constData();
    // Compare in blocks first: most of a multi-megabyte report is the same.
    constexpr qsizetype kBlock = 4096;
    qsizetype prefix = 0;
    // 4096-byte memcmp blocks skip most of the shared start; the byte loop then finds the exact
    // end.
    while (prefix + kBlock <= shorter && std::memcmp(a + prefix, b + prefix, kBlock) == 0)
        prefix += kBlock;
    while (prefix < shorter && a[prefix] == b[prefix])
        ++prefix;
    // The suffix may use only what the prefix left of the shorter array. "abcXdef" against
    // "abcYZdef" gives prefix 3, room 4 and suffix 3, so the middles are "X" and "YZ".
    const qsizetype room = shorter - prefix;
    qsizetype suffix = 0;
    while (suffix + kBlock <= room &&
           std::memcmp(a + Older.size() - suffix - kBlock, b + Newer.size() - suffix - kBlock, kBlock) == 0)
        suffix += kBlock;
    while (suffix < room && a[Older.size() - suffix - 1] == b[Newer.size() - suffix - 1])
        ++suffix;
    Delta d;
    d.prefix = prefix;
    d.suffix = suffix;
    d.older = Older.mid(prefix, Older.size() - prefix - suffix);
    d.newer = Newer.mid(prefix, Newer.size() - prefix - suffix);
    // mid() may share the whole array when nothing is cut; a step must not keep a full state alive.
    d.older.detach();
    d.newer.detach();
    return d;
}

QByteArray designer::DesignerUndoStack::apply(const QByteArray& From, qsizetype Prefix, qsizetype Suffix,
                                              const QByteArray& Middle) {
    QByteArray out;
    out.reserve(Prefix + Middle.size() + Suffix);
    // From must be a state the delta was measured on, with the same prefix and suffix:
    // apply("abcYZdef", 3, 3, "X") gives "abcXdef".
    out.append(From.constData(), Prefix);
    out.append(Middle);
    out.append(From.constData() + From.size() - Suffix, Suffix);
    return out;
}

void designer::DesignerUndoStack::reset(QByteArray State) {
    m_steps.clear();
    // The base step has an empty delta; index 0 is the state given to reset.
    m_steps.push_back({});
    m_current = std::move(State);
    m_index = 0;
    m_clean = 0;
    m_cleanValid = true;
    m_stepBytes = 0;
    m_dropped = 0;
    endMerging();
}

void designer::DesignerUndoStack::push(QByteArray State, const QString& Text, const QString& MergeKey) {
    const auto now = std::chrono::steady_clock::now();
    // A merge needs an open gesture with the same non-empty key, a top step other than the base
    // with nothing to redo, a push within the window, and a top that is not the saved state, so
    // the clean mark never ends up naming a changed state.
    const bool merge = m_mergeOpen && !MergeKey.isEmpty() && m_index > 0 && m_index + 1 == m_steps.size() &&
                       m_steps[m_index].mergeKey == MergeKey && now - m_lastPush < m_mergeWindow &&
                       !(m_cleanValid && m_clean == m_index);
    // Redo steps are discarded with their bytes subtracted.
    while (m_steps.size() > m_index + 1) {
        m_stepBytes -= m_steps.back().fromPrevious.bytes();
        m_steps.pop_back();
    }
    if (m_cleanValid && m_clean > m_index) m_cleanValid = false; // the saved state can no longer be reached
    if (merge) {
        // The step now leads from the state before the gesture to the new state.
        Step& top = m_steps[m_index];
        // The state before the top step is rebuilt from the current one, so the rediffed step
        // spans the whole gesture.
        const QByteArray before =
            apply(m_current, top.fromPrevious.prefix, top.fromPrevious.suffix, top.fromPrevious.older);
        m_stepBytes -= top.fromPrevious.bytes();
        top.fromPrevious = diff(before, State);
        m_stepBytes += top.fromPrevious.bytes();
    } else {
        Step step;
        step.text = Text;
        step.mergeKey = MergeKey;
        step.fromPrevious = diff(m_current, State);
        m_stepBytes += step.fromPrevious.bytes();
        m_steps.push_back(std::move(step));
        ++m_index;
    }
    m_current = std::move(State);
    // Only a keyed push leaves merging open for the next one.
    m_mergeOpen = !MergeKey.isEmpty();
    m_lastPush = now;
    trim();
}

void designer::DesignerUndoStack::trim() {
    auto over = [this] {
        const int steps = static_cast<int>(m_steps.size()) - 1;
        // Steps are counted without the base and never go below m_minSteps.
        if (steps <= m_minSteps) return false;
        return steps > m_maxSteps || memoryUse() > m_budget;
    };
    // Only steps below the current state are dropped; what can be redone stays.
    while (m_index > 0 && over()) {
        m_steps.pop_front();
        // The new front becomes the base: no state precedes it, so its delta is emptied and its
        // bytes subtracted.
        m_stepBytes -= m_steps.front().fromPrevious.bytes();
        m_steps.front().fromPrevious = {};
        --m_index;
        ++m_dropped;
        // A saved state at index 0 is the base just dropped; any other saved index shifts down by
        // one.
        if (m_cleanValid && m_clean == 0)
            m_cleanValid = false;
        else if (m_cleanValid)
            --m_clean;
    }
}

void designer::DesignerUndoStack::replaceCurrent(QByteArray State) {
    // The delta into the current state is redone against State, so undo still reaches the previous
    // state.
    if (m_index > 0) {
        Step& top = m_steps[m_index];
        const QByteArray before =
            apply(m_current, top.fromPrevious.prefix, top.fromPrevious.suffix, top.fromPrevious.older);
        m_stepBytes -= top.fromPrevious.bytes();
        top.fromPrevious = diff(before, State);
        m_stepBytes += top.fromPrevious.bytes();
    }
    if (m_index + 1 < m_steps.size()) {
        Step& next = m_steps[m_index + 1];
        // The next state is rebuilt before m_current changes, so redo still reaches it from State.
        const QByteArray after =
            apply(m_current, next.fromPrevious.prefix, next.fromPrevious.suffix, next.fromPrevious.newer);
        m_stepBytes -= next.fromPrevious.bytes();
        next.fromPrevious = diff(State, after);
        m_stepBytes += next.fromPrevious.bytes();
    }
    m_current = std::move(State);
    endMerging();
}

const QByteArray& designer::DesignerUndoStack::undo() {
    if (!canUndo()) throw std::logic_error("nothing to undo");
    const Delta& d = m_steps[m_index].fromPrevious;
    // The step at m_index leads into the current state, so its older middle restores the state
    // before it.
    m_current = apply(m_current, d.prefix, d.suffix, d.older);
    --m_index;
    endMerging();
    return m_current;
}

const QByteArray& designer::DesignerUndoStack::redo() {
    if (!canRedo()) throw std::logic_error("nothing to redo");
    // The index moves first because the delta into the next state belongs to step m_index + 1.
    ++m_index;
    const Delta& d = m_steps[m_index].fromPrevious;
    m_current = apply(m_current, d.prefix, d.suffix, d.newer);
    endMerging();
    return m_current;
}

QString designer::DesignerUndoStack::undoText() const {
    return canUndo() ? m_steps.at(m_index).text : QString();
}

QString designer::DesignerUndoStack::redoText() const {
    return canRedo() ? m_steps.at(m_index + 1).text : QString();
}

void designer::DesignerUndoStack::setClean() {
    // The current index becomes the saved state.
    m_clean = m_index;
    m_cleanValid = true;
    endMerging();
}
