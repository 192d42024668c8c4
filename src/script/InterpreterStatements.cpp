// The interpreter's statements; its expressions are in Interpreter.cpp.
#include "Interpreter.h"
#include "InterpreterDepth.h"

namespace script {

// Runs the statements in order and returns the first Break, Continue or Exit unchanged, skipping
// the rest, so the enclosing loop, routine or try decides what that flow means.
Interpreter::Flow Interpreter::execList(const StmtList& list) {
    for (const auto& s : list) {
        const Flow f = exec(*s);
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::exec(const Stmt& s) {
    // Every statement costs one step before it runs, and the Depth guard holds one nesting level
    // until the switch returns or throws, so deeply nested blocks and calls hit the fatal limit.
    tick(s.line, s.column);
    Depth depth(*this, s.line, s.column);
    switch (s.kind) {
    case Stmt::Kind::Empty:
        return Flow::Normal;
    case Stmt::Kind::Block:
        return execList(s.body);
    case Stmt::Kind::Assign:
        assign(*s.target, eval(*s.value));
        return Flow::Normal;
    case Stmt::Kind::Call:
        eval(*s.value);
        return Flow::Normal;
    case Stmt::Kind::If: {
        bool cond = false;
        const QVariant v = eval(*s.value);
        try {
            // truthOf throws ValueError for a value that has no truth; it is turned into a script
            // error at the condition's own position rather than the statement's.
            cond = truthOf(v);
        } catch (const ValueError& e) {
            fail(e.message, s.value->line, s.value->column);
        }
        if (cond) return s.first ? exec(*s.first) : Flow::Normal;
        return s.second ? exec(*s.second) : Flow::Normal;
    }
    case Stmt::Kind::While:
        // Each pass costs a step, so a loop with an empty body still drains the budget; Continue
        // simply goes to the next test, Break ends only this loop, and Exit passes outward.
        for (;;) {
            tick(s.line, s.column);
            bool cond = false;
            try {
                cond = truthOf(eval(*s.value));
            } catch (const ValueError& e) {
                fail(e.message, s.value->line, s.value->column);
            }
            if (!cond) return Flow::Normal;
            const Flow f = s.first ? exec(*s.first) : Flow::Normal;
            if (f == Flow::Break) return Flow::Normal;
            if (f == Flow::Exit) return f;
        }
    case Stmt::Kind::Repeat:
        // The body runs at least once and the loop stops when the condition becomes true; a
        // Continue in the body skips to that test.
        for (;;) {
            tick(s.line, s.column);
            const Flow f = execList(s.body);
            if (f == Flow::Break) return Flow::Normal;
            if (f == Flow::Exit) return f;
            bool cond = false;
            try {
                cond = truthOf(eval(*s.value));
            } catch (const ValueError& e) {
                fail(e.message, s.value->line, s.value->column);
            }
            if (cond) return Flow::Normal;
        }
    case Stmt::Kind::For:
        return execFor(s);
    case Stmt::Kind::Case:
        return execCase(s);
    case Stmt::Kind::With: {
        // The objects are pushed in order, and Pop shrinks the stack back to this size on every
        // way out, exceptions included, so code after the block no longer sees them.
        const size_t before = m_withs.size();
        for (const auto& w : s.withs)
            m_withs.push_back(objectOf(eval(*w), *w));
        struct Pop {
            std::vector<QVariant>& withs;
            size_t to;
            ~Pop() { withs.resize(to); }
        } pop{m_withs, before};
        return s.first ? exec(*s.first) : Flow::Normal;
    }
    case Stmt::Kind::Try:
        return execTry(s);
    case Stmt::Kind::Exit:
        if (s.value) {
            // The value is evaluated before the function check, so its side effects happen even
            // when the check fails; the stored result is what the function returns once Exit
            // unwinds to it.
            const QVariant v = eval(*s.value);
            if (m_frames.empty() || !m_frames.back().routine || !m_frames.back().routine->isFunction)
                fail(QStringLiteral("Exit with a value outside a function"), s.line, s.column);
            m_frames.back().values[static_cast<size_t>(m_frames.back().layout->resultSlot)] = v;
        }
        return Flow::Exit;
    case Stmt::Kind::Break:
        return Flow::Break;
    case Stmt::Kind::Continue:
        return Flow::Continue;
    case Stmt::Kind::Raise:
        // The message is the value's text, or a fixed text when there is none; the error is not
        // fatal, so a try can catch it.
        fail(s.value ? textOf(eval(*s.value)) : QStringLiteral("an exception was raised"), s.line, s.column);
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::execFor(const Stmt& s) {
    // Both bounds are evaluated once, before the first pass; e.g. 1 to 3 assigns 1, 2, 3; 3 downto
    // 1 assigns 3, 2, 1; 3 to 1 runs no pass.
    const auto from = toInt(eval(*s.value));
    const auto to = toInt(eval(*s.limit));
    if (!from || !to)
        fail(QStringLiteral("the bounds of a for loop must be whole numbers"), s.line, s.column);
    for (qint64 i = *from; s.downTo ? i >= *to : i <= *to; s.downTo ? --i : ++i) {
        tick(s.line, s.column);
        assign(*s.target, qlonglong(i));
        const Flow f = s.first ? exec(*s.first) : Flow::Normal;
        if (f == Flow::Break) break;
        if (f == Flow::Exit) return f;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::execCase(const Stmt& s) {
    // The selector is evaluated once; branches and labels are tried in order and only the first
    // hit runs. A range label a..b matches when a <= v <= b, e.g. 5 against 1..10, and its bounds
    // are evaluated on each test.
    const QVariant v = eval(*s.value);
    for (const CaseBranch& b : s.branches) {
        for (const auto& label : b.labels) {
            bool hit = false;
            try {
                if (label->kind == Expr::Kind::Binary && label->op == Expr::Op::Range)
                    hit = compare(v, eval(*label->args[0])) >= 0 && compare(v, eval(*label->args[1])) <= 0;
                else
                    hit = equal(v, eval(*label));
            } catch (const ValueError& e) {
                fail(e.message, label->line, label->column);
            }
            if (hit) return b.body ? exec(*b.body) : Flow::Normal;
        }
    }
    // No label matched: the else statements run, which may be none.
    return execList(s.body);
}

Interpreter::Flow Interpreter::execTry(const Stmt& s) {
    // Sizes and depth at entry, to cut the stacks back to when an error escapes from deeper code.
    const size_t frames = m_frames.size(), withs = m_withs.size();
    const int depth = m_depth;
    Flow f = Flow::Normal;
    try {
        f = execList(s.body);
    } catch (const ScriptException& e) {
        // Fatal errors, such as an exhausted budget or too deep nesting, are never caught by
        // script code.
        if (e.error.fatal) throw;
        // Back to this level: what the failed calls left is gone.
        m_frames.resize(frames);
        m_withs.resize(withs);
        m_depth = depth;
        // With finally the handler runs and the same error is thrown on; otherwise the handler is
        // the except part and its flow becomes the statement's.
        if (s.finally) {
            execList(s.handler);
            throw;
        }
        return execList(s.handler);
    }
    if (s.finally) {
        // After a body that did not fail, a Break, Continue or Exit from the finally part replaces
        // the body's flow.
        const Flow g = execList(s.handler);
        if (g != Flow::Normal) return g;
    }
    return f;
}

} // namespace script
