/*
 * Builds the two operator tables once each, as function-local statics, and looks operators up in
 * them. Each table is a list of levels from the loosest binding to the tightest. The parser asks
 * find() for one level at a time while it climbs from level 0 down to its operands.
 */
#include "OperatorTable.h"

namespace script {

namespace {

using Op = Expr::Op;
using namespace Qt::StringLiterals;

} // namespace

const OperatorTable& OperatorTable::code() {
    static const OperatorTable table({
        {{"="_L1, Op::Equal},
         {"<>"_L1, Op::NotEqual},
         {"<"_L1, Op::Less},
         {"<="_L1, Op::LessEqual},
         {">"_L1, Op::Greater},
         {">="_L1, Op::GreaterEqual},
         {"in"_L1, Op::In},
         {"is"_L1, Op::Is}},
        {{"+"_L1, Op::Add}, {"-"_L1, Op::Subtract}, {"or"_L1, Op::Or}, {"xor"_L1, Op::Xor}},
        {{"*"_L1, Op::Multiply},
         {"/"_L1, Op::Divide},
         {"div"_L1, Op::IntDivide},
         {"mod"_L1, Op::Modulo},
         {"and"_L1, Op::And},
         {"shl"_L1, Op::Shl},
         {"shr"_L1, Op::Shr},
         {"as"_L1, Op::As}},
    });
    return table;
}

// Unlike code(), "is", "as", "shl" and "shr" have no entry here, so in text expressions they are
// never operators.
const OperatorTable& OperatorTable::text() {
    static const OperatorTable table({
        {{"or"_L1, Op::Or}, {"||"_L1, Op::Or}, {"xor"_L1, Op::Xor}},
        {{"and"_L1, Op::And}, {"&&"_L1, Op::And}},
        {{"="_L1, Op::Equal},
         {"=="_L1, Op::Equal},
         {"<>"_L1, Op::NotEqual},
         {"!="_L1, Op::NotEqual},
         {"<"_L1, Op::Less},
         {"<="_L1, Op::LessEqual},
         {">"_L1, Op::Greater},
         {">="_L1, Op::GreaterEqual},
         {"in"_L1, Op::In}},
        {{"+"_L1, Op::Add}, {"-"_L1, Op::Subtract}},
        {{"*"_L1, Op::Multiply},
         {"/"_L1, Op::Divide},
         {"div"_L1, Op::IntDivide},
         {"mod"_L1, Op::Modulo},
         {"%"_L1, Op::Modulo}},
    });
    return table;
}

// Only Symbol and Keyword tokens can match, so an identifier spelled like an operator is never
// one. The level is not range-checked: callers must pass 0 to levels()-1. Entries are scanned in
// order and the first equal key wins.
Expr::Op OperatorTable::find(int level, const Token& token) const {
    if (token.kind != Token::Kind::Symbol && token.kind != Token::Kind::Keyword) return Op::None;
    for (const Entry& e : m_levels[static_cast<size_t>(level)])
        if (token.key == e.key) return e.op;
    return Op::None;
}

} // namespace script
