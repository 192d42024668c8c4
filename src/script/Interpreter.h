#pragma once

#include "Constants.h"
#include "Host.h"
#include "NameResolver.h"
#include "ScriptAst.h"
#include "ScriptError.h"
#include "ScriptException.h"
#include "ValueOps.h"

#include <QHash>
#include <QVariant>
#include <optional>
#include <vector>

namespace script {

// Runs a parsed program against a host. A run may never hang or exhaust the program: every
// statement and call costs a step of a budget, and calls may nest only so deep; past either
// the run stops with a fatal error. Errors are thrown as ScriptException.
class Interpreter {
public:
    struct Limits {
        qint64 steps = 20'000'000;
        int recursion = 64;
    };

    // program and host must outlive the interpreter.
    Interpreter(const Program& program, Host& host, Limits limits);
    Interpreter(const Program& program, Host& host) : Interpreter(program, host, Limits{}) {}

    // Global variables to their initial values, the budget full again.
    void reset();
    // Runs the main begin ... end. block (after reset()).
    void runMain();
    const Routine* routine(const QString& key) const;
    // Calls a routine of the script with values for its parameters (missing ones get their
    // defaults); returns the function's result.
    QVariant call(const Routine& routine, QVariantList args);
    // A global variable or constant of the script.
    std::optional<QVariant> global(const QString& key) const;
    // The global variables (constants not) by folded name, arrays copied: a snapshot that the
    // run's later changes do not reach.
    QVariantMap globalVariables() const;
    // Sets a global variable, coerced to its type; false when there is no variable of the name.
    bool setGlobal(const QString& key, const QVariant& value);
    qint64 stepsUsed() const { return m_steps; }
    bool stopped() const { return m_stopped; }

private:
    enum class Flow { Normal, Break, Continue, Exit };
    struct Frame {
        const Routine* routine = nullptr;
        const FrameLayout* layout = nullptr;
        std::vector<QVariant> values;
        std::vector<QVariant*> refs; // var parameters by slot; empty when there are none
        QVariant* at(int slot) {
            QVariant* ref =
                static_cast<size_t>(slot) < refs.size() ? refs[static_cast<size_t>(slot)] : nullptr;
            return ref ? ref : &values[static_cast<size_t>(slot)];
        }
        bool isRef(int slot) const {
            return static_cast<size_t>(slot) < refs.size() && refs[static_cast<size_t>(slot)];
        }
    };
    struct Depth;

    [[noreturn]] void fail(const QString& message, int line, int column, bool fatal = false) const;
    void tick(int line, int column);

    QVariant declare(const VarDecl& d);
    Flow execList(const StmtList& list);
    Flow exec(const Stmt& s);
    Flow execFor(const Stmt& s);
    Flow execCase(const Stmt& s);
    Flow execTry(const Stmt& s);
    void assign(const Expr& target, const QVariant& value);
    QVariant* slot(const Expr& e);
    // A variable of the running routine's frame named by text (-1: none).
    int frameSlot(const QString& key) const;
    void setLocal(int slot, const QVariant& value);
    QVariant eval(const Expr& e);
    QVariant evalName(const Expr& e);
    QVariant evalMember(const Expr& e);
    QVariant evalIndex(const Expr& e);
    QVariant evalCall(const Expr& e);
    QVariant evalBinary(const Expr& e);
    QVariant callRoutine(const Routine& r, const std::vector<std::unique_ptr<Expr>>& args, const Expr& at);
    QVariant invoke(const Routine& r, QVariantList values, std::vector<QVariant*> refs);
    std::optional<QVariant> builtin(InterpreterRoutine which, const Expr& call);
    std::optional<QVariant> siteConstant(const Expr& e);
    QVariant objectOf(const QVariant& v, const Expr& at);
    QString textOf(const QVariant& v);

    // The value rules as code sees them: values joined to text as the host shows them.
    struct CodeValues final : ValueContext {
        explicit CodeValues(Interpreter& in) : interpreter(in) {}
        QString text(const QVariant& v) override { return interpreter.textOf(v); }
        Interpreter& interpreter;
    };

    const Program& m_program;
    Host& m_host;
    Limits m_limits;
    ProgramLayout m_layout;
    std::vector<QVariant> m_globals;
    std::vector<Frame> m_frames;
    std::vector<std::vector<QVariant>> m_spareValues;
    const Routine* m_lastRoutine = nullptr; // and its layout, found last
    const FrameLayout* m_lastLayout = nullptr;
    std::vector<QVariant> m_withs;
    // Per Expr::site: the value of a name that stays the same for the run, once known.
    enum class Site : char { Unknown, Constant, Varying };
    std::vector<Site> m_siteKinds;
    std::vector<QVariant> m_siteValues;
    qint64 m_steps = 0;
    int m_depth = 0;
    bool m_stopped = false;
    CodeValues m_values{*this};
};

} // namespace script
