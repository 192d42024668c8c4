/*
 * Finds aggregate-function calls in a parsed script and writes expression trees back out as text.
 * find walks every routine body and then the main block with the visit overloads, which recurse
 * through every expression and statement slot of each statement. It records each call on a bare
 * name that isAggregateFunction accepts, together with the routine it was found in. expressionText
 * rebuilds literals, names, fields, members, calls and unary and binary operators, and returns an
 * empty string as soon as any part cannot be written.
 */
#include "CodeAggregates.h"

#include "Expression.h"

namespace render {

namespace {

using script::Expr;
using script::Stmt;

// Goes depth first through the callee (base) and then the arguments.
void visit(const Expr* e, const script::Routine* routine, std::vector<CodeAggregates::Site>& out) {
    if (!e) return;
    // Only a call on a bare name counts, so a member call such as obj.SUM(...) is not taken as an
    // aggregate.
    if (e->kind == Expr::Kind::Call && e->base && e->base->kind == Expr::Kind::Name &&
        isAggregateFunction(e->base->name)) {
        // Stops here: nested aggregates are not recorded separately.
        out.push_back({routine, e});
        return; // an aggregate inside one is part of its argument
    }
    visit(e->base.get(), routine, out);
    for (const auto& a : e->args)
        visit(a.get(), routine, out);
}

// Declared ahead because statements and statement lists recurse into each other.
void visit(const Stmt* s, const script::Routine* routine, std::vector<CodeAggregates::Site>& out);

void visit(const script::StmtList& list, const script::Routine* routine,
           std::vector<CodeAggregates::Site>& out) {
    for (const auto& s : list)
        visit(s.get(), routine, out);
}

void visit(const Stmt* s, const script::Routine* routine, std::vector<CodeAggregates::Site>& out) {
    // Every child slot is visited whatever the statement's kind; slots a kind does not use are
    // null or empty and return at once.
    if (!s) return;
    visit(s->target.get(), routine, out);
    visit(s->value.get(), routine, out);
    visit(s->limit.get(), routine, out);
    for (const auto& w : s->withs)
        visit(w.get(), routine, out);
    visit(s->body, routine, out);
    visit(s->handler, routine, out);
    visit(s->first.get(), routine, out);
    visit(s->second.get(), routine, out);
    for (const script::CaseBranch& b : s->branches) {
        for (const auto& label : b.labels)
            visit(label.get(), routine, out);
        visit(b.body.get(), routine, out);
    }
}

// Word operators carry spaces so that they stay separate tokens in the rebuilt text. Operators
// without a text return null, and expressionText then gives up.
const char* opText(Expr::Op op) {
    switch (op) {
    case Expr::Op::Add:
        return "+";
    case Expr::Op::Subtract:
        return "-";
    case Expr::Op::Multiply:
        return "*";
    case Expr::Op::Divide:
        return "/";
    case Expr::Op::IntDivide:
        return " div ";
    case Expr::Op::Modulo:
        return " mod ";
    case Expr::Op::And:
        return " and ";
    case Expr::Op::Or:
        return " or ";
    case Expr::Op::Xor:
        return " xor ";
    case Expr::Op::Equal:
        return "=";
    case Expr::Op::NotEqual:
        return "<>";
    case Expr::Op::Less:
        return "<";
    case Expr::Op::LessEqual:
        return "<=";
    case Expr::Op::Greater:
        return ">";
    case Expr::Op::GreaterEqual:
        return ">=";
    default:
        return nullptr;
    }
}

} // namespace

// Routines come first in program order and then the main block with a null routine, so the sites
// come out in that order.
std::vector<CodeAggregates::Site> CodeAggregates::find(const script::Program& program) {
    std::vector<Site> out;
    for (const auto& r : program.routines)
        visit(r->body, r.get(), out);
    visit(program.main, nullptr, out);
    return out;
}

QString CodeAggregates::expressionText(const Expr& e) {
    // Joins the argument texts with ", ". A single argument without text makes the whole list
    // empty.
    auto list = [](const std::vector<std::unique_ptr<Expr>>& args) {
        QStringList parts;
        for (const auto& a : args) {
            const QString t = expressionText(*a);
            if (t.isEmpty()) return QString();
            parts << t;
        }
        return parts.join(QStringLiteral(", "));
    };
    switch (e.kind) {
    case Expr::Kind::Literal:
        // Strings are put in single quotes with inner quotes doubled: it's becomes 'it''s'.
        if (e.value.typeId() == QMetaType::QString)
            return u'\'' + e.value.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
        if (e.value.typeId() == QMetaType::Bool)
            return e.value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        // 17 significant digits keep a double's exact value when the text is read again.
        if (e.value.typeId() == QMetaType::Double) return QString::number(e.value.toDouble(), 'g', 17);
        return e.value.toString();
    case Expr::Kind::Name:
        return e.name;
    case Expr::Kind::Field:
        return u'<' + e.text + u'>';
    case Expr::Kind::Member:
        return e.base ? expressionText(*e.base) + u'.' + e.name : QString();
    case Expr::Kind::Call: {
        if (!e.base) return {};
        const QString args = list(e.args);
        // An empty list is a failure only when there were arguments; a call without any gives
        // "F()".
        if (args.isEmpty() && !e.args.empty()) return {};
        return expressionText(*e.base) + u'(' + args + u')';
    }
    case Expr::Kind::Unary: {
        const QString v = expressionText(*e.args[0]);
        if (v.isEmpty()) return {};
        if (e.op == Expr::Op::Not) return QStringLiteral("not (%1)").arg(v);
        // Operands are always wrapped in parentheses, so precedence never needs working out: a + b
        // * c comes out as (a+(b*c)).
        return (e.op == Expr::Op::Negate ? QStringLiteral("-(") : QStringLiteral("(")) + v + u')';
    }
    case Expr::Kind::Binary: {
        const char* op = opText(e.op);
        const QString a = expressionText(*e.args[0]), b = expressionText(*e.args[1]);
        if (!op || a.isEmpty() || b.isEmpty()) return {};
        return u'(' + a + QLatin1String(op) + b + u')';
    }
    // Any other kind gives empty, and the emptiness spreads up through every caller to the top.
    default:
        return {};
    }
}

} // namespace render
