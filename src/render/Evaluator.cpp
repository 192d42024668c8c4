#include "FormatPicture.h"
#include "Expression.h"
#include "Value.h"

#include <QHash>
#include <cmath>
#include <functional>

namespace render {

namespace {

[[noreturn]] void failEval(const QString& message, WarningCause cause = WarningCause::ExpressionError) {
    throw EvalError{cause, message};
}

QString opName(ExprNode::Op op) {
    static const char* const names[] = {"+",  "-", "*",  "/",   "div", "mod", "=",   "<>", "<",
                                        "<=", ">", ">=", "and", "or",  "xor", "not", "-",  "+"};
    return QLatin1String(names[op]);
}

double numberArg(const QVariant& v, const QString& what) {
    if (isNullValue(v)) return 0;
    if (const auto d = toNumber(v)) return *d;
    failEval(QStringLiteral("'%1' is not a number (%2)").arg(toText(v, {}), what));
}

QVariant fromDouble(double d) {
    if (!std::isfinite(d)) failEval(QStringLiteral("the result is not a finite number"));
    return d;
}

// Integers stay integers while they fit; otherwise the operation is done in floating point.
QVariant arithmetic(ExprNode::Op op, const QVariant& a, const QVariant& b) {
    const bool ints = (isIntegerValue(a) || isNullValue(a)) && (isIntegerValue(b) || isNullValue(b));
    if (ints && op != ExprNode::Divide) {
        const qint64 x = isNullValue(a) ? 0 : a.toLongLong();
        const qint64 y = isNullValue(b) ? 0 : b.toLongLong();
        qint64 r = 0;
        bool overflow = false;
        switch (op) {
        case ExprNode::Add:
            overflow = __builtin_add_overflow(x, y, &r);
            break;
        case ExprNode::Subtract:
            overflow = __builtin_sub_overflow(x, y, &r);
            break;
        case ExprNode::Multiply:
            overflow = __builtin_mul_overflow(x, y, &r);
            break;
        case ExprNode::IntDivide:
        case ExprNode::Modulo:
            if (y == 0) failEval(QStringLiteral("division by zero"));
            if (x == std::numeric_limits<qint64>::min() && y == -1) {
                overflow = true;
                break;
            }
            r = op == ExprNode::IntDivide ? x / y : x % y;
            break;
        default:
            break;
        }
        if (!overflow) return static_cast<qlonglong>(r);
    }
    const double x = numberArg(a, opName(op)), y = numberArg(b, opName(op));
    switch (op) {
    case ExprNode::Add:
        return fromDouble(x + y);
    case ExprNode::Subtract:
        return fromDouble(x - y);
    case ExprNode::Multiply:
        return fromDouble(x * y);
    case ExprNode::Divide:
        if (y == 0) failEval(QStringLiteral("division by zero"));
        return fromDouble(x / y);
    case ExprNode::IntDivide:
    case ExprNode::Modulo: {
        const double tx = std::trunc(x), ty = std::trunc(y);
        if (ty == 0) failEval(QStringLiteral("division by zero"));
        if (std::abs(tx) >= 9.2e18 || std::abs(ty) >= 9.2e18) failEval(QStringLiteral("number too large"));
        return op == ExprNode::IntDivide ? fromDouble(std::trunc(tx / ty)) : fromDouble(std::fmod(tx, ty));
    }
    default:
        return {};
    }
}

bool isText(const QVariant& v) {
    return v.metaType().id() == QMetaType::QString;
}

// Checked before the text is built: a doubling chain of variables would exhaust memory.
void checkTextSize(qint64 size) {
    if (size > kMaxEvalText)
        failEval(
            QStringLiteral("the text would be %1 characters long, more than %2").arg(size).arg(kMaxEvalText));
}

// A date number moved into the calendar's range, with a warning when it had to be.
QVariant dateResult(double serial, EvalContext& context) {
    bool clamped = false;
    const double inRange = clampDateSerial(serial, &clamped);
    if (clamped)
        context.warn(WarningCause::ExpressionError,
                     QStringLiteral("the date %1 is outside the years 1 to 9999; the nearest date is used")
                         .arg(serial, 0, 'g', 6));
    const QDateTime dt = serialToDateTime(inRange);
    if (!dt.isValid()) failEval(QStringLiteral("the result is not a date"));
    return dt;
}

QVariant add(const QVariant& a, const QVariant& b, EvalContext& context) {
    const FormatSettings& fs = context.formatSettings();
    if (isText(a) || isText(b)) {
        // Text joins text; text that holds a number adds to a number.
        const QVariant& other = isText(a) ? b : a;
        const QVariant& text = isText(a) ? a : b;
        if (!isText(other) && !isNullValue(other) && (isNumberValue(other)) && toNumber(text))
            return arithmetic(ExprNode::Add, toNumber(a).value_or(0), toNumber(b).value_or(0));
        const QString x = toText(a, fs), y = toText(b, fs);
        checkTextSize(qint64(x.size()) + y.size());
        return x + y;
    }
    if (isDateTimeValue(a) && !isDateTimeValue(b)) {
        const auto dt = toDateTime(a);
        return dateResult(dateTimeToSerial(*dt) + numberArg(b, QStringLiteral("+")), context);
    }
    return arithmetic(ExprNode::Add, a, b);
}

QVariant logical(ExprNode::Op op, const QVariant& a, const QVariant& b) {
    if (isIntegerValue(a) && isIntegerValue(b)) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return static_cast<qlonglong>(op == ExprNode::And ? (x & y) : op == ExprNode::Or ? (x | y) : (x ^ y));
    }
    const bool x = toBool(a), y = toBool(b);
    return op == ExprNode::And ? (x && y) : op == ExprNode::Or ? (x || y) : (x != y);
}

// ---- functions ---------------------------------------------------------------------------

struct CallEnv {
    EvalContext& context;
    const ExprNode& node;
};

using Function = std::function<QVariant(const QVariantList& args, CallEnv& env)>;

struct FunctionDef {
    int minArgs;
    int maxArgs; // -1: any
    Function fn;
};

QString textArg(const QVariantList& a, int i, CallEnv& env) {
    return toText(a.at(i), env.context.formatSettings());
}

qint64 intArg(const QVariantList& a, int i, const QString& fn) {
    if (isNullValue(a.at(i))) return 0;
    const auto v = toInteger(a.at(i));
    if (!v) failEval(QStringLiteral("%1: '%2' is not a whole number").arg(fn, toText(a.at(i), {})));
    return *v;
}

QDateTime dateArg(const QVariantList& a, int i, const QString& fn) {
    const auto v = toDateTime(a.at(i));
    if (!v) failEval(QStringLiteral("%1: '%2' is not a date").arg(fn, toText(a.at(i), {})));
    return *v;
}

double roundHalfAway(double d) {
    return std::round(d);
}

QVariant integerResult(double d) {
    if (std::abs(d) < 9.2e18) return static_cast<qlonglong>(d);
    return fromDouble(d);
}

const QHash<QString, FunctionDef>& functions() {
    static const QHash<QString, FunctionDef> table = [] {
        QHash<QString, FunctionDef> f;
        auto def = [&](const char* name, int min, int max, Function fn) {
            f.insert(QString::fromLatin1(name).toUpper(), FunctionDef{min, max, std::move(fn)});
        };
        // Conversions.
        def("IntToStr", 1, 1, [](const QVariantList& a, CallEnv&) {
            return QVariant(QString::number(intArg(a, 0, QStringLiteral("IntToStr"))));
        });
        def("FloatToStr", 1, 1, [](const QVariantList& a, CallEnv& e) {
            return QVariant(
                numberToText(numberArg(a.at(0), QStringLiteral("FloatToStr")), e.context.formatSettings()));
        });
        def("CurrToStr", 1, 1, [](const QVariantList& a, CallEnv& e) {
            return QVariant(
                numberToText(numberArg(a.at(0), QStringLiteral("CurrToStr")), e.context.formatSettings()));
        });
        def("StrToInt", 1, 1, [](const QVariantList& a, CallEnv&) {
            const auto v = toNumber(a.at(0));
            if (!v || std::trunc(*v) != *v)
                failEval(QStringLiteral("'%1' is not a valid integer value").arg(toText(a.at(0), {})));
            return integerResult(*v);
        });
        def("StrToIntDef", 2, 2, [](const QVariantList& a, CallEnv&) {
            const auto v = toNumber(a.at(0));
            if (!v || std::trunc(*v) != *v) return a.at(1);
            return integerResult(*v);
        });
        def("StrToFloat", 1, 1, [](const QVariantList& a, CallEnv&) {
            const auto v = toNumber(a.at(0));
            if (!v)
                failEval(QStringLiteral("'%1' is not a valid floating point value").arg(toText(a.at(0), {})));
            return QVariant(*v);
        });
        def("VarToStr", 1, 1, [](const QVariantList& a, CallEnv& e) { return QVariant(textArg(a, 0, e)); });
        def("DateToStr", 1, 1, [](const QVariantList& a, CallEnv& e) {
            const FormatSettings& fs = e.context.formatSettings();
            return QVariant(
                formatDateTime(fs.shortDateFormat, dateArg(a, 0, QStringLiteral("DateToStr")), fs));
        });
        def("TimeToStr", 1, 1, [](const QVariantList& a, CallEnv& e) {
            const FormatSettings& fs = e.context.formatSettings();
            return QVariant(
                formatDateTime(fs.longTimeFormat, dateArg(a, 0, QStringLiteral("TimeToStr")), fs));
        });
        def("DateTimeToStr", 1, 1, [](const QVariantList& a, CallEnv& e) {
            return QVariant(formatDateTime(QStringLiteral("c"),
                                           dateArg(a, 0, QStringLiteral("DateTimeToStr")),
                                           e.context.formatSettings()));
        });
        def("StrToDate", 1, 1, [](const QVariantList& a, CallEnv&) {
            return QVariant(dateArg(a, 0, QStringLiteral("StrToDate")).date());
        });
        def("StrToDateTime", 1, 1, [](const QVariantList& a, CallEnv&) {
            return QVariant(dateArg(a, 0, QStringLiteral("StrToDateTime")));
        });
        // Formatting.
        def("FormatFloat", 2, 2, [](const QVariantList& a, CallEnv& e) {
            return QVariant(formatFloat(textArg(a, 0, e), numberArg(a.at(1), QStringLiteral("FormatFloat")),
                                        e.context.formatSettings()));
        });
        def("FormatDateTime", 2, 2, [](const QVariantList& a, CallEnv& e) {
            return QVariant(formatDateTime(textArg(a, 0, e), dateArg(a, 1, QStringLiteral("FormatDateTime")),
                                           e.context.formatSettings()));
        });
        def("Format", 1, 2, [](const QVariantList& a, CallEnv& e) {
            QVariantList args;
            if (a.size() > 1)
                args = a.at(1).metaType().id() == QMetaType::QVariantList ? a.at(1).toList()
                                                                          : QVariantList{a.at(1)};
            QString error;
            const auto s = formatText(textArg(a, 0, e), args, e.context.formatSettings(), &error);
            if (!s) failEval(error);
            return QVariant(*s);
        });
        // Numbers.
        def("Round", 1, 1, [](const QVariantList& a, CallEnv&) {
            return integerResult(roundHalfAway(numberArg(a.at(0), QStringLiteral("Round"))));
        });
        def("Trunc", 1, 1, [](const QVariantList& a, CallEnv&) {
            return integerResult(std::trunc(numberArg(a.at(0), QStringLiteral("Trunc"))));
        });
        def("Int", 1, 1, [](const QVariantList& a, CallEnv&) {
            return fromDouble(std::trunc(numberArg(a.at(0), QStringLiteral("Int"))));
        });
        def("Frac", 1, 1, [](const QVariantList& a, CallEnv&) {
            const double d = numberArg(a.at(0), QStringLiteral("Frac"));
            return fromDouble(d - std::trunc(d));
        });
        def("Abs", 1, 1, [](const QVariantList& a, CallEnv&) {
            if (isIntegerValue(a.at(0)) && a.at(0).toLongLong() != std::numeric_limits<qint64>::min())
                return QVariant(static_cast<qlonglong>(std::abs(a.at(0).toLongLong())));
            return fromDouble(std::abs(numberArg(a.at(0), QStringLiteral("Abs"))));
        });
        def("Sqrt", 1, 1, [](const QVariantList& a, CallEnv&) {
            const double d = numberArg(a.at(0), QStringLiteral("Sqrt"));
            if (d < 0) failEval(QStringLiteral("Sqrt of a negative number"));
            return fromDouble(std::sqrt(d));
        });
        def("Power", 2, 2, [](const QVariantList& a, CallEnv&) {
            return fromDouble(std::pow(numberArg(a.at(0), QStringLiteral("Power")),
                                       numberArg(a.at(1), QStringLiteral("Power"))));
        });
        // Text.
        def("Trim", 1, 1,
            [](const QVariantList& a, CallEnv& e) { return QVariant(textArg(a, 0, e).trimmed()); });
        def("TrimLeft", 1, 1, [](const QVariantList& a, CallEnv& e) {
            const QString s = textArg(a, 0, e);
            qsizetype i = 0;
            while (i < s.size() && s.at(i).isSpace())
                ++i;
            return QVariant(s.mid(i));
        });
        def("TrimRight", 1, 1, [](const QVariantList& a, CallEnv& e) {
            QString s = textArg(a, 0, e);
            while (!s.isEmpty() && s.back().isSpace())
                s.chop(1);
            return QVariant(s);
        });
        def("Copy", 2, 3, [](const QVariantList& a, CallEnv& e) {
            const QString s = textArg(a, 0, e);
            const qint64 index = std::max<qint64>(1, intArg(a, 1, QStringLiteral("Copy")));
            const qint64 count = a.size() > 2 ? intArg(a, 2, QStringLiteral("Copy")) : s.size();
            if (count <= 0 || index > s.size()) return QVariant(QString());
            return QVariant(s.mid(index - 1, std::min<qint64>(count, s.size())));
        });
        def("Pos", 2, 2, [](const QVariantList& a, CallEnv& e) {
            return QVariant(static_cast<qlonglong>(textArg(a, 1, e).indexOf(textArg(a, 0, e)) + 1));
        });
        def("Length", 1, 1, [](const QVariantList& a, CallEnv& e) {
            if (a.at(0).metaType().id() == QMetaType::QVariantList)
                return QVariant(static_cast<qlonglong>(a.at(0).toList().size()));
            return QVariant(static_cast<qlonglong>(textArg(a, 0, e).size()));
        });
        for (const char* name : {"UpperCase", "AnsiUpperCase"})
            def(name, 1, 1,
                [](const QVariantList& a, CallEnv& e) { return QVariant(textArg(a, 0, e).toUpper()); });
        for (const char* name : {"LowerCase", "AnsiLowerCase"})
            def(name, 1, 1,
                [](const QVariantList& a, CallEnv& e) { return QVariant(textArg(a, 0, e).toLower()); });
        def("NameCase", 1, 1, [](const QVariantList& a, CallEnv& e) {
            QString s = textArg(a, 0, e).toLower();
            bool start = true;
            for (QChar& c : s) {
                if (start && c.isLetter()) c = c.toUpper();
                start = !c.isLetter();
            }
            return QVariant(s);
        });
        def("StringReplace", 3, 4, [](const QVariantList& a, CallEnv& e) {
            QString s = textArg(a, 0, e);
            const QString from = textArg(a, 1, e), to = textArg(a, 2, e);
            if (from.isEmpty()) return QVariant(s);
            // Without flags only the first occurrence is replaced; rfReplaceAll = 1, rfIgnoreCase = 2.
            const qint64 flags = a.size() > 3 ? toInteger(a.at(3)).value_or(0) : 0;
            const Qt::CaseSensitivity cs = (flags & 2) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (flags & 1) {
                checkTextSize(s.size() + s.count(from, cs) * (qint64(to.size()) - from.size()));
                return QVariant(s.replace(from, to, cs));
            }
            const qsizetype i = s.indexOf(from, 0, cs);
            if (i >= 0) s.replace(i, from.size(), to);
            return QVariant(s);
        });
        def("Chr", 1, 1, [](const QVariantList& a, CallEnv&) {
            const qint64 c = intArg(a, 0, QStringLiteral("Chr"));
            if (c < 0 || c > 0x10FFFF) failEval(QStringLiteral("Chr: %1 is no character").arg(c));
            const auto u = static_cast<char32_t>(c);
            return QVariant(QString::fromUcs4(&u, 1));
        });
        def("Ord", 1, 1, [](const QVariantList& a, CallEnv& e) {
            const QString s = textArg(a, 0, e);
            if (s.isEmpty()) failEval(QStringLiteral("Ord of empty text"));
            return QVariant(static_cast<qlonglong>(s.toUcs4().value(0)));
        });
        def("Delete", 3, 3, [](const QVariantList& a, CallEnv& e) {
            QString s = textArg(a, 0, e);
            const qint64 index = intArg(a, 1, QStringLiteral("Delete")),
                         count = intArg(a, 2, QStringLiteral("Delete"));
            if (index >= 1 && index <= s.size() && count > 0)
                s.remove(index - 1, std::min<qint64>(count, s.size()));
            return QVariant(s);
        });
        // Dates.
        def("Date", 0, 0, [](const QVariantList&, CallEnv& e) { return QVariant(e.context.now().date()); });
        def("Time", 0, 0, [](const QVariantList&, CallEnv& e) { return QVariant(e.context.now().time()); });
        def("Now", 0, 0, [](const QVariantList&, CallEnv& e) { return QVariant(e.context.now()); });
        def("YearOf", 1, 1, [](const QVariantList& a, CallEnv&) {
            return QVariant(static_cast<qlonglong>(dateArg(a, 0, QStringLiteral("YearOf")).date().year()));
        });
        def("MonthOf", 1, 1, [](const QVariantList& a, CallEnv&) {
            return QVariant(static_cast<qlonglong>(dateArg(a, 0, QStringLiteral("MonthOf")).date().month()));
        });
        def("DayOf", 1, 1, [](const QVariantList& a, CallEnv&) {
            return QVariant(static_cast<qlonglong>(dateArg(a, 0, QStringLiteral("DayOf")).date().day()));
        });
        def("DayOfWeek", 1, 1, [](const QVariantList& a, CallEnv&) {
            // Sunday is 1.
            return QVariant(static_cast<qlonglong>(
                dateArg(a, 0, QStringLiteral("DayOfWeek")).date().dayOfWeek() % 7 + 1));
        });
        def("IncMonth", 1, 2, [](const QVariantList& a, CallEnv& e) {
            const QDateTime d = dateArg(a, 0, QStringLiteral("IncMonth"));
            const qint64 n = a.size() > 1 ? intArg(a, 1, QStringLiteral("IncMonth")) : 1;
            if (std::abs(n) > 120000) failEval(QStringLiteral("IncMonth: %1 months is too far").arg(n));
            const QDateTime moved(d.date().addMonths(static_cast<int>(n)), d.time(), Qt::UTC);
            return dateResult(dateTimeToSerial(moved), e.context);
        });
        def("EncodeDate", 3, 3, [](const QVariantList& a, CallEnv&) {
            const QDate d(
                static_cast<int>(std::clamp<qint64>(intArg(a, 0, QStringLiteral("EncodeDate")), -9999, 9999)),
                static_cast<int>(std::clamp<qint64>(intArg(a, 1, QStringLiteral("EncodeDate")), 0, 13)),
                static_cast<int>(std::clamp<qint64>(intArg(a, 2, QStringLiteral("EncodeDate")), 0, 32)));
            if (!d.isValid()) failEval(QStringLiteral("EncodeDate: not a valid date"));
            return QVariant(d);
        });
        // Values.
        def("IsNull", 1, 1, [](const QVariantList& a, CallEnv&) { return QVariant(isNullValue(a.at(0))); });
        def("VarIsNull", 1, 1,
            [](const QVariantList& a, CallEnv&) { return QVariant(isNullValue(a.at(0))); });
        return f;
    }();
    return table;
}

QVariant callFunction(const ExprNode& n, EvalContext& context) {
    const QString upper = n.name.toUpper();
    if (upper == u"IIF") {
        if (n.args.size() != 3) failEval(QStringLiteral("IIF takes 3 arguments"));
        return toBool(evaluate(*n.args[0], context)) ? evaluate(*n.args[1], context)
                                                     : evaluate(*n.args[2], context);
    }
    if (isAggregateFunction(n.name)) return context.aggregate(n);
    const auto it = functions().constFind(upper);
    if (it == functions().cend()) {
        QVariantList args;
        for (const auto& a : n.args)
            args << evaluate(*a, context);
        if (std::optional<QVariant> v = context.extraFunction(n.name, args)) return *v;
        failEval(QStringLiteral("unknown function %1").arg(n.name), WarningCause::UnknownFunction);
    }
    const int count = static_cast<int>(n.args.size());
    if (count < it->minArgs || (it->maxArgs >= 0 && count > it->maxArgs))
        failEval(QStringLiteral("%1 takes %2 argument(s), not %3")
                     .arg(n.name)
                     .arg(it->minArgs == it->maxArgs
                              ? QString::number(it->minArgs)
                              : QStringLiteral("%1 to %2").arg(it->minArgs).arg(it->maxArgs))
                     .arg(count));
    QVariantList args;
    args.reserve(count);
    for (const auto& a : n.args)
        args << evaluate(*a, context);
    CallEnv env{context, n};
    return it->fn(args, env);
}

} // namespace

