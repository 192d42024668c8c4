/*
 * A tree-walking interpreter for a parsed Program. reset() declares the globals and clears per-run
 * state, runMain() runs the main block, and call() runs one routine for the host. Expressions go
 * through eval(), which dispatches on the node kind. A name is tried in a fixed order: resolved
 * local or global slot, cached site constant, frame by key, with-objects innermost first, globals
 * by key, script routines, built-in constants, then the host. invoke() pushes a Frame laid out by
 * NameResolver, reusing storage of earlier frames, and swaps out the caller's with-objects.
 * HostError and ValueError become ScriptException through fail(), while tick() and invoke()
 * enforce the step and recursion budgets.
 */
#include "Interpreter.h"

#include "Constants.h"
#include "InterpreterDepth.h"
#include "ValueOps.h"

#include <cmath>
#include <functional>

namespace script {

namespace {

// Frames' storage kept for reuse.
constexpr size_t kSpareFrames = 16;

// Builds a readable name for error messages. A Member joins its base's name with a dot
// (Report.Variables), Call and Index take the name of what they apply to, a Field is written back
// in angle brackets, and anything else is "the value".
QString nameOf(const Expr& e) {
    switch (e.kind) {
    case Expr::Kind::Name:
        return e.name;
    case Expr::Kind::Member:
        return e.base ? nameOf(*e.base) + u'.' + e.name : e.name;
    case Expr::Kind::Call:
    case Expr::Kind::Index:
        return e.base ? nameOf(*e.base) : QString();
    case Expr::Kind::Field:
        return u'<' + e.text + u'>';
    default:
        return QStringLiteral("the value");
    }
}

} // namespace

// The slot layout of globals, frames and name sites is computed once here; m_globals and the site
// caches stay empty until reset() sizes them, so reset() comes before any run.
Interpreter::Interpreter(const Program& program, Host& host, Limits limits)
    : m_program(program), m_host(host), m_limits(limits), m_layout(NameResolver::resolve(program)) {}

// The error names the routine of the innermost frame, so an error in the main block carries no
// routine. fatal is set for the budget and recursion stops and for a routine outside the program.
void Interpreter::fail(const QString& message, int line, int column, bool fatal) const {
    ScriptError e{message, line, column, {}, fatal};
    if (!m_frames.empty() && m_frames.back().routine) e.routine = m_frames.back().routine->name;
    throw ScriptException{e};
}

// Once the budget is passed, m_stopped stays set until reset(), so each later tick fails at once
// as fatal, even when the host catches the first error and calls again. With a budget of 1000, the
// 1001st tick fails.
void Interpreter::tick(int line, int column) {
    if (m_stopped) fail(QStringLiteral("the script was stopped earlier in this run"), line, column, true);
    if (++m_steps > m_limits.steps) {
        m_stopped = true;
        fail(QStringLiteral("the script ran past its budget of %1 steps; stopped").arg(m_limits.steps), line,
             column, true);
    }
}

QString Interpreter::textOf(const QVariant& v) {
    return m_host.text(v);
}

// An initializer is coerced to the declared type; arrays are built one dimension at a time;
// anything else gets the default of its type.
QVariant Interpreter::declare(const VarDecl& d) {
    if (d.init) return coerce(d.typeName, eval(*d.init));
    if (d.isArray) {
        // One level of arrays per dimension: a[1, 2] is a[1][2].
        std::function<QVariant(size_t)> make = [&](size_t dim) -> QVariant {
            auto a = std::make_shared<ScriptArray>();
            if (dim < d.bounds.size()) {
                // Bounds are evaluated when the declaration runs, so they may be any expression;
                // [1..3] gives low 1 and three items.
                const auto low = toInt(eval(*d.bounds[dim].first));
                const auto high = toInt(eval(*d.bounds[dim].second));
                // high may be one below low, which gives an empty array: [5..4] has no items. A
                // dimension may hold at most a million items, so [0..999999] is allowed and
                // [0..1000000] is refused.
                if (!low || !high || *high < *low - 1 || *high - *low >= 1'000'000)
                    fail(QStringLiteral("the bounds of %1 are not usable").arg(d.name), d.line, d.column);
                a->low = *low;
                a->items.reserve(*high - *low + 1);
                for (qint64 i = *low; i <= *high; ++i) {
                    // Each element spends a step, so a large multi-dimensional array draws on the
                    // step budget.
                    tick(d.line, d.column);
                    // Inner dimensions are separate nested arrays; the innermost items get the
                    // default of the element type.
                    a->items << (dim + 1 < d.bounds.size() ? make(dim + 1) : defaultOf(d.typeName));
                }
            }
            return QVariant::fromValue(a);
        };
        return make(0);
    }
    return defaultOf(d.typeName);
}

// Clears all per-run state. Globals are declared in program order, so an initializer sees earlier
// globals and only an invalid QVariant for later ones.
void Interpreter::reset() {
    m_frames.clear();
    m_withs.clear();
    m_steps = 0;
    m_depth = 0;
    m_stopped = false;
    m_globals.assign(m_layout.globalTypes.size(), QVariant());
    m_siteKinds.assign(static_cast<size_t>(m_layout.nameSites), Site::Unknown);
    m_siteValues.assign(static_cast<size_t>(m_layout.nameSites), QVariant());
    for (const auto& d : m_program.globals)
        m_globals[static_cast<size_t>(m_layout.globals.value(d->key))] = declare(*d);
}

// Without a main block nothing runs. The frame stack and with-objects are emptied first, so names
// in the main block resolve to globals and the host.
void Interpreter::runMain() {
    if (!m_program.hasMain) return;
    m_frames.clear();
    m_withs.clear();
    execList(m_program.main);
}

// Looks up by the folded key; a name with no routine gives a null pointer.
const Routine* Interpreter::routine(const QString& key) const {
    return m_program.routinesByKey.value(key);
}

// nullopt for an unknown key, or for a slot beyond m_globals, as happens before reset() has sized
// it.
std::optional<QVariant> Interpreter::global(const QString& key) const {
    const auto it = m_layout.globals.constFind(key);
    if (it == m_layout.globals.cend() || static_cast<size_t>(*it) >= m_globals.size()) return std::nullopt;
    return m_globals[static_cast<size_t>(*it)];
}

// The default passes on only the text, so a host that does not override it treats every place with
// the same text alike.
QVariant Host::fieldAt(const Expr& at) {
    return field(at.text);
}

// Keys are the folded names. Constants, and globals without a usable slot, are left out.
QVariantMap Interpreter::globalVariables() const {
    QVariantMap vars;
    for (const auto& d : m_program.globals) {
        const auto it = m_layout.globals.constFind(d->key);
        if (d->isConst || it == m_layout.globals.cend() || static_cast<size_t>(*it) >= m_globals.size())
            continue;
        vars.insert(d->key, copied(m_globals[static_cast<size_t>(*it)]));
    }
    return vars;
}

// The value is coerced to the declared type of the global. Unknown names and constants give false,
// so the host cannot change a constant this way.
bool Interpreter::setGlobal(const QString& key, const QVariant& value) {
    for (const auto& d : m_program.globals) {
        if (d->key != key || d->isConst) continue;
        const auto it = m_layout.globals.constFind(key);
        if (it == m_layout.globals.cend() || static_cast<size_t>(*it) >= m_globals.size()) return false;
        m_globals[static_cast<size_t>(*it)] =
            copied(coerce(m_layout.globalTypes[static_cast<size_t>(*it)], value));
        return true;
    }
    return false;
}

// -1 at top level or for a frame without a layout; this serves names the resolver left unresolved.
int Interpreter::frameSlot(const QString& key) const {
    if (m_frames.empty() || !m_frames.back().layout) return -1;
    return m_frames.back().layout->byName.value(key, -1);
}

// A var parameter writes through to the caller's storage without coercion; an own slot coerces to
// its declared type.
void Interpreter::setLocal(int slot, const QVariant& value) {
    Frame& f = m_frames.back();
    if (f.isRef(slot)) {
        *f.refs[static_cast<size_t>(slot)] = value;
        return;
    }
    f.values[static_cast<size_t>(slot)] = coerce(f.layout->types[static_cast<size_t>(slot)], value);
}

// No refs are passed, so each parameter is by value. Parameters left out get the default of their
// type in invoke(), not their declared default expressions.
QVariant Interpreter::call(const Routine& r, QVariantList args) {
    // May come while another handler runs (a band shown from code fires its own events).
    return invoke(r, std::move(args), {});
}

// ---- statements ----------------------------------------------------------------------------

void Interpreter::assign(const Expr& target, const QVariant& value) {
    // For a Name, resolved slots come first. Otherwise the order is a frame local by key, the
    // function's own name, properties of with-objects innermost first, then globals by key.
    switch (target.kind) {
    case Expr::Kind::Name: {
        if (target.scope == Expr::Scope::Local) {
            setLocal(target.slot, value);
            return;
        }
        if (target.scope == Expr::Scope::Global) {
            m_globals[static_cast<size_t>(target.slot)] =
                coerce(m_layout.globalTypes[static_cast<size_t>(target.slot)], value);
            return;
        }
        if (!m_frames.empty()) {
            Frame& f = m_frames.back();
            if (const int local = frameSlot(target.key); local >= 0) {
                setLocal(local, value);
                return;
            }
            // The function's own name stands for its result.
            if (f.routine && f.routine->isFunction && f.routine->key == target.key) {
                setLocal(f.layout->resultSlot, value);
                return;
            }
        }
        // setProperty returning false means the object lacks that property, so the next outer
        // with-object is tried.
        for (auto w = m_withs.rbegin(); w != m_withs.rend(); ++w) {
            try {
                if (m_host.setProperty(toObjectRef(*w), target.key, value)) return;
            } catch (const HostError& e) {
                fail(e.message, target.line, target.column);
            }
        }
        // Globals come after with-objects, so inside a with a property named like a global takes
        // the assignment.
        if (const auto g = m_layout.globals.constFind(target.key); g != m_layout.globals.cend()) {
            m_globals[static_cast<size_t>(*g)] = coerce(m_layout.globalTypes[static_cast<size_t>(*g)], value);
            return;
        }
        fail(QStringLiteral("unknown variable %1").arg(target.name), target.line, target.column);
    }
    case Expr::Kind::Member: {
        const QVariant base = objectOf(eval(*target.base), *target.base);
        bool done = false;
        try {
            done = m_host.setProperty(toObjectRef(base), target.key, value);
        } catch (const HostError& e) {
            fail(e.message, target.line, target.column);
        }
        if (!done) fail(QStringLiteral("%1 cannot be set").arg(nameOf(target)), target.line, target.column);
        return;
    }
    case Expr::Kind::Index: {
        // Variables and array elements are written in place through their storage.
        if (QVariant* s = slot(target)) {
            *s = value;
            return;
        }
        const QVariant base = eval(*target.base);
        // A character of text is set only when the base is a plain name, because the changed
        // string is assigned back to that name. With s = 'abc', s[2] := 'x' makes 'axc'; the value
        // must be exactly one character.
        if (isText(base) && target.args.size() == 1 && target.base->kind == Expr::Kind::Name) {
            QString text = base.toString();
            const auto i = toInt(eval(*target.args[0]));
            const QString c = textOf(value);
            if (!i || *i < 1 || *i > text.size() || c.size() != 1)
                fail(QStringLiteral("the index is outside the text"), target.line, target.column);
            text[*i - 1] = c.at(0);
            assign(*target.base, text);
            return;
        }
        // Other indexed targets go to the host with all indices evaluated.
        if (isObjectRef(base)) {
            QVariantList index;
            for (const auto& a : target.args)
                index << eval(*a);
            try {
                if (m_host.setIndexed(toObjectRef(base), index, value)) return;
            } catch (const HostError& e) {
                fail(e.message, target.line, target.column);
            }
        }
        fail(QStringLiteral("%1 cannot be indexed").arg(nameOf(*target.base)), target.line, target.column);
    }
    default:
        fail(QStringLiteral("this cannot be assigned to"), target.line, target.column);
    }
}

// The storage of a variable or an array element, for var parameters and assignments.
QVariant* Interpreter::slot(const Expr& e) {
    // Gives nullptr when the expression has no storage: a call, a member, an unknown name or a
    // non-array base. Callers then either evaluate the expression or fail.
    if (e.kind == Expr::Kind::Name) {
        if (e.scope == Expr::Scope::Local) return m_frames.back().at(e.slot);
        if (e.scope == Expr::Scope::Global) return &m_globals[static_cast<size_t>(e.slot)];
        if (const int local = frameSlot(e.key); local >= 0) return m_frames.back().at(local);
        const auto g = m_layout.globals.constFind(e.key);
        if (g != m_layout.globals.cend()) return &m_globals[static_cast<size_t>(*g)];
        return nullptr;
    }
    if (e.kind == Expr::Kind::Index) {
        // The base is evaluated and the element pointer points into the array object toArray gives
        // back.
        ArrayPtr a = toArray(eval(*e.base));
        if (!a) return nullptr;
        QVariant* element = nullptr;
        for (const auto& arg : e.args) {
            // Each further index steps into the array held by the previous element, so a[1, 2]
            // reaches a[1][2].
            if (element) a = toArray(*element);
            if (!a) fail(QStringLiteral("%1 has fewer dimensions").arg(nameOf(*e.base)), e.line, e.column);
            const auto i = toInt(eval(*arg));
            // With low 1 and three items, index 0 fails as below low, and index 4 fails since 4 -
            // 1 = 3 is not below 3.
            if (!i || *i < a->low || *i - a->low >= a->items.size())
                fail(QStringLiteral("the index is outside the array %1").arg(nameOf(*e.base)), e.line,
                     e.column);
            element = &a->items[*i - a->low];
        }
        return element;
    }
    return nullptr;
}

// ---- expressions ---------------------------------------------------------------------------

QVariant Interpreter::objectOf(const QVariant& v, const Expr& at) {
    // Only checks the value; an object is returned unchanged.
    if (!isObjectRef(v)) fail(QStringLiteral("%1 is not an object").arg(nameOf(at)), at.line, at.column);
    return v;
}

QVariant Interpreter::eval(const Expr& e) {
    Depth depth(*this, e.line, e.column);
    switch (e.kind) {
    case Expr::Kind::Literal:
        return e.value;
    case Expr::Kind::Name:
        return evalName(e);
    case Expr::Kind::Field:
        // Fields are asked for through their node, so the host can keep what it parsed per place.
        try {
            return m_host.fieldAt(e);
        } catch (const HostError& err) {
            fail(err.message, e.line, e.column);
        }
    case Expr::Kind::Member:
        return evalMember(e);
    case Expr::Kind::Index:
        return evalIndex(e);
    case Expr::Kind::Call:
        return evalCall(e);
    case Expr::Kind::Unary: {
        const QVariant v = eval(*e.args[0]);
        try {
            return unaryOp(e.op, v, m_values);
        } catch (const ValueError& err) {
            fail(err.message, e.line, e.column);
        }
    }
    case Expr::Kind::Binary:
        return evalBinary(e);
    case Expr::Kind::Set: {
        QVariantList items;
        for (const auto& a : e.args) {
            // Ranges inside a set expand to integers: [1..3, 5] gives 1, 2, 3, 5. A span over 4096
            // is refused, and low above high adds nothing.
            if (a->kind == Expr::Kind::Binary && a->op == Expr::Op::Range) {
                const auto low = toInt(eval(*a->args[0])), high = toInt(eval(*a->args[1]));
                if (!low || !high || *high - *low > 4096)
                    fail(QStringLiteral("the range in the set is not usable"), a->line, a->column);
                for (qint64 i = *low; i <= *high; ++i)
                    items << qlonglong(i);
            } else {
                items << eval(*a);
            }
        }
        return items;
    }
    }
    // Kinds not listed above give an invalid QVariant.
    return {};
}

QVariant Interpreter::evalName(const Expr& e) {
    if (e.scope == Expr::Scope::Local) return *m_frames.back().at(e.slot);
    if (e.scope == Expr::Scope::Global) return m_globals[static_cast<size_t>(e.slot)];
    // The site cache is used only when no with-object is active, since a with-object's property
    // could hide the constant.
    if (e.site >= 0 && m_withs.empty())
        if (std::optional<QVariant> c = siteConstant(e)) return *c;
    if (const int local = frameSlot(e.key); local >= 0) return *m_frames.back().at(local);
    for (auto w = m_withs.rbegin(); w != m_withs.rend(); ++w) {
        try {
            if (std::optional<QVariant> v = m_host.property(toObjectRef(*w), e.key)) return *v;
        } catch (const HostError& err) {
            fail(err.message, e.line, e.column);
        }
    }
    if (const auto g = m_layout.globals.constFind(e.key); g != m_layout.globals.cend())
        return m_globals[static_cast<size_t>(*g)];
    // A routine named without parentheses is called with no arguments.
    if (const Routine* r = e.resolved ? e.routine : routine(e.key)) return callRoutine(*r, {}, e);
    if (std::optional<QVariant> c = builtinConstant(e.key)) return *c;
    try {
        // The host is asked for a name, then for a function taking no arguments.
        if (std::optional<QVariant> v = m_host.name(e.key)) return *v;
        QVariantList none;
        if (std::optional<QVariant> v = m_host.call(e.key, none)) return *v;
    } catch (const HostError& err) {
        fail(err.message, e.line, e.column);
    }
    fail(QStringLiteral("unknown name %1").arg(e.name), e.line, e.column);
}

// A name the code does not declare that names a constant or an object of the report is
// looked up once per place: handlers run on every record.
std::optional<QVariant> Interpreter::siteConstant(const Expr& e) {
    // A site beyond the cache is not cached. Otherwise Constant returns the stored value, and
    // Varying sends the caller straight to the ordinary lookup.
    const auto i = static_cast<size_t>(e.site);
    if (i >= m_siteKinds.size()) return std::nullopt;
    switch (m_siteKinds[i]) {
    case Site::Constant:
        return m_siteValues[i];
    case Site::Varying:
        return std::nullopt;
    case Site::Unknown:
        break;
    }
    // Built-in constants come before the host's constantName. The answer is recorded, so the host
    // is asked once per place; if the host throws, nothing is recorded and the next evaluation
    // asks again.
    std::optional<QVariant> c = builtinConstant(e.key);
    try {
        if (!c) c = m_host.constantName(e.key);
    } catch (const HostError& err) {
        fail(err.message, e.line, e.column);
    }
    m_siteKinds[i] = c ? Site::Constant : Site::Varying;
    if (c) m_siteValues[i] = *c;
    return c;
}

// A property is tried first, then a method with no arguments, so Engine.NewPage without
// parentheses still calls it.
QVariant Interpreter::evalMember(const Expr& e) {
    const QVariant base = objectOf(eval(*e.base), *e.base);
    const ObjectRef ref = toObjectRef(base);
    try {
        if (std::optional<QVariant> v = m_host.property(ref, e.key)) return *v;
        if (std::optional<QVariant> v = m_host.method(ref, e.key, {})) return *v;
    } catch (const HostError& err) {
        fail(err.message, e.line, e.column);
    }
    fail(QStringLiteral("%1 has no property %2").arg(nameOf(*e.base), e.name), e.line, e.column);
}

QVariant Interpreter::evalIndex(const Expr& e) {
    const QVariant base = eval(*e.base);
    // Arrays evaluate each index while walking down the dimensions; other bases evaluate all
    // indices first.
    if (isArray(base)) {
        QVariant v = base;
        for (const auto& arg : e.args) {
            const ArrayPtr a = toArray(v);
            if (!a) fail(QStringLiteral("%1 has fewer dimensions").arg(nameOf(*e.base)), e.line, e.column);
            const auto i = toInt(eval(*arg));
            if (!i || *i < a->low || *i - a->low >= a->items.size())
                fail(QStringLiteral("the index is outside the array %1").arg(nameOf(*e.base)), e.line,
                     e.column);
            v = a->items.at(*i - a->low);
        }
        return v;
    }
    QVariantList index;
    for (const auto& a : e.args)
        index << eval(*a);
    // With s = 'abc', s[1] is 'a' and s[3] is 'c'; s[0] and s[4] fail.
    if (isText(base) && index.size() == 1) {
        // Strings count from 1.
        const QString s = base.toString();
        const auto i = toInt(index.front());
        if (!i || *i < 1 || *i > s.size())
            fail(QStringLiteral("the index %1 is outside the text").arg(textOf(index.front())), e.line,
                 e.column);
        return QString(s.at(*i - 1));
    }
    // Plain lists, such as set values, count from 0: [10, 20][0] is 10.
    if (base.typeId() == QMetaType::QVariantList && index.size() == 1) {
        const QVariantList list = base.toList();
        const auto i = toInt(index.front());
        if (!i || *i < 0 || *i >= list.size())
            fail(QStringLiteral("the index is outside the list"), e.line, e.column);
        return list.at(*i);
    }
    if (isObjectRef(base)) {
        try {
            if (std::optional<QVariant> v = m_host.indexed(toObjectRef(base), index)) return *v;
        } catch (const HostError& err) {
            fail(err.message, e.line, e.column);
        }
    }
    fail(QStringLiteral("%1 cannot be indexed").arg(nameOf(*e.base)), e.line, e.column);
}

// Member calls go to the host's methods. A plain name tries, in order, a script routine, the
// interpreter's own routines, callAt() before arguments are evaluated, then the with-objects'
// methods innermost first, and finally the host's functions.
QVariant Interpreter::evalCall(const Expr& e) {
    const Expr& callee = *e.base;
    if (callee.kind == Expr::Kind::Member) {
        const QVariant base = objectOf(eval(*callee.base), *callee.base);
        QVariantList args;
        for (const auto& a : e.args)
            args << eval(*a);
        try {
            // When no method matches and arguments are given, the property is indexed as a default
            // array property.
            if (std::optional<QVariant> v = m_host.method(toObjectRef(base), callee.key, args)) return *v;
            // Default array properties written as calls: Report.Variables('x').
            if (args.size() >= 1)
                if (std::optional<QVariant> p = m_host.property(toObjectRef(base), callee.key))
                    if (isObjectRef(*p))
                        if (std::optional<QVariant> v = m_host.indexed(toObjectRef(*p), args)) return *v;
        } catch (const HostError& err) {
            fail(err.message, e.line, e.column);
        }
        fail(QStringLiteral("%1 has no method %2").arg(nameOf(*callee.base), callee.name), e.line, e.column);
    }
    if (callee.kind != Expr::Kind::Name) fail(QStringLiteral("this cannot be called"), e.line, e.column);
    if (const Routine* r = callee.resolved ? callee.routine : routine(callee.key))
        return callRoutine(*r, e.args, e);
    // A built-in gives nullopt when the call does not fit its form, such as Iif with two
    // arguments, and the call falls through to the host.
    if (const auto which = callee.resolved ? static_cast<InterpreterRoutine>(callee.builtinId)
                                           : interpreterRoutine(callee.key);
        which != InterpreterRoutine::None)
        if (std::optional<QVariant> v = builtin(which, e)) return *v;
    try {
        if (std::optional<QVariant> v = m_host.callAt(e)) return *v;
    } catch (const HostError& err) {
        fail(err.message, e.line, e.column);
    }
    QVariantList args;
    args.reserve(static_cast<qsizetype>(e.args.size()));
    // Only arguments that are plain names get storage for write-back; any other argument gets
    // nullptr, and a change the host makes to it is dropped.
    std::vector<QVariant*> argSlots;
    argSlots.reserve(e.args.size());
    for (const auto& a : e.args) {
        args << eval(*a);
        argSlots.push_back(a->kind == Expr::Kind::Name ? slot(*a) : nullptr);
    }
    std::optional<QVariant> result;
    try {
        // The innermost with-object having a method of that name answers the call.
        for (auto w = m_withs.rbegin(); w != m_withs.rend() && !result; ++w)
            result = m_host.method(toObjectRef(*w), callee.key, args);
        if (!result) result = m_host.call(callee.key, args);
    } catch (const HostError& err) {
        fail(err.message, e.line, e.column);
    }
    if (result) {
        // Functions with var parameters (DecodeDate) hand back values through args.
        for (size_t i = 0; i < argSlots.size() && i < static_cast<size_t>(args.size()); ++i)
            if (argSlots[i]) *argSlots[i] = args.at(static_cast<qsizetype>(i));
        return *result;
    }
    // A typecast such as TfrxMemoView(Sender) leaves the value as it is.
    if (args.size() == 1 && callee.key.startsWith(u't')) return args.front();
    fail(QStringLiteral("unknown function %1").arg(callee.name), e.line, e.column);
}

QVariant Interpreter::evalBinary(const Expr& e) {
    using Op = Expr::Op;
    const QVariant a = eval(*e.args[0]);
    // Short-circuiting happens only when the left side is a Bool; otherwise both sides are
    // evaluated.
    if (e.op == Op::And || e.op == Op::Or) {
        // Booleans short-circuit, as the dialect's default is.
        if (a.typeId() == QMetaType::Bool) {
            if (e.op == Op::And && !a.toBool()) return false;
            if (e.op == Op::Or && a.toBool()) return true;
        }
    }
    // The right side is evaluated only for its effects; the value passes through unchanged.
    if (e.op == Op::As) {
        eval(*e.args[1]);
        return a;
    }
    // The right side is never evaluated. The test is true when the object's class name matches it
    // case-insensitively, or when the object has no class name.
    if (e.op == Op::Is) {
        if (!isObjectRef(a) || e.args[1]->kind != Expr::Kind::Name) return false;
        const QString cls = toObjectRef(a).className;
        return cls.isEmpty() || cls.compare(e.args[1]->name, Qt::CaseInsensitive) == 0;
    }
    const QVariant b = eval(*e.args[1]);
    // A list is searched with equal(). Otherwise both sides are taken as bits: 2 in 6 is true
    // because 2 & 6 = 2, and 1 in 6 is false.
    if (e.op == Op::In) {
        if (b.typeId() == QMetaType::QVariantList) {
            for (const QVariant& item : b.toList())
                if (equal(a, item)) return true;
            return false;
        }
        // A set held as bits (Font.Style).
        const auto x = toInt(a), y = toInt(b);
        if (x && y) return (*x & *y) != 0;
        fail(QStringLiteral("'in' needs a set"), e.line, e.column);
    }
    // integerOp is tried first; binaryOp handles what it declines.
    if (std::optional<QVariant> r = integerOp(e.op, a, b)) return *r;
    try {
        return binaryOp(e.op, a, b, m_values);
    } catch (const ValueError& err) {
        fail(err.message, e.line, e.column);
    }
}

// ---- calls ---------------------------------------------------------------------------------

QVariant Interpreter::callRoutine(const Routine& r, const std::vector<std::unique_ptr<Expr>>& args,
                                  const Expr& at) {
    // Extra arguments fail. Fewer are allowed only while every missing parameter has a default.
    if (args.size() > r.params.size())
        fail(QStringLiteral("%1 takes %2 parameter(s), not %3")
                 .arg(r.name)
                 .arg(r.params.size())
                 .arg(args.size()),
             at.line, at.column);
    QVariantList values;
    std::vector<QVariant*> refs;
    for (size_t i = 0; i < args.size(); ++i) {
        // A var parameter takes the storage of its argument. An argument without storage, such as
        // a literal, passes its value instead, and changes to it are lost.
        QVariant* ref = r.params[i].byRef ? slot(*args[i]) : nullptr;
        values << (ref ? *ref : eval(*args[i]));
        refs.push_back(ref);
    }
    for (size_t i = args.size(); i < r.params.size(); ++i) {
        if (!r.params[i].defaultValue)
            fail(QStringLiteral("%1 takes %2 parameter(s), not %3")
                     .arg(r.name)
                     .arg(r.params.size())
                     .arg(args.size()),
                 at.line, at.column);
        // Defaults are evaluated before the new frame is pushed, so they run in the caller's
        // scope.
        values << eval(*r.params[i].defaultValue);
        refs.push_back(nullptr);
    }
    return invoke(r, std::move(values), std::move(refs));
}

QVariant Interpreter::invoke(const Routine& r, QVariantList values, std::vector<QVariant*> refs) {
    tick(r.line, r.column);
    // The limit counts frames: with a limit of 100, the call that would make frame 101 fails and
    // stops the run.
    if (static_cast<int>(m_frames.size()) >= m_limits.recursion) {
        m_stopped = true;
        fail(
            QStringLiteral("calls nest deeper than %1 (endless recursion?); stopped").arg(m_limits.recursion),
            r.line, r.column, true);
    }
    if (!r.hasBody) fail(QStringLiteral("%1 is declared but has no body").arg(r.name), r.line, r.column);
    // The same handler runs on every record: its layout is remembered.
    if (m_lastRoutine != &r) {
        const auto found = m_layout.frames.constFind(&r);
        if (found == m_layout.frames.cend())
            fail(QStringLiteral("%1 is not part of this program").arg(r.name), r.line, r.column, true);
        m_lastRoutine = &r;
        m_lastLayout = &*found;
    }
    const FrameLayout* layout = m_lastLayout;
    Frame f;
    f.routine = &r;
    f.layout = layout;
    if (!m_spareValues.empty()) {
        // A handler runs on every record: its frame reuses the storage of an earlier call.
        f.values = std::move(m_spareValues.back());
        m_spareValues.pop_back();
    }
    // Reused storage was cleared on release, so every slot starts as an invalid QVariant.
    f.values.resize(static_cast<size_t>(layout->size));
    for (size_t i = 0; i < r.params.size(); ++i) {
        const Param& p = r.params[i];
        QVariant* ref = i < refs.size() ? refs[i] : nullptr;
        if (ref) {
            // refs is allocated only when a var parameter exists, and it is sized like values so
            // that any slot can be checked.
            if (f.refs.empty()) f.refs.resize(f.values.size(), nullptr);
            f.refs[i] = ref;
        } else {
            // Missing parameters get the default of their type.
            f.values[i] = i < static_cast<size_t>(values.size()) ? coerce(layout->types[i], values.at(i))
                                                                 : defaultOf(p.typeName);
        }
    }
    if (r.isFunction) f.values[static_cast<size_t>(layout->resultSlot)] = defaultOf(r.resultType);
    m_frames.push_back(std::move(f));
    // A routine sees no with-objects of its caller.
    std::vector<QVariant> callerWiths;
    callerWiths.swap(m_withs);
    // The destructor runs on return and on exceptions alike. It takes the frame's storage before
    // popping the frame, then restores the caller's with-objects.
    struct Pop {
        Interpreter& in;
        std::vector<QVariant>& withs;
        ~Pop() {
            std::vector<QVariant>& values = in.m_frames.back().values;
            values.clear();
            // At most kSpareFrames vectors are kept; any more are freed.
            if (in.m_spareValues.size() < kSpareFrames) in.m_spareValues.push_back(std::move(values));
            in.m_frames.pop_back();
            in.m_withs.swap(withs);
        }
    } pop{*this, callerWiths};
    // Slots are laid out as parameters, then the result if any, then locals. With two parameters
    // and resultSlot 2, locals start at 3; a procedure with two parameters starts them at 2.
    const int firstLocal =
        layout->resultSlot >= 0 ? layout->resultSlot + 1 : static_cast<int>(r.params.size());
    // Locals are declared after the frame is pushed, so their initializers and array bounds can
    // use the parameters.
    for (size_t i = 0; i < r.locals.size(); ++i)
        m_frames.back().values[static_cast<size_t>(firstLocal) + i] = declare(*r.locals[i]);
    execList(r.body);
    return r.isFunction ? *m_frames.back().at(layout->resultSlot) : QVariant();
}

// nullopt for a call that fits none of these forms, leaving it to the host.
std::optional<QVariant> Interpreter::builtin(InterpreterRoutine which, const Expr& call) {
    using R = InterpreterRoutine;
    const auto& args = call.args;
    if (which == R::Iif && args.size() == 3) {
        // Only the chosen value is evaluated, as in texts.
        bool chosen = false;
        try {
            // A ValueError from truthOf becomes a script error at the call.
            chosen = truthOf(eval(*args[0]));
        } catch (const ValueError& err) {
            fail(err.message, call.line, call.column);
        }
        return eval(*args[chosen ? 1 : 2]);
    }
    // The first argument must have storage. The step defaults to 1, and integerOp is tried before
    // binaryOp.
    if (which == R::Inc || which == R::Dec) {
        if (args.empty() || args.size() > 2)
            fail(QStringLiteral("%1 takes 1 or 2 parameters").arg(call.base->name), call.line, call.column);
        QVariant* s = slot(*args[0]);
        if (!s) fail(QStringLiteral("%1 needs a variable").arg(call.base->name), call.line, call.column);
        const QVariant by = args.size() > 1 ? eval(*args[1]) : QVariant(qlonglong(1));
        try {
            const Expr::Op op = which == R::Inc ? Expr::Op::Add : Expr::Op::Subtract;
            if (std::optional<QVariant> r = integerOp(op, *s, by))
                *s = std::move(*r);
            else
                *s = binaryOp(op, *s, by, m_values);
        } catch (const ValueError& err) {
            fail(err.message, call.line, call.column);
        }
        return QVariant();
    }
    // An array keeps its low bound and is resized; text is padded with spaces or cut, so 'ab' at
    // length 4 becomes 'ab  '. Anything else is replaced by a new array of n default items.
    // Lengths above a million fail.
    if (which == R::SetLength && args.size() == 2) {
        QVariant* s = slot(*args[0]);
        const auto n = toInt(eval(*args[1]));
        if (!s || !n || *n < 0 || *n > 1'000'000)
            fail(QStringLiteral("SetLength needs a variable and a length"), call.line, call.column);
        if (ArrayPtr a = toArray(*s)) {
            a->items.resize(*n);
        } else if (isText(*s)) {
            QString t = s->toString();
            t.resize(*n, u' ');
            *s = t;
        } else {
            auto a2 = std::make_shared<ScriptArray>();
            a2->items.resize(*n);
            *s = QVariant::fromValue(a2);
        }
        return QVariant();
    }
    // For an array with low 1 and three items, Low gives 1, High 3 and Length 3; an empty array
    // with low 0 gives High -1. For text, Length and High both give its length and Low gives 1.
    if ((which == R::Length || which == R::High || which == R::Low) && args.size() == 1) {
        const QVariant v = eval(*args[0]);
        if (const ArrayPtr a = toArray(v)) {
            if (which == R::Low) return qlonglong(a->low);
            if (which == R::High) return qlonglong(a->low + a->items.size() - 1);
            return qlonglong(a->items.size());
        }
        if (which == R::Length) return qlonglong(textOf(v).size());
        if (which == R::High) return qlonglong(textOf(v).size());
        return qlonglong(1);
    }
    // True when the value is not null.
    if (which == R::Assigned && args.size() == 1) return !isNull(eval(*args[0]));
    // A Bool gives 0 or 1 and an integer is returned as is; anything else, such as a character,
    // goes to the host.
    if (which == R::Ord && args.size() == 1) {
        const QVariant v = eval(*args[0]);
        if (v.typeId() == QMetaType::Bool) return qlonglong(v.toBool() ? 1 : 0);
        if (isInteger(v)) return v.toLongLong();
        return std::nullopt; // characters: the host's Ord
    }
    // Writes the text of the first argument into the second, which must be assignable.
    if (which == R::Str && args.size() == 2) {
        assign(*args[1], textOf(eval(*args[0])));
        return QVariant();
    }
    return std::nullopt;
}

} // namespace script
