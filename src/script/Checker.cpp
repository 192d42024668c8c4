/*
 * Checks a parsed script for errors that would fail whenever it runs. check parses the source and
 * stops at the first parse error; otherwise one Walker visits each routine and then the main body,
 * appending to the same error vector. The Walker keeps per-body state: the current routine (null
 * for the main body) and the sets of local names and local constants. routine() and main() reset
 * that state before each body, and routine() clears the current routine again when it finishes, so
 * the main body's errors carry no routine name.
 */
#include "Checker.h"

#include "Parser.h"

#include <QSet>

namespace script {

namespace {

class Walker {
public:
    // Global constants are collected once from the program's globals; the local sets are refilled
    // for each body.
    Walker(const Program& program, std::vector<ScriptError>& errors) : m_program(program), m_errors(errors) {
        for (const auto& d : program.globals)
            if (d->isConst) m_globalConsts.insert(d->key);
    }

    // Parameters go into m_locals but never into m_localConsts. This lets a parameter hide a
    // global constant of the same key without being a constant itself.
    void routine(const Routine& r) {
        m_routine = &r;
        m_localConsts.clear();
        m_locals.clear();
        for (const auto& d : r.locals) {
            m_locals.insert(d->key);
            if (d->isConst) m_localConsts.insert(d->key);
        }
        for (const Param& p : r.params)
            m_locals.insert(p.key);
        list(r.body, 0);
        m_routine = nullptr;
    }

    void main(const StmtList& body) {
        m_locals.clear();
        m_localConsts.clear();
        list(body, 0);
    }

private:
    // The error carries the current routine's name, or empty text in the main body.
    void add(const QString& message, int line, int column) {
        m_errors.push_back({message, line, column, m_routine ? m_routine->name : QString(), false});
    }

    // A local constant always counts. A global constant counts only when no local or parameter of
    // the same key hides it. Example: with a global const X and a routine parameter X, assigning
    // to X is not reported.
    bool isConstant(const QString& key) const {
        if (m_localConsts.contains(key)) return true;
        return !m_locals.contains(key) && m_globalConsts.contains(key);
    }

    // loops is the number of enclosing loops. Break and Continue are reported only when it is
    // zero.
    void list(const StmtList& l, int loops) {
        for (const auto& s : l)
            stmt(s.get(), loops);
    }

    void stmt(const Stmt* s, int loops) {
        if (!s) return;
        switch (s->kind) {
        case Stmt::Kind::Assign:
            // Only assignments to a plain name are checked. Any other target is not checked for
            // constants, but its value is still walked.
            if (s->target->kind == Expr::Kind::Name && isConstant(s->target->key))
                add(QStringLiteral("%1 is a constant and cannot be assigned").arg(s->target->name), s->line,
                    s->column);
            expr(s->value.get());
            break;
        case Stmt::Kind::Call:
            expr(s->value.get());
            break;
        case Stmt::Kind::Break:
        case Stmt::Kind::Continue:
            if (loops == 0)
                add(QStringLiteral("%1 outside a loop")
                        .arg(s->kind == Stmt::Kind::Break ? "Break" : "Continue"),
                    s->line, s->column);
            break;
        case Stmt::Kind::Exit:
            if (s->value && !(m_routine && m_routine->isFunction))
                add(QStringLiteral("Exit with a value outside a function"), s->line, s->column);
            break;
        // The loop's own expression is walked outside the loop, and only its body counts as
        // inside.
        case Stmt::Kind::For:
        case Stmt::Kind::While:
            expr(s->value.get());
            stmt(s->first.get(), loops + 1);
            break;
        // The body is walked before the condition, with the loop count raised by one.
        case Stmt::Kind::Repeat:
            list(s->body, loops + 1);
            expr(s->value.get());
            break;
        // Any other statement kind has every child slot walked at the same loop depth. Slots a
        // kind does not use are empty or null and are skipped.
        default:
            expr(s->value.get());
            stmt(s->first.get(), loops);
            stmt(s->second.get(), loops);
            list(s->body, loops);
            list(s->handler, loops);
            for (const CaseBranch& b : s->branches)
                stmt(b.body.get(), loops);
            break;
        }
    }

    void expr(const Expr* e) {
        if (!e) return;
        // Only a call through a plain name that no local or parameter hides is matched against the
        // script's routines. Too many arguments are reported, but fewer are not. Example: a
        // routine with 2 parameters called with 3 arguments gives "Foo takes 2 parameter(s), not
        // 3".
        if (e->kind == Expr::Kind::Call && e->base && e->base->kind == Expr::Kind::Name &&
            !m_locals.contains(e->base->key))
            if (const Routine* r = m_program.routinesByKey.value(e->base->key))
                if (e->args.size() > r->params.size())
                    add(QStringLiteral("%1 takes %2 parameter(s), not %3")
                            .arg(r->name)
                            .arg(r->params.size())
                            .arg(e->args.size()),
                        e->line, e->column);
        expr(e->base.get());
        for (const auto& a : e->args)
            expr(a.get());
    }

    const Program& m_program;
    std::vector<ScriptError>& m_errors;
    const Routine* m_routine = nullptr;
    QSet<QString> m_globalConsts, m_localConsts, m_locals;
};

} // namespace

std::vector<ScriptError> Checker::check(const QString& source) {
    std::vector<ScriptError> errors;
    ScriptError error;
    const std::unique_ptr<Program> program = Parser::parseProgram(source, &error);
    if (!program) {
        errors.push_back(error);
        return errors;
    }
    Walker walker(*program, errors);
    for (const auto& r : program->routines)
        walker.routine(*r);
    walker.main(program->main);
    return errors;
}

} // namespace script