std::optional<QVariant> callFunction(const QString& name, const QVariantList& args, EvalContext& context) {
    const auto it = functions().constFind(name.toUpper());
    if (it == functions().cend()) return std::nullopt;
    const int count = static_cast<int>(args.size());
    if (count < it->minArgs || (it->maxArgs >= 0 && count > it->maxArgs))
        failEval(QStringLiteral("%1 takes %2 argument(s), not %3")
                     .arg(name)
                     .arg(it->minArgs == it->maxArgs
                              ? QString::number(it->minArgs)
                              : QStringLiteral("%1 to %2").arg(it->minArgs).arg(it->maxArgs))
                     .arg(count));
    ExprNode call;
    call.kind = ExprNode::Kind::Call;
    call.name = name;
    CallEnv env{context, call};
    return it->fn(args, env);
}

bool isKnownFunction(const QString& name) {
    return name.compare(u"IIF", Qt::CaseInsensitive) == 0 || isAggregateFunction(name) ||
           functions().contains(name.toUpper());
}

QStringList knownFunctions() {
    QStringList names{QStringLiteral("IIF"), QStringLiteral("SUM"), QStringLiteral("COUNT"),
                      QStringLiteral("AVG"), QStringLiteral("MIN"), QStringLiteral("MAX")};
    for (auto it = functions().cbegin(); it != functions().cend(); ++it)
        names << it.key();
    names.sort();
    return names;
}

