/*
 * Turns the script parser's expression tree, read with the parser's rules for texts, into the
 * ExprNode tree the engine evaluates. Constructs that only code may use are rejected with their
 * line and column: indexing, calls on anything but a name, member chains that do not reduce to
 * names, and operators binaryOp does not map. parse never throws; on failure the root stays null
 * and the error text is set. The tree is also walked to list aggregate calls, so that they can be
 * bound before evaluation.
 */
#include "Expression.h"

#include "script/Parser.h"

#include <QStringList>

namespace render {

namespace {

// Thrown only inside toNode and caught only in parse, where it becomes a ScriptError.
struct NotAnExpression {
    QString message;
    int line, column;
};

// The node is passed only to give the error its line and column.
ExprNode::Op binaryOp(script::Expr::Op op, const script::Expr& at) {
    using S = script::Expr::Op;
    switch (op) {
    case S::Add:
        return ExprNode::Add;
    case S::Subtract:
        return ExprNode::Subtract;
    case S::Multiply:
        return ExprNode::Multiply;
    case S::Divide:
        return ExprNode::Divide;
    case S::IntDivide:
        return ExprNode::IntDivide;
    case S::Modulo:
        return ExprNode::Modulo;
    case S::Equal:
        return ExprNode::Equal;
    case S::NotEqual:
        return ExprNode::NotEqual;
    case S::Less:
        return ExprNode::Less;
    case S::LessEqual:
        return ExprNode::LessEqual;
    case S::Greater:
        return ExprNode::Greater;
    case S::GreaterEqual:
        return ExprNode::GreaterEqual;
    case S::And:
        return ExprNode::And;
    case S::Or:
        return ExprNode::Or;
    case S::Xor:
        return ExprNode::Xor;
    case S::In:
        return ExprNode::In;
    default:
        throw NotAnExpression{QStringLiteral("this operator belongs in code"), at.line, at.column};
    }
}

// The names of A.B.C, when that is all the chain is.
bool memberChain(const script::Expr& e, QStringList& parts) {
    if (e.kind == script::Expr::Kind::Name) {
        parts << e.name;
        return true;
    }
    // Recurses to the leftmost name and appends on the way back, so Owner.Table.Field yields
    // [Owner, Table, Field]; a call or index anywhere in the chain makes it false.
    if (e.kind != script::Expr::Kind::Member || !memberChain(*e.base, parts)) return false;
    parts << e.name;
    return true;
}

// The parsed expression in the form the engine evaluates and binds aggregates to.
std::unique_ptr<ExprNode> toNode(const script::Expr& e) {
    using K = script::Expr::Kind;
    auto n = std::make_unique<ExprNode>();
    // Parser columns start at 1, positions at 0: column 5 becomes offset 4.
    n->position = e.column - 1;
    n->height = e.height;
    switch (e.kind) {
    case K::Literal:
        n->value = e.value;
        return n;
    case K::Name:
        n->kind = ExprNode::Kind::Name;
        n->name = e.name;
        return n;
    case K::Member: {
        // Table."Field", Table.Field, Owner.Table."Field".
        QStringList parts;
        if (!memberChain(e, parts))
            throw NotAnExpression{QStringLiteral("'.%1' belongs in code").arg(e.name), e.line, e.column};
        n->kind = ExprNode::Kind::Field;
        // The last part is the field and the rest is the table: Owner.Table."Field" gives table
        // "Owner.Table" and field "Field".
        n->name = parts.takeLast();
        n->table = parts.join(u'.');
        // An unquoted A.B may also be a variable of category A: the context decides.
        if (!e.quoted) n->value = QStringLiteral("unquoted");
        return n;
    }
    case K::Call:
        if (e.base->kind != K::Name)
            throw NotAnExpression{QStringLiteral("only functions can be called here"), e.line, e.column};
        n->kind = ExprNode::Kind::Call;
        n->name = e.base->name;
        break;
    case K::Unary:
        n->kind = ExprNode::Kind::Unary;
        n->op = e.op == script::Expr::Op::Not      ? ExprNode::Not
                : e.op == script::Expr::Op::Negate ? ExprNode::Negate
                                                   : ExprNode::Plus;
        break;
    case K::Binary:
        n->kind = ExprNode::Kind::Binary;
        n->op = binaryOp(e.op, e);
        break;
    case K::Set:
        n->kind = ExprNode::Kind::List;
        break;
    case K::Index:
    case K::Field:
        throw NotAnExpression{QStringLiteral("'[' belongs in code"), e.line, e.column};
    }
    // Only calls, unary and binary operators and sets get here; literals, names and members
    // returned earlier, so their children are never converted.
    for (const auto& a : e.args)
        n->args.push_back(toNode(*a));
    return n;
}

void collectAggregates(const ExprNode* n, std::vector<const ExprNode*>& out) {
    if (!n) return;
    // Depth-first and left to right, which gives source order; SUM(x) + COUNT(y) yields the SUM
    // node first.
    if (n->kind == ExprNode::Kind::Call && isAggregateFunction(n->name)) {
        out.push_back(n);
        return; // an aggregate inside an aggregate is part of its argument
    }
    for (const auto& a : n->args)
        collectAggregates(a.get(), out);
}

} // namespace

Expression Expression::parse(const QString& source) {
    Expression e;
    e.m_source = source;
    // Blank or whitespace-only source is reported without calling the parser.
    if (source.trimmed().isEmpty()) {
        e.m_error = QStringLiteral("empty expression");
        return e;
    }
    script::ScriptError error;
    const std::unique_ptr<script::Expr> parsed =
        script::Parser::parseExpression(source, &error, script::Parser::Rules::Text);
    try {
        // A null result means the parser has already filled in error.
        if (parsed) e.m_root = toNode(*parsed);
    } catch (const NotAnExpression& n) {
        error = {n.message, n.line, n.column, {}, false};
    }
    // The error text is set whenever no root was built, whether the parser failed or toNode threw.
    if (!e.m_root) e.m_error = error.toString();
    return e;
}

std::vector<const ExprNode*> Expression::aggregateCalls() const {
    std::vector<const ExprNode*> out;
    collectAggregates(m_root.get(), out);
    return out;
}

bool isAggregateFunction(const QString& name) {
    // Case-insensitive, so "sum" and "Sum" are aggregates too.
    for (const char* a : {"SUM", "COUNT", "AVG", "MIN", "MAX"})
        if (name.compare(QLatin1String(a), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace render
