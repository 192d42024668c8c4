/*
 * Builds a program's layout in two passes. The first gives each global a slot and type, and each
 * routine a frame whose slots are its parameters, then a slot named "result" for functions, then
 * its locals. The second walks each routine's local initializers, array bounds and body with that
 * routine's frame, then the main block with no frame, stamping every name expression with its
 * scope and slot. Names left unbound outside with-blocks that are not routines get the next site
 * number, and the total becomes nameSites.
 */
#include "NameResolver.h"

#include "Constants.h"

namespace script {

ProgramLayout NameResolver::resolve(const Program& program) {
    ProgramLayout layout;
    for (const auto& d : program.globals) {
        layout.globals.insert(d->key, static_cast<int>(layout.globalTypes.size()));
        // Global slots follow declaration order; arrays are typed Variant whatever their element
        // type.
        layout.globalTypes.push_back(d->isArray ? TypeKind::Variant : typeKindOf(d->typeName));
    }
    for (const auto& r : program.routines) {
        FrameLayout f;
        // Each call takes the next slot; e.g. a function with parameters a and b and a local x
        // gets a=0, b=1, result=2, x=3, size 4.
        auto add = [&f](const QString& key, const QString& type) {
            f.byName.insert(key, f.size++);
            f.types.push_back(typeKindOf(type));
        };
        for (const Param& p : r->params)
            add(p.key, p.typeName);
        if (r->isFunction) {
            f.resultSlot = f.size;
            add(QStringLiteral("result"), r->resultType);
        }
        for (const auto& d : r->locals)
            add(d->key, d->isArray ? QString() : d->typeName);
        layout.frames.insert(r.get(), std::move(f));
    }
    NameResolver resolver(program, layout);
    for (const auto& r : program.routines) {
        // The frame was inserted in the first pass, so this finds it; no later insertion moves it
        // while m_frame points at it.
        resolver.m_frame = &layout.frames[r.get()];
        for (const auto& d : r->locals) {
            resolver.visit(d->init.get());
            for (const auto& [low, high] : d->bounds) {
                resolver.visit(low.get());
                resolver.visit(high.get());
            }
        }
        resolver.visit(r->body);
    }
    resolver.m_frame = nullptr;
    // Main runs without a frame, so a name declared only as some routine's local does not bind as
    // local here.
    resolver.visit(program.main);
    layout.nameSites = resolver.m_sites;
    return layout;
}

void NameResolver::visit(const StmtList& list) {
    for (const auto& s : list)
        visit(s.get());
}

void NameResolver::visit(const Stmt* s) {
    if (!s) return;
    visit(s->target.get());
    visit(s->value.get());
    visit(s->limit.get());
    for (const auto& w : s->withs)
        visit(w.get());
    visit(s->body);
    for (const CaseBranch& b : s->branches) {
        for (const auto& label : b.labels)
            visit(label.get());
        visit(b.body.get());
    }
    // Inside a with-block a name may be a property of the object: looked up at run time.
    if (s->kind == Stmt::Kind::With) ++m_withDepth;
    visit(s->first.get());
    if (s->kind == Stmt::Kind::With) --m_withDepth;
    visit(s->second.get());
    visit(s->handler);
}

void NameResolver::visit(const Expr* e) {
    if (!e) return;
    if (e->kind == Expr::Kind::Name) {
        // The routine and built-in a name could mean are recorded whatever its scope, and scope
        // starts as Dynamic with no slot or site until a match below.
        e->routine = m_program.routinesByKey.value(e->key);
        e->resolved = true;
        const InterpreterRoutine builtin = interpreterRoutine(e->key);
        e->builtin = builtin != InterpreterRoutine::None;
        e->builtinId = static_cast<signed char>(builtin);
        e->scope = Expr::Scope::Dynamic;
        e->slot = -1;
        e->site = -1;
        // Locals come before with-objects; globals after them.
        if (m_frame) {
            if (const auto it = m_frame->byName.constFind(e->key); it != m_frame->byName.cend()) {
                e->scope = Expr::Scope::Local;
                e->slot = *it;
                return;
            }
        }
        // Inside a with-block a name that is not local stays Dynamic with no site, even if a
        // global of that name exists, so its lookup happens at run time.
        if (m_withDepth == 0) {
            if (const auto it = m_layout.globals.constFind(e->key); it != m_layout.globals.cend()) {
                e->scope = Expr::Scope::Global;
                e->slot = *it;
                return;
            }
            if (!e->routine) e->site = m_sites++;
        }
        return;
    }
    // Any other expression: its base and arguments are visited in turn.
    visit(e->base.get());
    for (const auto& a : e->args)
        visit(a.get());
}

} // namespace script
