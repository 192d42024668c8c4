#pragma once

#include "ScriptAst.h"
#include "ValueOps.h"

#include <QHash>
#include <QString>
#include <vector>

namespace script {

// The variables of one routine's frame: parameters first, then the result, then locals.
struct FrameLayout {
    int size = 0;
    int resultSlot = -1;
    std::vector<TypeKind> types;
    QHash<QString, int> byName; // folded name -> slot, for names looked up by text
};

struct ProgramLayout {
    std::vector<TypeKind> globalTypes;
    QHash<QString, int> globals;
    QHash<const Routine*, FrameLayout> frames;
    int nameSites = 0; // names the code does not declare (Expr::site)
};

// Binds every name of a program's code to where it lives, once, so that a run reads and
// writes variables by index instead of hashing names on every use.
class NameResolver {
public:
    static ProgramLayout resolve(const Program& program);

private:
    NameResolver(const Program& program, const ProgramLayout& layout)
        : m_program(program), m_layout(layout) {}
    void visit(const StmtList& list);
    void visit(const Stmt* s);
    void visit(const Expr* e);

    const Program& m_program;
    const ProgramLayout& m_layout;
    const FrameLayout* m_frame = nullptr;
    int m_withDepth = 0;
    int m_sites = 0;
};

} // namespace script