namespace {

// Depth and steps of the evaluation running on this thread; steps count from the outermost call.
thread_local int t_depth = 0;
thread_local qint64 t_steps = 0;

struct EvalBudget {
    EvalBudget() {
        if (t_depth == 0) t_steps = 0;
        if (t_depth >= kMaxEvalDepth)
            failEval(QStringLiteral("the expression and the variables it uses nest more than %1 levels deep")
                         .arg(kMaxEvalDepth));
        if (++t_steps > kMaxEvalSteps)
            failEval(QStringLiteral("the expression and the variables it uses take more than %1 steps")
                         .arg(kMaxEvalSteps));
        ++t_depth;
    }
    ~EvalBudget() { --t_depth; }
    EvalBudget(const EvalBudget&) = delete;
    EvalBudget& operator=(const EvalBudget&) = delete;
};

} // namespace

QVariant evaluate(const ExprNode& n, EvalContext& context) {
    const EvalBudget budget;
    switch (n.kind) {
    case ExprNode::Kind::Constant:
        return n.value;
    case ExprNode::Kind::Field:
        return context.field(n.table, n.name, n.value.isValid());
    case ExprNode::Kind::Name: {
        // Date, Time and Now are also written without parentheses.
        return context.name(n.name);
    }
    case ExprNode::Kind::List: {
        QVariantList list;
        for (const auto& a : n.args)
            list << evaluate(*a, context);
        return list;
    }
    case ExprNode::Kind::Call:
        return callFunction(n, context);
    case ExprNode::Kind::Unary: {
        const QVariant v = evaluate(*n.args[0], context);
        switch (n.op) {
        case ExprNode::Not:
            if (isIntegerValue(v)) return static_cast<qlonglong>(~v.toLongLong());
            return !toBool(v);
        case ExprNode::Negate:
            if (isIntegerValue(v) && v.toLongLong() != std::numeric_limits<qint64>::min())
                return static_cast<qlonglong>(-v.toLongLong());
            return fromDouble(-numberArg(v, QStringLiteral("-")));
        default:
            if (isNumberValue(v)) return v;
            return fromDouble(numberArg(v, QStringLiteral("+")));
        }
    }
    case ExprNode::Kind::Binary:
        break;
    }
    // Binary.
    if (n.op == ExprNode::And || n.op == ExprNode::Or) {
        const QVariant a = evaluate(*n.args[0], context);
        // Booleans short-circuit; integers combine bitwise.
        if (!isIntegerValue(a)) {
            const bool x = toBool(a);
            if (n.op == ExprNode::And && !x) return false;
            if (n.op == ExprNode::Or && x) return true;
            const QVariant b = evaluate(*n.args[1], context);
            return isIntegerValue(b) ? QVariant(toBool(b)) : QVariant(toBool(b));
        }
        return logical(n.op, a, evaluate(*n.args[1], context));
    }
    const QVariant a = evaluate(*n.args[0], context);
    const QVariant b = evaluate(*n.args[1], context);
    switch (n.op) {
    case ExprNode::Add:
        return add(a, b, context);
    case ExprNode::Subtract:
        if (isDateTimeValue(a)) {
            const double x = dateTimeToSerial(*toDateTime(a));
            if (isDateTimeValue(b)) return fromDouble(x - dateTimeToSerial(*toDateTime(b)));
            return dateResult(x - numberArg(b, QStringLiteral("-")), context);
        }
        return arithmetic(n.op, a, b);
    case ExprNode::Multiply:
    case ExprNode::Divide:
    case ExprNode::IntDivide:
    case ExprNode::Modulo:
        return arithmetic(n.op, a, b);
    case ExprNode::Equal:
        return compareValues(a, b) == 0;
    case ExprNode::NotEqual:
        return compareValues(a, b) != 0;
    case ExprNode::Less:
        return compareValues(a, b) < 0;
    case ExprNode::LessEqual:
        return compareValues(a, b) <= 0;
    case ExprNode::Greater:
        return compareValues(a, b) > 0;
    case ExprNode::GreaterEqual:
        return compareValues(a, b) >= 0;
    case ExprNode::Xor:
        return logical(n.op, a, b);
    default:
        return {};
    }
}

} // namespace render
